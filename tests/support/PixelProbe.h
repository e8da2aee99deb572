#pragma once
// Reading colours back from a screenshot: the picture tests look for what the camera should
// show at a spot by averaging a small patch, so one odd pixel at an edge does not decide.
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

}  // namespace sky::test
