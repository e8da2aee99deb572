/*
 * Paints square, repeating textures in memory and writes them out as colour and normal-map PNGs.
 * The noise functions hash whole-number lattice cells taken modulo a period, so a pattern meets
 * itself where u or v passes 1, and the same seed gives the same picture. A Canvas keeps colour,
 * alpha and height in parallel arrays of one layout; the drawing calls blend into colour and add
 * to height in the same pass. The writers then pack colour with alpha, or turn height differences
 * into normals, and both finish through writeImage.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/render/Image.h"

namespace texgen {

// The state must not be zero: shifts and xors of zero give zero, so the sequence would never leave
// it.
std::uint64_t Rng::next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1Dull;
}

float Rng::uniform() {
    // The top 24 bits are all a float can hold exactly, so the largest result is 1 - 2^-24 and
    // rounding never yields 1.
    return static_cast<float>(next() >> 40) / static_cast<float>(1ull << 24);
}

int Rng::below(int n) {
    return n <= 0 ? 0 : static_cast<int>(next() % static_cast<std::uint64_t>(n));
}

float hash01(int x, int y, std::uint32_t seed) {
    // Going through unsigned makes negative coordinates and overflowing products wrap in a defined
    // way.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8DA6B343u ^
                      static_cast<std::uint32_t>(y) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return static_cast<float>(h >> 8) / static_cast<float>(1u << 24);
}

namespace {

int wrap(int i, int n) {
    // The remainder takes the sign of i: for n = 8, -1 gives -1 and is lifted to 7.
    const int m = i % n;
    return m < 0 ? m + n : m;
}

// Slope and curvature are both zero at 0 and 1, so neighbouring noise cells join without visible
// creases.
float fade(float t) {
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

}  // namespace

float tileNoise(float u, float v, int period, std::uint32_t seed) {
    return tileNoise2(u, v, period, period, seed);
}

float tileNoise2(float u, float v, int periodU, int periodV, std::uint32_t seed) {
    const float x = u * static_cast<float>(periodU);
    const float y = v * static_cast<float>(periodV);
    // Floor, not a plain cast, which would round negative coordinates towards zero and give the
    // cells either side of 0 the same index.
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    const float fx = fade(x - static_cast<float>(x0));
    const float fy = fade(y - static_cast<float>(y0));
    auto at = [&](int dx, int dy) {
        // Wrapping the corners closes the tile: with periodU = 4 and u = 0.99, x0 is 3 and its
        // right-hand corner is column 0 again.
        return hash01(wrap(x0 + dx, periodU), wrap(y0 + dy, periodV), seed);
    };
    const float a = at(0, 0) + (at(1, 0) - at(0, 0)) * fx;
    const float b = at(0, 1) + (at(1, 1) - at(0, 1)) * fx;
    return a + (b - a) * fy;
}

float tileFbm(float u, float v, int period, int octaves, std::uint32_t seed, float gain) {
    float sum = 0, weight = 1, total = 0;
    for (int o = 0; o < octaves; ++o) {
        // Doubling the period keeps a whole number of cells across the tile in every octave, so
        // the sum still repeats. The shifted seed gives each octave its own lattice values.
        sum += tileNoise(u, v, period << o, seed + static_cast<std::uint32_t>(o) * 101u) * weight;
        total += weight;
        weight *= gain;
    }
    // Dividing by the summed weights keeps the result within 0 to 1 whatever the octave count;
    // three octaves at gain 0.5 divide by 1.75. At least one octave is needed.
    return sum / total;
}

Cells tileCells(float u, float v, int period, std::uint32_t seed, float jitter) {
    const float x = u * static_cast<float>(period);
    const float y = v * static_cast<float>(period);
    const int cx = static_cast<int>(std::floor(x));
    const int cy = static_cast<int>(std::floor(y));
    Cells out;
    out.f1 = out.f2 = 1e9f;
    // With jitter up to 1 a point stays inside its own cell. The centre cell's point may be 1.41
    // away while a cell two steps off can begin at 1, so a search of only the adjacent cells could
    // miss the nearest.
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const int gx = cx + dx, gy = cy + dy;
            const int wx = wrap(gx, period), wy = wrap(gy, period);
            // The hash uses the wrapped cell but the position the unwrapped one, so a point across
            // the seam is the same point at its true distance.
            const float px = static_cast<float>(gx) + 0.5f + (hash01(wx, wy, seed) - 0.5f) * jitter;
            const float py = static_cast<float>(gy) + 0.5f +
                             (hash01(wx, wy, seed ^ 0x5bd1e995u) - 0.5f) * jitter;
            const float d = std::hypot(px - x, py - y);
            if (d < out.f1) {
                // The old nearest becomes the second nearest, keeping f1 <= f2.
                out.f2 = out.f1;
                out.f1 = d;
                out.id = static_cast<std::uint32_t>(wy * period + wx);
            } else if (d < out.f2) {
                out.f2 = d;
            }
        }
    return out;
}

Rgb mix(const Rgb& a, const Rgb& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb scale(const Rgb& c, float k) {
    return {c.r * k, c.g * k, c.b * k};
}

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

float smoothstep(float e0, float e1, float x) {
    const float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}

Canvas::Canvas(int size)
    : size_(size),
      color_(static_cast<std::size_t>(size) * size),
      alpha_(static_cast<std::size_t>(size) * size, 1.0f),
      height_(static_cast<std::size_t>(size) * size, 0.0f) {}

// Row by row, with coordinates off the canvas brought round to the opposite side: at size 256, x =
// -1 is column 255.
std::size_t Canvas::index(int x, int y) const {
    return static_cast<std::size_t>(wrap(y, size_)) * size_ +
           static_cast<std::size_t>(wrap(x, size_));
}

// The box is not clipped to the canvas, so shapes near an edge pass outside coordinates to color()
// and height().
void Canvas::disc(float cx, float cy, float radius, const Rgb& c, float opacity, float bump) {
    const int x0 = static_cast<int>(std::floor(cx - radius - 1));
    const int x1 = static_cast<int>(std::ceil(cx + radius + 1));
    const int y0 = static_cast<int>(std::floor(cy - radius - 1));
    const int y1 = static_cast<int>(std::ceil(cy + radius + 1));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const float d =
                std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
            // A one-pixel soft edge, measured from pixel centres: at radius 4, cover is 1 up to d
            // = 3.5, 0.5 at 4 and 0 from 4.5.
            const float cover = clamp01(radius + 0.5f - d);
            if (cover <= 0) continue;
            color(x, y) = mix(color(x, y), c, cover * opacity);
            // A half-sphere profile. The max guards the soft rim, where d exceeds the radius, and
            // the small constant avoids dividing by zero at radius 0.
            const float dome =
                std::sqrt(std::max(0.0f, 1.0f - (d * d) / (radius * radius + 1e-6f)));
            height(x, y) += bump * dome * cover;
        }
}

void Canvas::line(float x0, float y0, float x1, float y1, float width, const Rgb& c, float opacity,
                  float bump) {
    const float len = std::hypot(x1 - x0, y1 - y0);
    const float r = width * 0.5f;
    const int bx0 = static_cast<int>(std::floor(std::min(x0, x1) - r - 1));
    const int bx1 = static_cast<int>(std::ceil(std::max(x0, x1) + r + 1));
    const int by0 = static_cast<int>(std::floor(std::min(y0, y1) - r - 1));
    const int by1 = static_cast<int>(std::ceil(std::max(y0, y1) + r + 1));
    for (int y = by0; y <= by1; ++y)
        for (int x = bx0; x <= bx1; ++x) {
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            // Position of the nearest point along the segment; clamping it rounds the ends. A line
            // of no length keeps t = 0 and becomes a dot.
            float t =
                len > 1e-6f ? ((px - x0) * (x1 - x0) + (py - y0) * (y1 - y0)) / (len * len) : 0.0f;
            t = clamp01(t);
            const float d = std::hypot(px - (x0 + (x1 - x0) * t), py - (y0 + (y1 - y0) * t));
            const float cover = clamp01(r + 0.5f - d);
            if (cover <= 0) continue;
            color(x, y) = mix(color(x, y), c, cover * opacity);
            // Height falls off linearly from the centre line; dividing by r + 1 keeps the factor
            // positive wherever cover is above zero.
            height(x, y) += bump * cover * (1.0f - d / (r + 1.0f));
        }
}

namespace {

std::uint8_t byte(float v) {
    // Clamping comes first, as a value outside 0 to 255 would wrap in the cast.
    return static_cast<std::uint8_t>(std::lround(clamp01(v) * 255.0f));
}

bool writeImage(const std::string& path, const sky::Image& image, std::string& error) {
    // Written beside, then renamed, so an interrupted build never leaves half a picture.
    const std::string temp = path + ".part";
    if (!sky::WritePng(temp, image, &error)) return false;
    std::error_code ec;
    // The error_code overload reports failure instead of throwing, so callers get false and a
    // message.
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        error = path + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace

bool Canvas::writeColor(const std::string& path, std::string& error) const {
    sky::Image img;
    img.width = img.height = size_;
    img.rgba.resize(static_cast<std::size_t>(size_) * size_ * 4u);
    for (std::size_t i = 0; i < color_.size(); ++i) {
        img.rgba[i * 4 + 0] = byte(color_[i].r);
        img.rgba[i * 4 + 1] = byte(color_[i].g);
        img.rgba[i * 4 + 2] = byte(color_[i].b);
        img.rgba[i * 4 + 3] = byte(alpha_[i]);
    }
    return writeImage(path, img, error);
}

bool Canvas::writeNormals(const std::string& path, float strength, std::string& error) const {
    sky::Image img;
    img.width = img.height = size_;
    img.rgba.resize(static_cast<std::size_t>(size_) * size_ * 4u);
    for (int y = 0; y < size_; ++y)
        for (int x = 0; x < size_; ++x) {
            // Rows of the picture run downwards and v runs upwards, so the row above is
            // further along v.
            const float du = (heightAt(x + 1, y) - heightAt(x - 1, y)) * 0.5f;
            const float dv = (heightAt(x, y - 1) - heightAt(x, y + 1)) * 0.5f;
            // A slope tilts the normal away from the rise. Height climbing 0.1 a pixel to the
            // right at strength 10 gives nx = -1, or -0.707 once normalized, stored as red 37 and
            // blue 218; flat ground stores 128, 128, 255. With nz starting at 1 the length is
            // never zero.
            float nx = -du * strength, ny = -dv * strength, nz = 1.0f;
            const float len = std::sqrt(nx * nx + ny * ny + nz * nz);
            nx /= len, ny /= len, nz /= len;
            std::uint8_t* p = &img.rgba[(static_cast<std::size_t>(y) * size_ + x) * 4u];
            p[0] = byte(nx * 0.5f + 0.5f);
            p[1] = byte(ny * 0.5f + 0.5f);
            p[2] = byte(nz * 0.5f + 0.5f);
            p[3] = 255;
        }
    return writeImage(path, img, error);
}

}  // namespace texgen
