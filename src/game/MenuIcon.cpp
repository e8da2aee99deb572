/*
 * Draws the menu's icons from distance formulas and keeps each finished sprite for reuse. On
 * waking, an icon asks sprite() for its shape and colour; a first request runs make(), which picks
 * the formula, and draw(), which samples it pixel by pixel. The colour reaches draw() through
 * tPaint, so it has to be set before make() is called. Formulas are positive inside a shape, so
 * max joins two shapes, min keeps their overlap, and a minus sign turns a shape into a hole.
 */
#include "game/MenuIcon.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <numbers>
#include <tuple>

#include "game/Music.h"
#include "platform/core/GameObject.h"
#include "platform/core/MathUtil.h"
#include "platform/render/Texture.h"
#include "platform/ui/UiImage.h"

namespace sky {
namespace {

// The colour the picture being made is drawn in (white unless a scene asks for another).
thread_local Color tPaint{1.0f, 1.0f, 1.0f, 1.0f};

/// A white picture of n x n pixels; `coverage` is given pixel centres from the middle, in
/// units of a 128-pixel picture, and returns a signed distance (positive inside) in pixels,
/// so every edge is one pixel soft.
std::shared_ptr<Texture> draw(int n, const std::function<float(float, float)>& coverage) {
    auto t = std::make_shared<Texture>(n, n, Color(1.0f, 1.0f, 1.0f, 0.0f));
    const Color paint = tPaint;
    const float c = static_cast<float>(n) * 0.5f;
    // Units per pixel: 1 at n = 128, 2 at n = 64. Shapes are written once in 128-pixel units and
    // keep their proportions at another size.
    const float unit = 128.0f / static_cast<float>(n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float d = coverage((static_cast<float>(x) + 0.5f - c) * unit,
                                     (static_cast<float>(y) + 0.5f - c) * unit);
            // An edge running through the pixel centre (d = 0) gives half the alpha; half a pixel
            // further in gives all of it, half a pixel out none.
            t->setPixel(x, y, Color(paint.r, paint.g, paint.b, paint.a * Clamp01(d / unit + 0.5f)));
        }
    t->apply();
    return t;
}

// Rounded rectangle around (cx, cy) with half sizes hw and hh; r must not exceed either. It
// measures to the rectangle shrunk by r, then adds r back. For the panel (63, 63, 28) the middle
// has qx = qy = -35 and returns 28 + 35 = 63, the depth to the nearest side.
float box(float x, float y, float cx, float cy, float hw, float hh, float r) {
    const float qx = std::fabs(x - cx) - (hw - r), qy = std::fabs(y - cy) - (hh - r);
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return r - (outside + std::min(std::max(qx, qy), 0.0f));
}

float disc(float x, float y, float cx, float cy, float r) {
    return r - std::hypot(x - cx, y - cy);
}

// r is the middle of the stroke and w its full width: r = 24, w = 11 covers radii 18.5 to 29.5.
float ring(float x, float y, float cx, float cy, float r, float w) {
    return w * 0.5f - std::fabs(std::hypot(x - cx, y - cy) - r);
}

/// Signed distance to the line through a and b, positive on its right (going from a to b).
float edge(float x, float y, float ax, float ay, float bx, float by) {
    // a and b must differ, since the length of the edge is the divisor.
    const float ex = bx - ax, ey = by - ay;
    return ((x - ax) * ey - (y - ay) * ex) / std::hypot(ex, ey);
}

/// A triangle given in either winding.
float triangle(float x, float y, float ax, float ay, float bx, float by, float cx, float cy) {
    // Clockwise, the inside is right of every edge; counter-clockwise, left of it.
    const float side = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax) < 0.0f ? 1.0f : -1.0f;
    // A point is inside only when it is on the inner side of all three edges, so the smallest
    // distance decides.
    return std::min({side * edge(x, y, ax, ay, bx, by), side * edge(x, y, bx, by, cx, cy),
                     side * edge(x, y, cx, cy, ax, ay)});
}

// Shared by SoundOn and SoundOff, so the speaker stays in place when the switch swaps pictures.
float speaker(float x, float y) {
    const float body = box(x, y, -30.0f, 0.0f, 12.0f, 14.0f, 2.0f);
    const float cone = triangle(x, y, -34.0f, 10.0f, -4.0f, 36.0f, -4.0f, -36.0f);
    return std::max(body, std::min(cone, -4.0f - x + 30.0f));
}

Sprite make(MenuIcon::Shape shape) {
    using S = MenuIcon::Shape;
    switch (shape) {
        // The corner ends 29 pixels in (1 of margin plus radius 28), within the 32-pixel border,
        // so slicing stretches only straight edges. A larger radius needs a larger border.
        case S::Panel:
            return Sprite::fromTexture(
                draw(128, [](float x, float y) { return box(x, y, 0, 0, 63, 63, 28); }),
                Vec4(32.0f));
        case S::Pill:
            // Margin 1 plus radius 62 fills the 63-pixel border exactly, leaving 2 of the 128
            // pixels to stretch.
            return Sprite::fromTexture(
                draw(128, [](float x, float y) { return box(x, y, 0, 0, 63, 63, 62); }),
                Vec4(63.0f), 1.3f);
        case S::Lock:
            return Sprite::fromTexture(draw(128, [](float x, float y) {
                const float body = box(x, y, 0, -14, 38, 32, 8);
                // The ring is cut off below y = 14 while the body reaches up to 18, so the ends of
                // the shackle disappear into the body.
                const float shackle = std::min(ring(x, y, 0, 18, 24, 11), y - 14.0f);
                const float hole = -std::min(disc(x, y, 0, -10, 7), 100.0f);
                const float slot = -box(x, y, 0, -24, 3, 10, 2);
                // The keyhole is cut from the body before the shackle is joined on; both its parts
                // are negated, so min removes them.
                return std::max(std::min({body, hole, slot}), shackle);
            }));
        case S::Play:
            return Sprite::fromTexture(draw(
                128, [](float x, float y) { return triangle(x, y, -34, 50, 50, 0, -34, -50); }));
        case S::Back:
            return Sprite::fromTexture(draw(128, [](float x, float y) {
                const float head = triangle(x, y, -48, 0, -6, 42, -6, -42);
                // The shaft starts at x = -18, inside the head that ends at -6, so the two join
                // without a gap.
                const float shaft = box(x, y, 16, 0, 34, 12, 6);
                return std::max(head, shaft);
            }));
        case S::SoundOn:
            return Sprite::fromTexture(draw(128, [](float x, float y) {
                // Two rings around (-4, 0), trimmed to a wedge opening to the right: x must exceed
                // 8 and 0.9x must exceed 0.8|y|, so at y = 40 only x above about 35.6 remains.
                const float waves =
                    std::min(std::max(ring(x, y, -4, 0, 26, 8), ring(x, y, -4, 0, 46, 8)),
                             std::min(x - 8.0f, 0.9f * x - std::fabs(y) * 0.8f));
                return std::max(speaker(x, y), waves);
            }));
        case S::SoundOff:
            return Sprite::fromTexture(draw(128, [](float x, float y) {
                // Bands along the two diagonals through (28, 0), each 12 wide; 0.7071 (1/√2) turns
                // the coordinate difference into a distance across the band. The square of half
                // size 20 below trims their ends.
                const float a = 6.0f - std::fabs((x - 28.0f) - (y)) * 0.7071f;
                const float b = 6.0f - std::fabs((x - 28.0f) + (y)) * 0.7071f;
                const float cross =
                    std::min(std::max(a, b), 20.0f - std::max(std::fabs(x - 28.0f), std::fabs(y)));
                return std::max(speaker(x, y), cross);
            }));
        case S::Star:
            return Sprite::fromTexture(draw(128, [](float x, float y) {
                // Distance to a five-pointed star from its polar outline.
                const float a = std::atan2(x, y);
                const float sector = 2.0f * std::numbers::pi_v<float> / 5.0f;
                // f is 1 at a point of the star and 0 midway between two. Adding ten sectors keeps
                // fmod's argument positive, as atan2 can return down to -π, or -2.5 sectors.
                // Straight up, a = 0 gives f = 1, so one point faces upwards.
                const float f = std::fabs(std::fmod(a + 10.0f * sector, sector) - sector * 0.5f) /
                                (sector * 0.5f);
                // The outline runs from radius 26 in the notches to 60 at the points; squaring f
                // draws the sides inwards, with f = 0.5 giving 34.5.
                const float r = 26.0f + 34.0f * f * f;
                return (r - std::hypot(x, y)) * 0.6f;
            }));
        case S::Cog:
            return Sprite::fromTexture(draw(128, [](float x, float y) {
                const float a = std::atan2(y, x);
                // The cosine peaks eight times per turn, giving eight teeth out to radius 58 with
                // gaps at 44; the line below the outer radius cuts the hub hole of radius 18.
                const float teeth = std::cos(a * 8.0f) > 0.2f ? 58.0f : 44.0f;
                const float outer = teeth - std::hypot(x, y);
                return std::min(outer, std::hypot(x, y) - 18.0f);
            }));
        // Taking the absolute distance to the box's outline leaves a stroke 8 wide, 4 to each
        // side. Its outer corner ends 36 pixels in, within the 40-pixel border.
        case S::Ring:
            return Sprite::fromTexture(
                draw(128, [](float x,
                             float y) { return 4.0f - std::fabs(box(x, y, 0, 0, 58, 58, 30)); }),
                Vec4(40.0f), 1.6f);
        case S::Disc:
            return Sprite::fromTexture(
                draw(128, [](float x, float y) { return disc(x, y, 0, 0, 62); }));
    }
    return {};
}

}  // namespace

const Sprite& MenuIcon::sprite(Shape shape, Color paint) {
    static std::map<std::tuple<int, float, float, float, float>, Sprite> made;
    // A number outside the enum falls to the nearest shape: -1 to Panel, 11 to Ring.
    const int i = std::clamp(static_cast<int>(shape), 0, kShapeCount - 1);
    // The lookup inserts an empty sprite for a new key, which valid() then tells from a drawn one.
    // Entries are not erased, and a std::map does not move them, so returned references outlast
    // later additions.
    Sprite& s = made[{i, paint.r, paint.g, paint.b, paint.a}];
    if (!s.valid()) {
        tPaint = paint;
        s = make(static_cast<Shape>(i));
        tPaint = Color(1.0f, 1.0f, 1.0f, 1.0f);
    }
    return s;
}

void MenuIcon::onAwake() {
    // Done before the image check, so an icon without a UiImage still supplies the music button.
    // Both pictures are white, whatever this icon's `paint`.
    if (Music* m = music.get()) {
        m->onSprite = sprite(Shape::SoundOn);
        m->offSprite = sprite(Shape::SoundOff);
    }
    UiImage* image = getComponent<UiImage>();
    if (!image) return;
    image->sprite = sprite(shape, paint);
    // These are the shapes make() gives a border; a new bordered shape has to be added here as
    // well.
    const bool sliced = shape == Shape::Panel || shape == Shape::Pill || shape == Shape::Ring;
    image->type = sliced ? UiImage::Type::Sliced : UiImage::Type::Simple;
    if (!sliced) image->preserveAspect = true;
    image->setVerticesDirty();
}

}  // namespace sky
