// Markings and signs. The road markings are laid as strips: u runs across a strip (0 at its
// left edge), v along it, one picture per period of the pattern. The boards are twice as wide
// as high, so their pictures are painted in board units (x from 0 to 2, y from 0 to 1) and
// squeezed into the square.
#include <algorithm>
#include <cmath>

#include "Recipes.h"

namespace texgen {
namespace {

constexpr int kSize = 256;

/// Worn paint: mostly solid, thinner in patches where tyres rub it off.
float wear(float u, float v, std::uint32_t seed) {
    const float patches = tileFbm(u, v, 4, 4, seed);
    const float grain = tileNoise(u, v, 64, seed + 7);
    return clamp01(0.95f - 0.45f * smoothstep(0.55f, 0.8f, patches) - 0.25f * grain * grain);
}

Recipe paintStrip(const char* name, float dashFrom, float dashTo, std::uint32_t seed) {
    Recipe r{name, Canvas(kSize), 0.0f};
    Canvas& c = r.canvas;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / kSize;
            const float v = 1.0f - (static_cast<float>(y) + 0.5f) / kSize;
            // Soft sides, so a strip narrower than a pixel of the screen does not shimmer.
            const float side = smoothstep(0.0f, 0.12f, u) * smoothstep(1.0f, 0.88f, u);
            const float along =
                smoothstep(dashFrom, dashFrom + 0.01f, v) * smoothstep(dashTo, dashTo - 0.01f, v);
            c.color(x, y) = {0.95f, 0.95f, 0.92f};
            c.alpha(x, y) = side * along * wear(u, v, seed);
        }
    return r;
}

Recipe kerb() {
    // Red and white blocks along v, half a picture each; across u the kerb's rounded top.
    Recipe r{"kerb", Canvas(kSize), 3.0f};
    Canvas& c = r.canvas;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / kSize;
            const float v = 1.0f - (static_cast<float>(y) + 0.5f) / kSize;
            const bool red = v < 0.5f;
            Rgb col = red ? Rgb{0.80f, 0.10f, 0.08f} : Rgb{0.93f, 0.93f, 0.90f};
            const float crown = std::sin(u * kPi);
            const float dirt = tileFbm(u, v, 8, 3, 91);
            col = scale(col, 0.72f + 0.28f * crown);
            col = mix(col, Rgb{0.30f, 0.28f, 0.26f}, 0.25f * smoothstep(0.55f, 0.8f, dirt));
            const float joint = std::min(std::fabs(v - 0.5f), std::min(v, 1.0f - v));
            if (joint < 0.006f) col = scale(col, 0.5f);
            c.color(x, y) = col;
            c.height(x, y) = crown * 6.0f - (joint < 0.006f ? 1.0f : 0.0f);
        }
    return r;
}

/// Paints a board: `shape(X, Y)` in board units says whether a point is the sign's symbol.
template <class F>
Recipe board(const char* name, const Rgb& ground, const Rgb& symbol, F shape) {
    Recipe r{name, Canvas(kSize), 0.0f};
    Canvas& c = r.canvas;
    constexpr int kSamples = 3;  // per axis, for clean edges
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            float cover = 0;
            float border = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    const float u = (x + (sx + 0.5f) / kSamples) / kSize;
                    const float v = 1.0f - (y + (sy + 0.5f) / kSamples) / kSize;
                    const float X = u * 2.0f, Y = v;
                    const float edge = std::min(std::min(X, 2.0f - X), std::min(Y, 1.0f - Y));
                    if (edge < 0.06f)
                        border += 1;
                    else if (shape(X, Y))
                        cover += 1;
                }
            const float n = kSamples * kSamples;
            const float grime =
                tileFbm(static_cast<float>(x) / kSize, static_cast<float>(y) / kSize, 4, 3, 95);
            Rgb col = mix(ground, symbol, (cover + border) / n);
            col = scale(col, 0.92f + 0.08f * grime);
            c.color(x, y) = col;
        }
    return r;
}

Recipe chevron() {
    // Three chevrons pointing right; the board is turned (u mirrored) for a bend to the left.
    return board("chevron", {0.78f, 0.07f, 0.05f}, {0.96f, 0.96f, 0.94f}, [](float X, float Y) {
        const float dy = std::fabs(Y - 0.5f);
        if (dy > 0.34f) return false;
        for (float cx : {0.50f, 1.02f, 1.54f}) {
            const float d = (X - cx) + dy * 0.95f;
            if (d > -0.11f && d < 0.11f) return true;
        }
        return false;
    });
}

Recipe arrow() {
    // A bold arrow pointing right on blue.
    return board("arrow", {0.06f, 0.24f, 0.62f}, {0.97f, 0.97f, 0.97f}, [](float X, float Y) {
        const float dy = std::fabs(Y - 0.5f);
        if (X > 0.28f && X < 1.15f && dy < 0.11f) return true;                 // the shaft
        if (X >= 1.05f && X < 1.75f) return dy < 0.34f * (1.75f - X) / 0.70f;  // the head
        return false;
    });
}

Recipe finishChecker() {
    Recipe r{"finish", Canvas(kSize), 0.0f};
    Canvas& c = r.canvas;
    constexpr int kSquares = 8;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const bool dark = ((x * kSquares / kSize) + (y * kSquares / kSize)) % 2 == 0;
            const float cloth =
                tileNoise(static_cast<float>(x) / kSize, static_cast<float>(y) / kSize, 64, 97);
            const float g = (dark ? 0.07f : 0.94f) + (cloth - 0.5f) * 0.05f;
            c.color(x, y) = {g, g, g};
        }
    return r;
}

}  // namespace

std::vector<Recipe> signRecipes() {
    std::vector<Recipe> out;
    // A dash of a third of its period: 3 m painted, 6 m clear at the kit's 9 m period.
    out.push_back(paintStrip("marking_centre", 0.333f, 0.667f, 93));
    out.push_back(paintStrip("marking_edge", -1.0f, 2.0f, 94));
    out.push_back(kerb());
    out.push_back(chevron());
    out.push_back(arrow());
    out.push_back(finishChecker());
    return out;
}

}  // namespace texgen
