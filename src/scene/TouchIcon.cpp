#include "scene/TouchIcon.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "platform/core/GameObject.h"
#include "platform/core/MathUtil.h"
#include "platform/render/Texture.h"
#include "platform/ui/UiImage.h"

namespace sky {
namespace {

/// A white picture of n x n pixels whose coverage at each pixel centre (x, y from the
/// middle, in pixels) comes from `coverage`; soft edges keep it smooth when scaled.
std::shared_ptr<Texture> draw(int n, const std::function<float(float, float)>& coverage) {
    auto t = std::make_shared<Texture>(n, n, Color(1.0f, 1.0f, 1.0f, 0.0f));
    const float c = static_cast<float>(n) * 0.5f;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float a = Clamp01(
                coverage(static_cast<float>(x) + 0.5f - c, static_cast<float>(y) + 0.5f - c));
            t->setPixel(x, y, Color(1.0f, 1.0f, 1.0f, a));
        }
    t->apply();
    return t;
}

/// Coverage of a triangle pointing along +x with its tip at `tip` and its back at -`tip`.
float triangleRight(float x, float y, float tip) {
    // Inside when left of both slanted edges and right of the back edge; one pixel of
    // softness on each.
    const float back = x + tip;
    const float slant = (tip - x) * 0.5f - std::fabs(y);
    return Clamp01(std::min(back, slant * 0.894f + 0.5f));
}

Sprite make(TouchIcon::Shape shape) {
    using S = TouchIcon::Shape;
    switch (shape) {
        case S::RoundedRect: {
            const float r = 18.0f;
            auto t = draw(64, [r](float x, float y) {
                const float qx = std::max(std::fabs(x) - (32.0f - r), 0.0f);
                const float qy = std::max(std::fabs(y) - (32.0f - r), 0.0f);
                return r - std::hypot(qx, qy);
            });
            return Sprite::fromTexture(t, Vec4(20.0f));
        }
        case S::Disc:
            return Sprite::fromTexture(
                draw(128, [](float x, float y) { return 63.0f - std::hypot(x, y); }));
        case S::Ring:
            return Sprite::fromTexture(draw(128, [](float x, float y) {
                const float r = std::hypot(x, y);
                // A thick rim around a faint middle, so the stick's area reads as one piece.
                return std::max(Clamp01(5.0f - std::fabs(r - 57.0f)), r < 57.0f ? 0.25f : 0.0f);
            }));
        case S::SteeringWheel:
            return Sprite::fromTexture(draw(256, [](float x, float y) {
                const float r = std::hypot(x, y);
                float a = Clamp01(12.0f - std::fabs(r - 108.0f));  // rim
                if (r < 104.0f && y < 8.0f && (std::fabs(x) < 9.0f || std::fabs(y) < 9.0f))
                    a = std::max(a, 1.0f);            // three spokes: left, right and down
                a = std::max(a, Clamp01(28.0f - r));  // hub
                // A mark at the top shows how far the wheel is turned.
                if (r > 92.0f && r < 124.0f && std::fabs(x) < 7.0f && y > 0.0f) a = 0.35f;
                return a;
            }));
        case S::ArrowRight:
            return Sprite::fromTexture(
                draw(64, [](float x, float y) { return triangleRight(x, y, 26.0f); }));
        case S::ArrowLeft:
            return Sprite::fromTexture(
                draw(64, [](float x, float y) { return triangleRight(-x, y, 26.0f); }));
        case S::ArrowUp:
            return Sprite::fromTexture(
                draw(64, [](float x, float y) { return triangleRight(y, x, 26.0f); }));
        case S::ArrowDown:
            return Sprite::fromTexture(
                draw(64, [](float x, float y) { return triangleRight(-y, x, 26.0f); }));
        case S::ArrowButtonLeft:
        case S::ArrowButtonRight: {
            // One picture, so that fading the image fades the whole button (tilt mode).
            const float dir = shape == S::ArrowButtonRight ? 1.0f : -1.0f;
            return Sprite::fromTexture(draw(128, [dir](float x, float y) {
                const float disc = Clamp01(63.0f - std::hypot(x, y)) * 0.35f;
                return std::max(disc, triangleRight(dir * x, y, 30.0f));
            }));
        }
        case S::Pause:
            return Sprite::fromTexture(draw(64, [](float x, float y) {
                const float bar = 7.0f - std::fabs(std::fabs(x) - 11.0f);
                return std::min(bar, 22.0f - std::fabs(y));
            }));
    }
    return {};
}

}  // namespace

const Sprite& TouchIcon::sprite(Shape shape) {
    static std::array<Sprite, 11> made;
    const auto i = static_cast<std::size_t>(shape);
    if (i >= made.size()) return made[0];
    if (!made[i].valid()) made[i] = make(shape);
    return made[i];
}

void TouchIcon::onAwake() {
    UiImage* image = getComponent<UiImage>();
    if (!image) return;
    image->sprite = sprite(shape);
    image->type = shape == Shape::RoundedRect ? UiImage::Type::Sliced : UiImage::Type::Simple;
    image->setVerticesDirty();
}

}  // namespace sky
