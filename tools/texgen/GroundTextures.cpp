// The grounds. Each picture covers one tile of the course's texture grid (asphalt, grass,
// dirt, snow and concrete 4 m, gravel 3 m, ice 6 m, planks 2 m), so a stone or a board keeps
// the size it has in the world.
#include <algorithm>
#include <cmath>

#include "Recipes.h"

namespace texgen {
namespace {

constexpr int kSize = 512;

template <class F>
void eachPixel(Canvas& c, F f) {
    const int n = c.size();
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            f(x, y, (static_cast<float>(x) + 0.5f) / n, (static_cast<float>(y) + 0.5f) / n);
}

Recipe asphalt() {
    Recipe r{"asphalt", Canvas(kSize), 2.2f};
    Canvas& c = r.canvas;
    eachPixel(c, [&](int x, int y, float u, float v) {
        const float tone = tileFbm(u, v, 4, 4, 11);
        const float patch = tileFbm(u, v, 3, 3, 12);
        const float grain = hash01(x, y, 13) - 0.5f;
        float g = 0.25f + (tone - 0.5f) * 0.08f + grain * 0.05f;
        g *= 0.94f + 0.06f * smoothstep(0.3f, 0.6f, patch);  // darker where the tar bled
        c.color(x, y) = {g, g * 0.99f, g * 0.97f};
        c.height(x, y) = tileFbm(u, v, 32, 3, 14) * 0.6f + grain * 0.25f;
    });
    // The aggregate: stones of a few millimetres to 1.5 cm, mostly dark, some pale quartz.
    Rng rng(15);
    const int stones = kSize * kSize / 7;
    for (int i = 0; i < stones; ++i) {
        const float x = rng.uniform() * kSize, y = rng.uniform() * kSize;
        const float radius = 0.7f + rng.uniform() * rng.uniform() * 2.0f;
        const float pale = rng.uniform();
        float g = 0.17f + 0.20f * pale * pale + rng.range(-0.02f, 0.02f);
        if (rng.uniform() < 0.015f) g = 0.44f + rng.uniform() * 0.08f;  // quartz chips
        const Rgb stone{g * 1.02f, g, g * 0.95f};
        c.disc(x, y, radius, stone, 0.7f, 0.9f);
    }
    return r;
}

Recipe gravel() {
    Recipe r{"gravel", Canvas(kSize), 3.0f};
    Canvas& c = r.canvas;
    const Rgb palette[] = {{0.56f, 0.53f, 0.48f}, {0.47f, 0.43f, 0.37f}, {0.64f, 0.60f, 0.52f},
                           {0.40f, 0.38f, 0.36f}, {0.58f, 0.49f, 0.38f}, {0.70f, 0.67f, 0.61f}};
    eachPixel(c, [&](int x, int y, float u, float v) {
        // Two layers of pebbles: big ones on top, small ones filling between them.
        const Cells big = tileCells(u, v, 64, 21, 0.8f);
        const Cells small = tileCells(u, v, 128, 22, 0.9f);
        const float bigDome = clamp01(1.0f - big.f1 / 0.62f);
        const float bigEdge = smoothstep(0.02f, 0.16f, big.f2 - big.f1);
        const float smallDome = clamp01(1.0f - small.f1 / 0.62f);
        const float top = bigDome * bigEdge;
        const float id01 = hash01(static_cast<int>(big.id), 0, 23);
        const float sid01 = hash01(static_cast<int>(small.id), 1, 24);
        Rgb pebble = palette[static_cast<int>(id01 * 6.0f) % 6];
        Rgb filler = palette[static_cast<int>(sid01 * 6.0f) % 6];
        pebble = scale(pebble, 0.75f + 0.45f * std::sqrt(bigDome));
        filler = scale(filler, 0.45f + 0.35f * smallDome);
        const Rgb dust{0.20f, 0.18f, 0.15f};
        Rgb col = mix(dust, filler, smoothstep(0.0f, 0.3f, smallDome));
        col = mix(col, pebble, smoothstep(0.05f, 0.25f, top));
        const float speck = (hash01(x, y, 25) - 0.5f) * 0.06f;
        col = {col.r + speck, col.g + speck, col.b + speck};
        c.color(x, y) = col;
        c.height(x, y) = 3.0f * std::sqrt(top) + 0.9f * smallDome;
    });
    return r;
}

Recipe grass() {
    Recipe r{"grass", Canvas(kSize), 1.6f};
    Canvas& c = r.canvas;
    eachPixel(c, [&](int x, int y, float u, float v) {
        const float tone = tileFbm(u, v, 10, 4, 31);
        const float damp = tileFbm(u, v, 3, 2, 32);
        const Rgb dark{0.12f, 0.26f, 0.07f};
        const Rgb light{0.24f, 0.42f, 0.12f};
        Rgb col = mix(dark, light, 0.5f + 0.6f * (tone - 0.5f));
        col = mix(col, Rgb{0.28f, 0.38f, 0.14f}, 0.15f * smoothstep(0.55f, 0.8f, damp));
        c.color(x, y) = col;
        c.height(x, y) = (hash01(x, y, 33) - 0.5f) * 0.3f;
    });
    // Bits of soil between the blades.
    Rng rng(34);
    for (int i = 0; i < 900; ++i)
        c.disc(rng.uniform() * kSize, rng.uniform() * kSize, rng.range(0.6f, 1.6f),
               {0.28f, 0.21f, 0.12f}, 0.8f, -0.3f);
    // Blades seen from above: short strokes every way, lighter towards their tips.
    const int blades = kSize * kSize / 5;
    for (int i = 0; i < blades; ++i) {
        const float x = rng.uniform() * kSize, y = rng.uniform() * kSize;
        const float a = rng.uniform() * 2.0f * kPi;
        const float len = rng.range(2.5f, 8.0f);
        const float hue = rng.uniform();
        Rgb blade = mix(Rgb{0.14f, 0.34f, 0.07f}, Rgb{0.36f, 0.58f, 0.16f}, hue);
        if (rng.uniform() < 0.06f) blade = {0.52f, 0.52f, 0.22f};  // a dry stalk
        const float x1 = x + std::cos(a) * len, y1 = y + std::sin(a) * len;
        c.line(x, y, x1, y1, rng.range(0.8f, 1.4f), blade, 0.75f, 0.5f);
        c.disc(x1, y1, 0.5f, scale(blade, 1.2f), 0.6f, 0.3f);
    }
    return r;
}

Recipe dirt() {
    Recipe r{"dirt", Canvas(kSize), 2.4f};
    Canvas& c = r.canvas;
    eachPixel(c, [&](int x, int y, float u, float v) {
        // Large blotches are left to the ground's own tint: within one tile they would
        // repeat into a grid when seen from far.
        const float tone = tileFbm(u, v, 8, 4, 41);
        const float clumps = tileFbm(u, v, 24, 3, 42);
        const float dryness = tileFbm(u, v, 2, 3, 46);
        // Hairline cracks only where the ground has dried out.
        const Cells cracks = tileCells(u, v, 11, 43, 0.9f);
        const float crack = (1.0f - smoothstep(0.0f, 0.035f, cracks.f2 - cracks.f1)) *
                            smoothstep(0.55f, 0.75f, dryness) *
                            smoothstep(0.3f, 0.6f, tileNoise(u, v, 32, 47));
        const float grain = hash01(x, y, 44) - 0.5f;
        const Rgb dry{0.52f, 0.40f, 0.27f};
        const Rgb wet{0.32f, 0.23f, 0.15f};
        Rgb col = mix(wet, dry, 0.45f + 0.35f * (tone - 0.5f) + 0.15f * (dryness - 0.5f));
        col = scale(col, 0.85f + 0.3f * clumps + grain * 0.10f);
        col = mix(col, Rgb{0.24f, 0.17f, 0.11f}, crack * 0.55f);
        c.color(x, y) = col;
        c.height(x, y) = tone * 2.0f + clumps * 2.0f + grain * 0.4f - crack * 1.0f;
    });
    Rng rng(45);
    for (int i = 0; i < 3000; ++i) {
        const float g = rng.range(0.30f, 0.60f);
        const float radius = 0.6f + rng.uniform() * rng.uniform() * 2.6f;
        c.disc(rng.uniform() * kSize, rng.uniform() * kSize, radius,
               {g * 1.05f, g * 0.93f, g * 0.80f}, 0.85f, 1.0f);
    }
    return r;
}

Recipe snow() {
    Recipe r{"snow", Canvas(kSize), 3.0f};
    Canvas& c = r.canvas;
    eachPixel(c, [&](int x, int y, float u, float v) {
        const float drift = tileFbm(u, v, 4, 4, 51);
        const float crust = tileFbm(u, v, 24, 3, 52);
        const float grain = hash01(x, y, 54) - 0.5f;
        const Rgb bright{0.95f, 0.96f, 0.98f};
        const Rgb shade{0.80f, 0.85f, 0.93f};
        Rgb col = mix(shade, bright, smoothstep(0.2f, 0.75f, drift * 0.6f + crust * 0.4f));
        col = scale(col, 0.98f + grain * 0.05f);
        if (hash01(x, y, 53) > 0.994f) col = {1.0f, 1.0f, 1.0f};  // glints
        c.color(x, y) = col;
        c.height(x, y) = drift * 5.0f + crust * 2.0f + grain * 0.4f;
    });
    // Clumps thrown up by tyres.
    Rng rng(55);
    for (int i = 0; i < 1500; ++i)
        c.disc(rng.uniform() * kSize, rng.uniform() * kSize, rng.range(0.8f, 2.5f),
               {0.97f, 0.98f, 1.0f}, 0.5f, 1.2f);
    return r;
}

Recipe ice() {
    Recipe r{"ice", Canvas(kSize), 2.0f};
    Canvas& c = r.canvas;
    eachPixel(c, [&](int x, int y, float u, float v) {
        const float depth = tileFbm(u, v, 3, 4, 61);
        const float frost = tileFbm(u, v, 12, 3, 62);
        const Cells big = tileCells(u, v, 5, 63, 0.9f);
        const Cells fine = tileCells(u, v, 14, 64, 0.9f);
        const float crackBig = 1.0f - smoothstep(0.0f, 0.03f, big.f2 - big.f1);
        // The fine cracks show in patches only, as ice breaks where it was stressed.
        const float crackFine = (1.0f - smoothstep(0.0f, 0.05f, fine.f2 - fine.f1)) *
                                smoothstep(0.5f, 0.7f, tileFbm(u, v, 4, 2, 66));
        const Rgb deep{0.50f, 0.68f, 0.82f};
        const Rgb clear{0.72f, 0.86f, 0.94f};
        Rgb col = mix(deep, clear, smoothstep(0.3f, 0.7f, depth));
        col = mix(col, Rgb{0.90f, 0.95f, 0.98f}, 0.45f * smoothstep(0.55f, 0.85f, frost));
        col = mix(col, Rgb{0.94f, 0.97f, 1.0f}, std::max(crackBig * 0.75f, crackFine * 0.35f));
        c.color(x, y) = col;
        c.height(x, y) = -crackBig * 1.5f - crackFine * 0.6f + frost * 0.3f;
    });
    // Scratches left by skidding tyres and skates.
    Rng rng(65);
    for (int i = 0; i < 140; ++i) {
        const float x = rng.uniform() * kSize, y = rng.uniform() * kSize;
        const float a = rng.range(-0.4f, 0.4f) + (rng.uniform() < 0.5f ? 0.0f : kPi * 0.5f);
        const float len = rng.range(20.0f, 90.0f);
        c.line(x, y, x + std::cos(a) * len, y + std::sin(a) * len, 0.8f, {0.92f, 0.96f, 1.0f},
               0.35f, -0.2f);
    }
    return r;
}

Recipe wood() {
    // Boards across the picture (grain along u), eight to a tile of 2 m: laid across a bridge
    // they run from one edge of the deck to the other, as bridge boards do.
    Recipe r{"wood", Canvas(kSize), 2.5f};
    Canvas& c = r.canvas;
    constexpr int kBoards = 8;
    constexpr int kBoard = kSize / kBoards;
    eachPixel(c, [&](int x, int y, float u, float v) {
        const int board = y / kBoard;
        const int local = y % kBoard;
        // One butt joint per board and tile, staggered from board to board.
        const int joint = static_cast<int>(hash01(board, 0, 71) * kSize);
        const int along = ((x - joint) % kSize + kSize) % kSize;
        const int fromJoint = std::min(along, kSize - along);
        const int plank = board;
        const float tone = 0.78f + 0.4f * hash01(plank, 1, 72);
        const float grain = tileNoise2(u, v, 6, 384, 73 + static_cast<std::uint32_t>(plank));
        const float fine = tileNoise2(u, v, 24, 512, 74);
        const float rings = 0.5f + 0.5f * std::sin((grain * 9.0f + v * 60.0f) * kPi);
        Rgb col{0.50f, 0.33f, 0.19f};
        col = scale(col, tone * (0.82f + 0.22f * rings + 0.10f * fine));
        // Weathered grey on some boards.
        col = mix(col, Rgb{0.46f, 0.42f, 0.37f}, 0.35f * hash01(plank, 2, 75));
        float h =
            1.0f - std::pow(std::abs(static_cast<float>(local) - kBoard * 0.5f) / (kBoard * 0.5f),
                            4.0f) *
                       0.6f;  // boards cup a little at their edges
        h += (rings - 0.5f) * 0.15f + fine * 0.1f;
        if (local < 2 || local >= kBoard - 1 || fromJoint < 1) {
            col = {0.07f, 0.05f, 0.03f};  // the gaps between boards
            h = -1.5f;
        }
        c.color(x, y) = col;
        c.height(x, y) = h * 2.0f;
    });
    // Two nails each side of every joint.
    for (int board = 0; board < kBoards; ++board) {
        const float joint = hash01(board, 0, 71) * kSize;
        for (float side : {-7.0f, 7.0f})
            for (float at : {0.28f, 0.72f})
                c.disc(joint + side, (board + at) * kBoard, 1.6f, {0.22f, 0.22f, 0.24f}, 1.0f,
                       0.8f);
    }
    return r;
}

Recipe concrete() {
    Recipe r{"concrete", Canvas(kSize), 2.0f};
    Canvas& c = r.canvas;
    eachPixel(c, [&](int x, int y, float u, float v) {
        const float mottle = tileFbm(u, v, 6, 4, 81);
        const float stain = tileFbm(u, v, 2, 3, 82);
        const float speck = hash01(x, y, 83) - 0.5f;
        float g = 0.60f + (mottle - 0.5f) * 0.12f + speck * 0.05f;
        g *= 0.9f + 0.1f * smoothstep(0.35f, 0.6f, stain);
        Rgb col{g, g * 0.99f, g * 0.95f};
        float h = mottle * 1.0f + speck * 0.3f;
        // The joints between slabs, across the middle of the tile both ways (at its edges
        // they would be cut in two by the seam).
        if (x / 2 == kSize / 4 || y / 2 == kSize / 4) {
            col = scale(col, 0.55f);
            h = -2.0f;
        }
        c.color(x, y) = col;
        c.height(x, y) = h;
    });
    Rng rng(84);
    for (int i = 0; i < 3500; ++i)
        c.disc(rng.uniform() * kSize, rng.uniform() * kSize, rng.range(0.4f, 1.3f),
               {0.40f, 0.40f, 0.39f}, 0.8f, -0.8f);
    return r;
}

}  // namespace

std::vector<Recipe> groundRecipes() {
    std::vector<Recipe> out;
    out.push_back(asphalt());
    out.push_back(gravel());
    out.push_back(grass());
    out.push_back(dirt());
    out.push_back(snow());
    out.push_back(ice());
    out.push_back(wood());
    out.push_back(concrete());
    return out;
}

}  // namespace texgen
