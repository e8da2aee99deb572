#pragma once
// An RGBA8 texture. The pixels always live on the CPU, so generated textures can be read back
// and the null renderer sees the same data as the GPU one; the GPU copy is made lazily by the
// renderer that first draws the texture and refreshed after apply().
//
// A render target (Texture::renderTarget) is a texture a camera draws into: its picture is
// made on the GPU each frame, and the CPU pixels hold only what was there before the first
// picture (or, headless, what the null renderer drew: the camera's clear colour). Read the
// picture back with Renderer::readTexture.
//
// Pixel (0, 0) is the bottom-left corner and texture coordinate (0, 0) samples it; rows run
// upwards. Images loaded from PNG files (stored top row first) are flipped on load so their
// top row sits at v = 1.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/MathUtil.h"
#include "platform/render/GpuResource.h"
#include "platform/render/Image.h"

namespace sky {

enum class FilterMode { Point = 0, Bilinear = 1, Trilinear = 2 };
enum class WrapMode { Repeat = 0, Clamp = 1 };

class Texture {
public:
    static constexpr int kMaxSize = 8192;

    /// A width x height texture filled with `fill`; sizes outside 1..kMaxSize are clamped
    /// (and logged) so a bad setting cannot ask for gigabytes.
    Texture(int width, int height, Color fill = colors::white);

    /// Loads a PNG (any colour type, bit depth or interlacing, converted to RGBA8; see
    /// DecodePng). Null with `error` set ("<path>: <reason>") when the file is missing,
    /// broken, too large or not a PNG.
    static std::shared_ptr<Texture> loadPng(const std::string& path, std::string* error);
    static std::shared_ptr<Texture> loadPngFromMemory(const std::uint8_t* data, std::size_t size,
                                                      const std::string& name, std::string* error);
    /// A texture for a camera to draw into (Camera::targetTexture): black, no mip chain,
    /// clamped at its edges, so its picture shows edge to edge on whatever samples it.
    static std::shared_ptr<Texture> renderTarget(int width, int height, const std::string& name);
    /// A shared 1 x 1 white texture, for materials without a main texture.
    static const std::shared_ptr<Texture>& white();

    int width() const { return width_; }
    int height() const { return height_; }

    /// Pixels outside the texture are ignored with a warning (once per texture).
    void setPixel(int x, int y, Color c);
    /// Coordinates are clamped to the texture.
    Color getPixel(int x, int y) const;
    void fill(Color c);
    /// Row-major from the bottom row, width * height entries; any other count is refused
    /// (returns false, logs).
    bool setPixels(const std::vector<Color>& colors);
    std::vector<Color> getPixels() const;

    /// The pixels as a picture, top row first.
    Image toImage() const;

    /// RGBA8, 4 bytes per pixel, bottom row first.
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    /// Direct access for bulk writers (the font baker); call apply() afterwards.
    std::vector<std::uint8_t>& mutablePixels() { return pixels_; }

    /// Makes the pixel changes so far visible to the GPU at the next draw. Changes made
    /// without apply() stay on the CPU side.
    void apply() { ++version_; }
    /// Counts apply() calls; the renderer re-uploads when it differs from its copy's.
    unsigned version() const { return version_; }

    FilterMode filterMode = FilterMode::Bilinear;
    WrapMode wrapMode = WrapMode::Repeat;
    /// Build a mip chain on upload (used by trilinear filtering; bilinear uses level 0).
    bool mipmaps = true;
    std::string name;

    const GpuSlot& gpu() const { return gpu_; }

private:
    int width_;
    int height_;
    std::vector<std::uint8_t> pixels_;
    unsigned version_ = 1;
    bool warnedOutOfRange_ = false;
    GpuSlot gpu_;
};

/// A colour channel 0..1 as a byte (rounded, clamped).
std::uint8_t ToByte(float channel);

}  // namespace sky
