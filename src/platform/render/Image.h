#pragma once
// A picture read back from the renderer (a screenshot) and the PNG writer. Unlike textures,
// images keep the top row first, as files and screens do: pixel(0, 0) is the top-left corner.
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

/// Writes an 8-bit RGBA PNG; false with `error` set ("<path>: <reason>") on failure.
bool WritePng(const std::string& path, const Image& image, std::string* error);
/// Reads any PNG as RGBA8 (top row first); false with `error` set on failure.
bool ReadPng(const std::string& path, Image& image, std::string* error);

}  // namespace sky
