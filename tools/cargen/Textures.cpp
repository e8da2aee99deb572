/*
 * Computes each texture from formulas and constants, so no image is read from disk. The picture
 * functions start from blank, which sizes and fills the RGBA buffer, then overwrite pixels through
 * put and return the Picture by value. Both grille pictures sample grilleHeight, so colours and
 * normals describe the same bars. EncodePng is a separate last step on a finished Picture. No
 * mutable state is shared, so the functions can be called in any order.
 */
#include "Textures.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>

namespace cargen {
namespace {

constexpr float kPi = 3.14159265358979f;

Picture blank(int w, int h, glm::u8vec4 fill) {
    Picture p;
    p.width = w;
    p.height = h;
    p.rgba.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4u);
    for (std::size_t i = 0; i < p.rgba.size(); i += 4) {
        p.rgba[i] = fill.r, p.rgba[i + 1] = fill.g, p.rgba[i + 2] = fill.b, p.rgba[i + 3] = fill.a;
    }
    return p;
}

// Pixels outside the picture are dropped. The test has to come before the index is formed: x = -1
// on row 1 would otherwise land on the last pixel of row 0.
void put(Picture& p, int x, int y, glm::u8vec4 c) {
    if (x < 0 || y < 0 || x >= p.width || y >= p.height) return;
    std::uint8_t* d = &p.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) +
                               static_cast<std::size_t>(x)) *
                              4u];
    d[0] = c.r, d[1] = c.g, d[2] = c.b, d[3] = c.a;
}

/// The grille's relief: a diamond mesh of bars, 0 in the holes and 1 on the bars.
float grilleHeight(float u, float v) {
    // Each sum is constant along one of two crossing diagonals, and a bar lies wherever either is
    // near a whole number. One full step in u adds 12 and in v adds or takes 3, both whole, so the
    // pattern tiles and may be sampled just outside 0 to 1. Flipping v only swaps the two sums, so
    // the height is the same with v counted up or down.
    const float a = u * 12.0f + v * 3.0f, b = u * 12.0f - v * 3.0f;
    const float da = std::abs(a - std::round(a)), db = std::abs(b - std::round(b));
    const float bar = std::min(da, db);
    // Full height up to 0.08 from a bar's centre line, then a slope down to 0 at 0.16; a distance
    // of 0.12 gives 0.5.
    return std::clamp((0.16f - bar) / 0.08f, 0.0f, 1.0f);
}

// 5 x 7 letters for the plate, rows from the top, the leftmost column in the highest bit.
struct Glyph {
    char c;
    std::uint8_t rows[7];
};
// Holds just the characters the plate uses; a new one in the text needs an entry here, or it shows
// as a gap.
constexpr Glyph kGlyphs[] = {
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
    {'Y', {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
};

}  // namespace

std::vector<std::uint8_t> EncodePng(const Picture& picture) {
    std::vector<std::uint8_t> out;
    // The lambda captures nothing, as a C callback requires, so the vector travels through the
    // context pointer. Bytes are appended, and the vector stays empty if the encoder fails before
    // writing.
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* o = static_cast<std::vector<std::uint8_t>*>(context);
            const auto* b = static_cast<const std::uint8_t*>(data);
            o->insert(o->end(), b, b + size);
        },
        &out, picture.width, picture.height, 4, picture.rgba.data(), picture.width * 4);
    return out;
}

Picture GrilleColour() {
    Picture p = blank(128, 32, {14, 14, 16, 255});
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const float h =
                grilleHeight((static_cast<float>(x) + 0.5f) / static_cast<float>(p.width),
                             (static_cast<float>(y) + 0.5f) / static_cast<float>(p.height));
            // Runs from 14 in the holes to 60 on the bars, so blue, 3 higher, still fits a byte.
            const auto c = static_cast<std::uint8_t>(14.0f + h * 46.0f);
            put(p, x, y, {c, c, static_cast<std::uint8_t>(c + 3), 255});
        }
    return p;
}

Picture GrilleNormals() {
    Picture p = blank(128, 32, {128, 128, 255, 255});
    const float du = 1.0f / 128.0f, dv = 1.0f / 32.0f;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) * du;
            // Pictures run downwards, texture v upwards.
            const float v = 1.0f - (static_cast<float>(y) + 0.5f) * dv;
            const float depth = 0.012f;  // m of relief over one texture width
            // Central difference, one texel to each side. At the borders this samples outside 0 to
            // 1, which works because the pattern tiles.
            const float gx =
                (grilleHeight(u + du, v) - grilleHeight(u - du, v)) * depth / (2 * du * 0.7f);
            const float gy =
                (grilleHeight(u, v + dv) - grilleHeight(u, v - dv)) * depth / (2 * dv * 0.12f);
            // The normal leans away from rising ground, hence the minus signs. Level ground gives
            // (0, 0, 1), stored as 128, 128, 255.
            const glm::vec3 n = glm::normalize(glm::vec3(-gx, -gy, 1.0f));
            put(p, x, y,
                {static_cast<std::uint8_t>(std::lround((n.x * 0.5f + 0.5f) * 255.0f)),
                 static_cast<std::uint8_t>(std::lround((n.y * 0.5f + 0.5f) * 255.0f)),
                 static_cast<std::uint8_t>(std::lround((n.z * 0.5f + 0.5f) * 255.0f)), 255});
        }
    return p;
}

Picture NumberPlate() {
    Picture p = blank(192, 48, {238, 238, 232, 255});
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (x < 3 || y < 3 || x >= p.width - 3 || y >= p.height - 3)
                put(p, x, y, {24, 24, 28, 255});
    const char* text = "SKY 042";
    const int scale = 4, advance = 6 * scale;
    const int len = 7;
    // The gap after the last letter is left out of the width: 7 * 24 - 4 = 164, so the text starts
    // at (192 - 164) / 2 = 14.
    int x0 = (p.width - (len * advance - scale)) / 2;
    const int y0 = (p.height - 7 * scale) / 2;
    for (int i = 0; i < len; ++i, x0 += advance) {
        const Glyph* g = nullptr;
        for (const Glyph& k : kGlyphs)
            if (k.c == text[i]) g = &k;
        // The space has no glyph; the loop header still advances x0, which leaves the gap.
        if (!g) continue;
        // Each set bit becomes a 4 x 4 block. The mask moves right from 0x10, so a row of 0x11
        // fills columns 0 and 4.
        for (int r = 0; r < 7; ++r)
            for (int c = 0; c < 5; ++c)
                if (g->rows[r] & (0x10 >> c))
                    for (int dy = 0; dy < scale; ++dy)
                        for (int dx = 0; dx < scale; ++dx)
                            put(p, x0 + c * scale + dx, y0 + r * scale + dy, {20, 20, 26, 255});
    }
    return p;
}

Picture DialFace() {
    const int n = 128;
    Picture p = blank(n, n, {10, 10, 12, 255});
    // 63.5, midway between the two middle pixels, so the dial is symmetric and no pixel sits
    // exactly on the centre.
    const float c = (static_cast<float>(n) - 1.0f) * 0.5f;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float dx = static_cast<float>(x) - c, dy = c - static_cast<float>(y);
            // Scaled so that 1 is the middle of each side; the corners lie beyond that and take
            // the rim's grey too.
            const float r = std::sqrt(dx * dx + dy * dy) / c;
            if (r > 0.97f) {
                put(p, x, y, {70, 72, 76, 255});
                continue;
            }
            // Ticks round 270 degrees from the lower left, clockwise; the last sixth red.
            float a = std::atan2(dy, dx) * 180.0f / kPi;  // 0 right, counter-clockwise
            float along = 225.0f - a;                     // degrees swept from the start
            if (along < 0) along += 360.0f;
            if (along > 270.0f) continue;
            const float step = 270.0f / 26.0f;
            // Position counted in ticks about 10.4 degrees apart; even ones are long. Straight up
            // is 135 degrees, tick 13, so a short one.
            const float k = along / step;
            // Back in degrees, so the width limits below are angles and ticks widen slightly
            // outwards.
            const float off = std::abs(k - std::round(k)) * step;
            const bool major = static_cast<int>(std::round(k)) % 2 == 0;
            const float inner = major ? 0.72f : 0.8f;
            if (r > inner && r < 0.92f && off < (major ? 2.2f : 1.4f)) {
                const bool red = along > 225.0f;
                put(p, x, y, red ? glm::u8vec4{235, 40, 30, 255} : glm::u8vec4{235, 235, 230, 255});
            }
        }
    return p;
}

Picture LampGlass() {
    const int w = 128, h = 32;
    Picture p = blank(w, h, {150, 150, 150, 255});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / w,
                        v = (static_cast<float>(y) + 0.5f) / h;
            float level = 0.55f + 0.15f * (1.0f - v);  // a little brighter towards the bottom
            // Two cups towards the outer end (u = 0 reads from the car's middle outwards).
            for (float cu : {0.58f, 0.82f}) {
                // The factor 4 is the picture's width over its height, which keeps the cups round
                // in pixels.
                const float du = (u - cu) * 4.0f, dv = (v - 0.5f);
                const float r = std::sqrt(du * du + dv * dv) / 0.42f;
                // Dark near the middle, rising to 1 at the cup's edge; the next line then lights
                // the core. The strip must be drawn after this loop, since the cups reach up to v
                // = 0.08 and would cover it.
                if (r < 1.0f) level = 0.35f + 0.65f * r * r;
                if (r < 0.35f) level = 1.0f;
            }
            // A thin strip along the top edge.
            if (v < 0.2f && u > 0.06f && u < 0.96f) level = 0.95f;
            const auto c = static_cast<std::uint8_t>(std::clamp(level, 0.0f, 1.0f) * 255.0f);
            put(p, x, y, {c, c, c, 255});
        }
    return p;
}

}  // namespace cargen
