#pragma once
// A picture read back from the renderer (a screenshot) and the PNG writer. Unlike textures,
// images keep the top row first, as files and screens do: pixel(0, 0) is the top-left corner.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/MathUtil.h"

namespace sky {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  ///< 4 bytes per pixel, top row first

    bool empty() const { return width <= 0 || height <= 0; }
    /// Top-left origin; coordinates are clamped. Channels 0..255.
    glm::u8vec4 pixel(int x, int y) const;
};

/// Largest picture read: per side, and in all (so a damaged header cannot ask for gigabytes).
constexpr int kMaxPngSide = 8192;
constexpr std::size_t kMaxPngPixels = std::size_t{8192} * 8192;

/// Writes an 8-bit RGBA PNG; false with `error` set ("<path>: <reason>") on failure. The file
/// appears under `path` only once it is complete and flushed to disk; a failed write leaves
/// whatever was there before.
bool WritePng(const std::string& path, const Image& image, std::string* error);
/// Decodes a PNG image held in memory as RGBA8 (top row first), whatever its colour type,
/// bit depth or interlacing; `name` names it in messages. Pictures in other formats, damaged
/// or truncated files and pictures beyond the size limits are refused: false with `error`
/// set ("<name>: <reason>"), `image` untouched.
bool DecodePng(const std::uint8_t* bytes, std::size_t size, const std::string& name, Image& image,
               std::string* error);
/// Reads a PNG file as DecodePng does.
bool ReadPng(const std::string& path, Image& image, std::string* error);

}  // namespace sky
