/*
 * Holds RGBA8 pixels in CPU memory, converting between float colours and bytes and between the
 * bottom-up rows used here and the top-down rows of images. Pixels are written through setPixel(),
 * fill(), setPixels() or the raw byte vector, and none of these raises the version. A caller
 * changing a texture that has already been drawn must therefore call apply() afterwards for the
 * GPU copy to follow. PNG loading decodes into an Image first, then copies it row by row into a
 * new texture.
 */
#include "platform/render/Texture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/render/Image.h"

namespace sky {

std::uint8_t ToByte(float channel) {
    if (!(channel > 0.0f)) return 0;  // also catches NaN
    if (channel >= 1.0f) return 255;
    // Rounds to nearest instead of truncating: 0.5 * 255 = 127.5 becomes 128. A byte read by
    // getPixel() and written back therefore keeps its value.
    return static_cast<std::uint8_t>(std::lround(channel * 255.0f));
}

Texture::Texture(int width, int height, Color fillColor) {
    // The lower bound of 1 matters as much as the upper one: getPixel() clamps to width_ - 1 and
    // height_ - 1, which must not be negative.
    int w = std::clamp(width, 1, kMaxSize);
    int h = std::clamp(height, 1, kMaxSize);
    if (w != width || h != height)
        Log::warning("Texture: size " + std::to_string(width) + "x" + std::to_string(height) +
                     " out of range, using " + std::to_string(w) + "x" + std::to_string(h));
    width_ = w;
    height_ = h;
    // Widened to size_t before multiplying; at the largest size this is 8192 * 8192 * 4 bytes, or
    // 256 MiB.
    pixels_.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4u);
    fill(fillColor);
}

void Texture::setPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        // The flag keeps a loop that draws past the edge from flooding the log; later misses are
        // dropped silently.
        if (!warnedOutOfRange_)
            Log::warning("Texture " + (name.empty() ? std::string("(unnamed)") : name) +
                         ": pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") outside " +
                         std::to_string(width_) + "x" + std::to_string(height_) + " ignored");
        warnedOutOfRange_ = true;
        return;
    }
    // Four bytes per pixel, row after row: in a texture 4 wide, pixel (1, 2) starts at byte (2 * 4
    // + 1) * 4 = 36.
    std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4u];
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
    p[3] = ToByte(c.a);
}

Color Texture::getPixel(int x, int y) const {
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    const std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4u];
    return Color(p[0], p[1], p[2], p[3]) / 255.0f;
}

void Texture::fill(Color c) {
    // Converted once up front, so the loop only copies four bytes per pixel.
    const std::uint8_t v[4] = {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
    for (std::size_t i = 0; i < pixels_.size(); i += 4) std::memcpy(&pixels_[i], v, 4);
}

bool Texture::setPixels(const std::vector<Color>& colors) {
    std::size_t n = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    // Checked before anything is written, so a refused call leaves the old picture intact.
    if (colors.size() != n) {
        Log::error("Texture " + name + ": setPixels got " + std::to_string(colors.size()) +
                   " colours for " + std::to_string(n) + " pixels");
        return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        pixels_[i * 4 + 0] = ToByte(colors[i].r);
        pixels_[i * 4 + 1] = ToByte(colors[i].g);
        pixels_[i * 4 + 2] = ToByte(colors[i].b);
        pixels_[i * 4 + 3] = ToByte(colors[i].a);
    }
    return true;
}

std::vector<Color> Texture::getPixels() const {
    std::vector<Color> out(pixels_.size() / 4);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = Color(pixels_[i * 4], pixels_[i * 4 + 1], pixels_[i * 4 + 2], pixels_[i * 4 + 3]) /
                 255.0f;
    return out;
}

Image Texture::toImage() const {
    Image img;
    img.width = width_;
    img.height = height_;
    img.rgba.resize(pixels_.size());
    const std::size_t row = static_cast<std::size_t>(width_) * 4u;
    // Reverses the row order while keeping each row's bytes as they are: with height 3, output row
    // 0 comes from stored row 2.
    for (int y = 0; y < height_; ++y)
        std::memcpy(&img.rgba[static_cast<std::size_t>(y) * row],
                    &pixels_[static_cast<std::size_t>(height_ - 1 - y) * row], row);
    return img;
}

namespace {

// Files store the top row first; textures keep the bottom row first.
std::shared_ptr<Texture> textureFromImage(const Image& image, const std::string& name) {
    auto tex = std::make_shared<Texture>(image.width, image.height);
    tex->name = name;
    std::vector<std::uint8_t>& pixels = tex->mutablePixels();
    const std::size_t row = static_cast<std::size_t>(image.width) * 4u;
    // The mirror of toImage(), so a loaded picture converted back has its rows in the file's order
    // again.
    for (int y = 0; y < image.height; ++y)
        std::memcpy(&pixels[static_cast<std::size_t>(image.height - 1 - y) * row],
                    &image.rgba[static_cast<std::size_t>(y) * row], row);
    return tex;
}

}  // namespace

std::shared_ptr<Texture> Texture::loadPngFromMemory(const std::uint8_t* data, std::size_t size,
                                                    const std::string& name, std::string* error) {
    Image image;
    if (!DecodePng(data, size, name, image, error)) return nullptr;
    return textureFromImage(image, name);
}

std::shared_ptr<Texture> Texture::loadPng(const std::string& path, std::string* error) {
    Image image;
    // The reader fills in the error text; here a failure only becomes a null result. On success
    // the path doubles as the texture's name, which log messages use.
    if (!ReadPng(path, image, error)) return nullptr;
    return textureFromImage(image, path);
}

std::shared_ptr<Texture> Texture::renderTarget(int width, int height, const std::string& name) {
    // Opaque black, with alpha 1, is what the CPU pixels hold until something else is written to
    // them.
    auto t = std::make_shared<Texture>(width, height, Color(0.0f, 0.0f, 0.0f, 1.0f));
    t->name = name;
    t->mipmaps = false;
    t->wrapMode = WrapMode::Clamp;
    return t;
}

// Created on the first call and shared by all callers, so changing its pixels or settings would
// show on everything that uses it.
const std::shared_ptr<Texture>& Texture::white() {
    static const std::shared_ptr<Texture> tex = [] {
        auto t = std::make_shared<Texture>(1, 1, colors::white);
        t->name = "white";
        t->mipmaps = false;
        return t;
    }();
    return tex;
}

}  // namespace sky
