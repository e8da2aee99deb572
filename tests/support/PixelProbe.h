#pragma once
// Reading colours back from a screenshot: the picture tests look for what the camera should
// show at a spot by averaging a small patch, so one odd pixel at an edge does not decide.
#include <gtest/gtest.h>

#include <ostream>

#include "platform/core/MathUtil.h"
#include "platform/render/Image.h"

namespace sky::test {

struct Rgb {
    float r = 0, g = 0, b = 0;
    float luma() const { return 0.3f * r + 0.59f * g + 0.11f * b; }
};

inline std::ostream& operator<<(std::ostream& o, const Rgb& c) {
    return o << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

/// Mean colour of the 5 x 5 pixels around a pixel given from the bottom-left, as screen
/// positions from a camera are.
inline Rgb meanAround(const Image& img, Vec2 px) {
    Rgb sum;
    const int cx = static_cast<int>(px.x), cy = img.height - 1 - static_cast<int>(px.y);
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            auto p = img.pixel(cx + dx, cy + dy);
            sum.r += p.r / 25.0f;
            sum.g += p.g / 25.0f;
            sum.b += p.b / 25.0f;
        }
    return sum;
}

/// Checks a colour read back against one given as 0 … 1 per channel, within 30 of 255 each
/// (the blending and shading of a real GPU, or of the software rasteriser).
inline void expectColour(const Rgb& c, float r, float g, float b, const char* what) {
    EXPECT_NEAR(c.r, r * 255.0f, 30.0f) << what << " " << c;
    EXPECT_NEAR(c.g, g * 255.0f, 30.0f) << what << " " << c;
    EXPECT_NEAR(c.b, b * 255.0f, 30.0f) << what << " " << c;
}

}  // namespace sky::test
