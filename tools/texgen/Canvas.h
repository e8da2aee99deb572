#pragma once
// Building blocks of the texture generator: a seeded random source, noise that repeats
// exactly across the picture's edges (so a texture tiles without a seam), cell noise for
// stones and cracks, and a square canvas of colour and height that is written as a colour
// picture and, from the height, as a normal map. Everything is deterministic: the same
// seed gives the same pixels on every machine.
#include <cstdint>
#include <string>
#include <vector>

namespace texgen {

constexpr float kPi = 3.14159265358979323846f;

/// xorshift64*: fast, seeded, identical everywhere.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    std::uint64_t next();
    float uniform();  ///< [0, 1)
    float range(float lo, float hi) { return lo + (hi - lo) * uniform(); }
    int below(int n);  ///< [0, n)

private:
    std::uint64_t state_;
};

/// A hash of a lattice point to [0, 1).
float hash01(int x, int y, std::uint32_t seed);

/// Value noise on a lattice of `period` x `period` cells over the unit square, repeating
/// with period 1 in u and v; result in [0, 1].
float tileNoise(float u, float v, int period, std::uint32_t seed);
/// The same with a lattice of `periodU` x `periodV` cells: streaks along u when periodV is
/// the larger (wood grain).
float tileNoise2(float u, float v, int periodU, int periodV, std::uint32_t seed);
/// Sum of octaves of tileNoise, each of twice the period and `gain` times the weight of the
/// one before; normalised to [0, 1].
float tileFbm(float u, float v, int period, int octaves, std::uint32_t seed, float gain = 0.5f);

/// Distances (in cell units) to the nearest and second nearest of one jittered point per
/// cell of a `period` x `period` lattice over the unit square, repeating with period 1, and
/// the nearest point's cell as an id.
struct Cells {
    float f1 = 0;
    float f2 = 0;
    std::uint32_t id = 0;
};
Cells tileCells(float u, float v, int period, std::uint32_t seed, float jitter = 0.85f);

struct Rgb {
    float r = 0, g = 0, b = 0;
};
Rgb mix(const Rgb& a, const Rgb& b, float t);
Rgb scale(const Rgb& c, float k);
float clamp01(float v);
float smoothstep(float e0, float e1, float x);

/// A square picture being painted: colour with alpha and a height field. Coordinates wrap,
/// so a stroke over an edge continues on the other side and the texture stays tileable.
class Canvas {
public:
    explicit Canvas(int size);

    int size() const { return size_; }
    Rgb& color(int x, int y) { return color_[index(x, y)]; }
    float& alpha(int x, int y) { return alpha_[index(x, y)]; }
    float& height(int x, int y) { return height_[index(x, y)]; }
    float heightAt(int x, int y) const { return height_[index(x, y)]; }

    /// Paints a disc (pixels, wrapped) with a colour blended by coverage and a dome of
    /// height `bump` added.
    void disc(float cx, float cy, float radius, const Rgb& c, float opacity, float bump);
    /// A stroke from (x0, y0) to (x1, y1) of the given width.
    void line(float x0, float y0, float x1, float y1, float width, const Rgb& c, float opacity,
              float bump);

    /// Writes the colour (RGBA) to `path`; false with the reason in `error`.
    bool writeColor(const std::string& path, std::string& error) const;
    /// Writes the normal map of the height field (`strength` = how steep one unit of height
    /// per pixel looks) to `path`.
    bool writeNormals(const std::string& path, float strength, std::string& error) const;

private:
    std::size_t index(int x, int y) const;

    int size_;
    std::vector<Rgb> color_;
    std::vector<float> alpha_;
    std::vector<float> height_;
};

}  // namespace texgen
