/*
 * Computes the ground's height at a point from noise hills, the nearest road and the water basins,
 * then samples that function to make a mesh. The constructor turns the path into road samples
 * sorted into a grid of cells, which nearestRoad searches for height. Build evaluates height at
 * every grid corner before writing vertices, because the normals need the neighbours' heights.
 * After construction nothing here changes the samples, so heights can be asked for in any order.
 */
#include "content/course/CourseTerrain.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace sky {
namespace {

// Mixes a lattice point and seed into a repeatable number from 0 up to, but not including, 1. The
// sums are unsigned, so negative coordinates simply wrap, and keeping 24 bits lets a float hold
// the value exactly.
float hash01(int x, int z, std::uint32_t seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8DA6B343u ^
                      static_cast<std::uint32_t>(z) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return static_cast<float>(h >> 8) / static_cast<float>(1u << 24);
}

// Blends the hashes of the four lattice corners around the point. The eased weights have zero
// slope at the cell's borders, so neighbouring cells meet without a crease.
float valueNoise(float x, float z, std::uint32_t seed) {
    const float fx = std::floor(x), fz = std::floor(z);
    const int ix = static_cast<int>(fx), iz = static_cast<int>(fz);
    float tx = x - fx, tz = z - fz;
    tx = tx * tx * (3.0f - 2.0f * tx);
    tz = tz * tz * (3.0f - 2.0f * tz);
    const float a = hash01(ix, iz, seed), b = hash01(ix + 1, iz, seed);
    const float c = hash01(ix, iz + 1, seed), d = hash01(ix + 1, iz + 1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * tz;
}

// Four layers of noise, each about twice as fine and half as strong as the one before. Dividing by
// the summed weights, 1.875, keeps the result within 0 to 1.
float fbm(float x, float z, std::uint32_t seed) {
    float sum = 0, weight = 1, total = 0;
    for (int o = 0; o < 4; ++o) {
        sum += valueNoise(x, z, seed + static_cast<std::uint32_t>(o) * 977u) * weight;
        total += weight;
        weight *= 0.5f;
        x *= 2.03f;
        z *= 2.03f;
    }
    return sum / total;
}

// Eased step from 0 at e0 to 1 at e1. With e0 above e1 it falls instead, which the basins use;
// equal ends would divide by zero.
float smooth(float e0, float e1, float x) {
    const float t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}

constexpr float kBelowRoad = 0.15f;  ///< m the ground beside a road lies under its surface
// The count is fixed, so cells grow with the square: 800 m across gives cells of 10 m.
constexpr int kCells = 80;           ///< per side of the ground's grid

}  // namespace

CourseTerrain::CourseTerrain(const CourseGroundRecord& ground, const CoursePath& path,
                             std::vector<Basin> basins)
    : ground_(ground), basins_(std::move(basins)) {
    Vec2 lo(1e9f), hi(-1e9f);
    for (const PathPiece& p : path.pieces()) {
        // Gaps leave no samples, so the ground there is shaped only by road pieces near enough on
        // either side.
        if (p.type == PieceType::Gap) continue;
        // Keeps samples at most 2 m apart with both ends included: a 5 m piece gets n = 3, four
        // samples about 1.67 m apart.
        const int n = std::max(1, static_cast<int>(std::ceil(p.length / 2.0f)));
        for (int i = 0; i <= n; ++i) {
            const PathFrame f = path.frameIn(p, p.length * static_cast<float>(i) / n);
            // The lower edge of a banked road is what the ground must stay under.
            const float lowEdge = f.centre.y - std::fabs(f.right.y) * p.width * 0.5f;
            // A 10 m wide road whose right vector has y = 0.1 is recorded 0.5 m below its centre.
            samples_.push_back({Vec2(f.centre.x, f.centre.z), lowEdge, p.width * 0.5f});
            widest_ = std::max(widest_, p.width * 0.5f);
            lo = glm::min(lo, Vec2(f.centre.x, f.centre.z));
            hi = glm::max(hi, Vec2(f.centre.x, f.centre.z));
        }
    }
    // Without samples the bounds would still hold their huge starting values; zero gives a
    // one-cell grid and a square around the origin.
    if (samples_.empty()) lo = hi = Vec2(0.0f);
    // A grid of cells over the road's samples, so a lookup visits only the cells near it.
    cellX0_ = static_cast<int>(std::floor(lo.x / cellSize_));
    cellZ0_ = static_cast<int>(std::floor(lo.y / cellSize_));
    cellsX_ = static_cast<int>(std::floor(hi.x / cellSize_)) - cellX0_ + 1;
    cellsZ_ = static_cast<int>(std::floor(hi.y / cellSize_)) - cellZ0_ + 1;
    cells_.assign(static_cast<std::size_t>(cellsX_) * static_cast<std::size_t>(cellsZ_), {});
    for (std::size_t i = 0; i < samples_.size(); ++i) {
        const Vec2& p = samples_[i].xz;
        const int cx = static_cast<int>(std::floor(p.x / cellSize_)) - cellX0_;
        const int cz = static_cast<int>(std::floor(p.y / cellSize_)) - cellZ0_;
        cells_[static_cast<std::size_t>(cz * cellsX_ + cx)].push_back(static_cast<int>(i));
    }
    // The square is centred on the course and always reaches past it.
    const Vec2 mid = (lo + hi) * 0.5f;
    // Leaves at least 100 m beyond the outermost samples: a course 600 m long with a ground size
    // of 500 gets a side of 800.
    const float side = std::max(ground_.size, std::max(hi.x - lo.x, hi.y - lo.y) + 200.0f);
    min_ = mid - Vec2(side * 0.5f);
    max_ = mid + Vec2(side * 0.5f);
}

// Takes cell numbers counted from the world's origin, negative ones included, and shifts them to
// the grid's corner.
const std::vector<int>* CourseTerrain::cell(int cx, int cz) const {
    cx -= cellX0_;
    cz -= cellZ0_;
    if (cx < 0 || cz < 0 || cx >= cellsX_ || cz >= cellsZ_) return nullptr;
    return &cells_[static_cast<std::size_t>(cz * cellsX_ + cx)];
}

bool CourseTerrain::covers(float x, float z) const {
    return enabled() && x >= min_.x && x <= max_.x && z >= min_.y && z <= max_.y;
}

CourseTerrain::Nearest CourseTerrain::nearestRoad(float x, float z, float radius) const {
    Nearest best;
    // Far from every sample: nothing to look through.
    const float gx0 = static_cast<float>(cellX0_) * cellSize_,
                gz0 = static_cast<float>(cellZ0_) * cellSize_;
    const float gx1 = gx0 + static_cast<float>(cellsX_) * cellSize_;
    const float gz1 = gz0 + static_cast<float>(cellsZ_) * cellSize_;
    if (x < gx0 - radius || x > gx1 + radius || z < gz0 - radius || z > gz1 + radius) return best;
    const int cx = static_cast<int>(std::floor(x / cellSize_));
    const int cz = static_cast<int>(std::floor(z / cellSize_));
    // One ring more than the radius needs, as a margin.
    const int rings = static_cast<int>(std::ceil(radius / cellSize_)) + 1;
    float bestEdge = 1e9f;
    // Ring by ring outwards; once a ring lies further than the best edge found (and the
    // widest road), nothing beyond it can be nearer.
    for (int r = 0; r <= rings; ++r) {
        for (int dz = -r; dz <= r; ++dz)
            for (int dx = -r; dx <= r; ++dx) {
                // Visits only the border of the ring, since the cells inside it were searched in
                // earlier rounds.
                if (std::max(std::abs(dx), std::abs(dz)) != r) continue;
                const std::vector<int>* c = cell(cx + dx, cz + dz);
                if (!c) continue;
                for (int i : *c) {
                    const Sample& s = samples_[static_cast<std::size_t>(i)];
                    const float d = glm::distance(s.xz, Vec2(x, z));
                    // The radius limits the distance to the centre line, while the choice below
                    // goes by the distance to the edge.
                    if (d > radius) continue;
                    // Nearest by distance to the road's edge, so a wide road beside a narrow
                    // one wins where it is the closer surface.
                    const float edge = d - s.halfWidth;
                    if (edge < bestEdge) {
                        bestEdge = edge;
                        best = {true, d, s.surface, s.halfWidth};
                    }
                }
            }
        // Cells of the next ring are at least r cells away, and no road there reaches closer than
        // that less widest_. With 16 m cells and a widest half width of 4, ring 1 ends the search
        // once the best edge is within 12 m.
        if (best.found && bestEdge <= static_cast<float>(r) * cellSize_ - widest_) break;
    }
    return best;
}

float CourseTerrain::height(float x, float z) const {
    if (!enabled()) return ground_.height - 1000.0f;
    const auto seed = static_cast<std::uint32_t>(ground_.seed);
    const float n = fbm(x / 230.0f, z / 230.0f, seed);
    // Noise below 0.25 leaves the plain flat and above 0.85 gives full hills; the power flattens
    // the lower slopes.
    const float hill = ground_.hills * std::pow(smooth(0.25f, 0.85f, n), 1.4f);
    float h = ground_.height + hill;
    // Must reach past the end of the hill fade, flat + 60 m from the road's edge, even for the
    // widest road. A shorter radius would lose the road while the fade still acts and leave a step
    // in the ground.
    const Nearest near = nearestRoad(x, z, widest_ + ground_.flat + 70.0f);
    if (near.found) {
        const float d = std::max(0.0f, near.distance - near.halfWidth);
        // Follows a sunken road down but never a raised one up: with the plain at 0, a surface at
        // -2 gives -2.15 and one at 5 gives 0.
        const float corridor = std::min(ground_.height, near.surface - kBelowRoad);
        // Stays at corridor height for 2 m past the road's edge, then returns to the plain. The
        // minimum of 3 keeps the two ends of the step apart when flat is small.
        h = corridor + (ground_.height - corridor) * smooth(2.0f, std::max(3.0f, ground_.flat), d);
        h += hill * smooth(ground_.flat, ground_.flat + 60.0f, d);
    }
    for (const Basin& b : basins_) {
        const float a = b.heading * kDeg2Rad;
        const float dx = x - b.top.x, dz = z - b.top.z;
        const float across = dx * std::cos(a) - dz * std::sin(a);
        const float along = dx * std::sin(a) + dz * std::cos(a);
        // Negative inside the basin's rectangle; outside, the larger overshoot of the two axes.
        const float outside = std::max(std::fabs(across) - b.half.x, std::fabs(along) - b.half.y);
        const float bottom = b.top.y - 1.8f;
        // Full depth from 1 m inside the water's edge, fading to nothing 8 m outside. The min
        // below means a basin can lower ground but never raise it.
        const float w = smooth(8.0f, -1.0f, outside);
        h = h + (std::min(h, bottom) - h) * w;
    }
    return h;
}

void CourseTerrain::build(CourseGeometry& geometry) const {
    if (!enabled()) return;
    CourseMeshBuilder& m = geometry.layer(CourseGeometry::Layer::Terrain);
    const float tile = CourseGeometry::tile(ground_.kind);
    const int n = kCells;
    const Vec2 size = max_ - min_;
    std::vector<float> heights(static_cast<std::size_t>((n + 1) * (n + 1)));
    auto at = [&](int i, int j) -> float& {
        return heights[static_cast<std::size_t>(j * (n + 1) + i)];
    };
    auto xz = [&](int i, int j) {
        return min_ + Vec2(size.x * static_cast<float>(i) / n, size.y * static_cast<float>(j) / n);
    };
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const Vec2 p = xz(i, j);
            at(i, j) = height(p.x, p.y);
        }
    // The layer may already hold vertices, so the indices start after them.
    const auto base = static_cast<std::uint32_t>(m.vertices.size());
    const float dx = size.x / n, dz = size.y / n;
    const auto seed = static_cast<std::uint32_t>(ground_.seed) + 5u;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const Vec2 p = xz(i, j);
            // Neighbours are clamped at the border so the lookup stays within the grid.
            const float hl = at(std::max(i - 1, 0), j), hr = at(std::min(i + 1, n), j);
            const float hd = at(i, std::max(j - 1, 0)), hu = at(i, std::min(j + 1, n));
            const Vec3 normal =
                glm::normalize(Vec3(-(hr - hl) / (2.0f * dx), 1.0f, -(hu - hd) / (2.0f * dz)));
            // Patches of lighter and darker ground, so the repeats of the texture do not
            // line up into a grid when seen from far.
            const float tint = 0.78f + 0.22f * fbm(p.x / 60.0f, p.y / 60.0f, seed) +
                               0.12f * valueNoise(p.x / 17.0f, p.y / 17.0f, seed + 3u);
            m.add(Vec3(p.x, at(i, j), p.y), normal, Vec2(p.x, p.y) / tile,
                  Color(tint, tint, tint * 0.97f, 1.0f));
        }
    const auto row = static_cast<std::uint32_t>(n + 1);
    for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(n); ++j)
        for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(n); ++i) {
            const std::uint32_t a = base + j * row + i;
            // From a the corners go first along +z and then +x, so the cross product points up.
            m.triangle(a, a + row, a + 1, kWorldUp);
            m.triangle(a + 1, a + row, a + row + 1, kWorldUp);
        }
}

}  // namespace sky
