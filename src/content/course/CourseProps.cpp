/*
 * Generates the geometry of roadside objects in code and appends it to the layers of a shared
 * `CourseGeometry`, so props of one kind end up in common meshes. Scattering picks positions
 * beside the road and gives each placement a seed; `add` then sends a placement to the builder for
 * its type, which models it around a local origin and moves it into the world with one matrix.
 * Colours, sizes and lumps are hashed from the seed, so the same placement yields the same shape
 * each time. Cones are the exception: they have a shared mesh, a hull and a foot size instead of a
 * place in the layers. The arch, gas station, water and pillars are written straight in world
 * space.
 */
#include "content/course/CourseProps.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <utility>

namespace sky {
namespace {

using L = CourseGeometry::Layer;

// Mixes seed and salt into a repeatable value from 0 up to but not including 1. Only the top 24
// bits are kept because a float holds them exactly, so the largest result is 16777215 / 16777216
// and cannot round up to 1. A different salt for each trait lets one seed decide many things
// without tying them together.
float hashUnit(std::uint32_t seed, std::uint32_t salt) {
    std::uint32_t h = seed * 0x9E3779B1u ^ salt * 0x85EBCA77u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return static_cast<float>(h >> 8) / static_cast<float>(1u << 24);
}

Quat headingRotation(float degrees) {
    return AngleAxis(degrees, kWorldUp);
}

// Read from the right: a point is scaled, then turned about the up axis, then moved. Another order
// would scale or swing the position itself.
Mat4 placeMatrix(const Vec3& position, float heading, float scale) {
    Mat4 m = glm::translate(Mat4(1.0f), position);
    m *= glm::mat4_cast(headingRotation(heading));
    return glm::scale(m, Vec3(scale));
}

/// A frustum (cylinder or cone) between two heights, smooth sides, capped.
void frustum(CourseMeshBuilder& m, const Vec3& base, float height, float r0, float r1, int sides,
             const Color& c, bool capTop = true, bool capBottom = true) {
    const Vec3 top = base + kWorldUp * height;
    std::vector<std::uint32_t> lo, hi;
    // The side normal leans up by the radius lost per unit of height: from radius 2 to 1 over a
    // height of 1 the slant is 1, a normal 45 degrees above level. The floor on the height avoids
    // dividing by zero.
    const float slant = (r0 - r1) / std::max(height, 1e-4f);
    // One column more than there are sides: the last lies on the first but carries u = 1 instead
    // of 0, so the texture does not run backwards across the closing side.
    for (int i = 0; i <= sides; ++i) {
        const float a = 2.0f * kPi * static_cast<float>(i) / sides;
        const Vec3 dir(std::sin(a), 0.0f, std::cos(a));
        const Vec3 n = glm::normalize(dir + kWorldUp * slant);
        const float u = static_cast<float>(i) / sides;
        lo.push_back(m.add(base + dir * r0, n, Vec2(u, 0.0f), c));
        hi.push_back(m.add(top + dir * r1, n, Vec2(u, 1.0f), c));
    }
    for (int i = 0; i < sides; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const Vec3 out = glm::normalize(m.normals[lo[k]] + m.normals[lo[k + 1]]);
        m.quad(lo[k], lo[k + 1], hi[k + 1], hi[k], out);
    }
    // A cap is a fan around its centre. It needs rim points of its own because its flat normal
    // differs from that of the sides, and a radius close to zero is skipped since its triangles
    // would have no area.
    auto cap = [&](const Vec3& centre, float r, const Vec3& n) {
        if (r <= 1e-4f) return;
        const std::uint32_t mid = m.add(centre, n, Vec2(0.5f), c);
        std::vector<std::uint32_t> rim;
        for (int i = 0; i <= sides; ++i) {
            const float a = 2.0f * kPi * static_cast<float>(i) / sides;
            rim.push_back(
                m.add(centre + Vec3(std::sin(a), 0.0f, std::cos(a)) * r, n, Vec2(0.5f), c));
        }
        for (int i = 0; i < sides; ++i)
            m.triangle(mid, rim[static_cast<std::size_t>(i)], rim[static_cast<std::size_t>(i) + 1],
                       n);
    };
    if (capBottom) cap(base, r0, -kWorldUp);
    if (capTop) cap(top, r1, kWorldUp);
}

/// The unit ball the lumpy ones are made from: an octahedron split `levels` times, its
/// points shared between the faces that meet there.
struct Ball {
    std::vector<Vec3> points;
    std::vector<std::array<std::uint32_t, 3>> faces;
};

// Builds the three levels once, on the first call, and hands out references that stay valid for
// the rest of the run. Each split turns a face into four, so the levels have 8, 32 and 128 faces
// on 6, 18 and 66 points. Levels outside 0 to 2 are clamped.
const Ball& unitBall(int levels) {
    static const std::array<Ball, 3> balls = [] {
        std::array<Ball, 3> out;
        for (int l = 0; l < 3; ++l) {
            Ball b;
            b.points = {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {-1, 0, 0}, {0, -1, 0}};
            b.faces = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1},
                       {5, 2, 1}, {5, 3, 2}, {5, 4, 3}, {5, 1, 4}};
            for (int k = 0; k < l; ++k) {
                std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> middle;
                auto mid = [&](std::uint32_t i, std::uint32_t j) {
                    // Neighbouring faces walk their common edge in opposite directions. Ordering
                    // the two indices gives both the same key, so they share one midpoint and the
                    // ball has no cracks once its points are pushed.
                    const auto key = std::minmax(i, j);
                    auto it = middle.find(key);
                    if (it != middle.end()) return it->second;
                    // The midpoint of a chord lies inside the sphere; normalizing lifts it back to
                    // radius 1.
                    b.points.push_back(glm::normalize(b.points[i] + b.points[j]));
                    const auto m = static_cast<std::uint32_t>(b.points.size() - 1);
                    middle.emplace(key, m);
                    return m;
                };
                // The split faces go into a second list because the loop is still reading the
                // first.
                std::vector<std::array<std::uint32_t, 3>> next;
                for (const auto& f : b.faces) {
                    const std::uint32_t ab = mid(f[0], f[1]), bc = mid(f[1], f[2]);
                    const std::uint32_t ca = mid(f[2], f[0]);
                    next.push_back({f[0], ab, ca});
                    next.push_back({ab, f[1], bc});
                    next.push_back({ca, bc, f[2]});
                    next.push_back({ab, bc, ca});
                }
                b.faces = std::move(next);
            }
            out[static_cast<std::size_t>(l)] = std::move(b);
        }
        return out;
    }();
    return balls[static_cast<std::size_t>(std::clamp(levels, 0, 2))];
}

/// A lumpy ball: each point of the unit ball pushed out by a smooth function of its
/// direction. Faceted (one normal per face) or smooth.
void blob(CourseMeshBuilder& m, const Vec3& centre, const Vec3& radii, const Color& c,
          std::uint32_t seed, float rough, int levels, bool faceted) {
    const Ball& ball = unitBall(levels);
    float ph[5];
    // The salts 11 to 15 stay clear of the 1 to 9 used for trees and rocks, so the lumps do not
    // follow the colour or size.
    for (std::uint32_t i = 0; i < 5; ++i) ph[i] = hashUnit(seed, i + 11) * 2.0f * kPi;
    std::vector<Vec3> pushed;
    pushed.reserve(ball.points.size());
    for (const Vec3& d : ball.points) {
        // The three weights add up to 1.1, so the factor stays within 1 ± 1.1 * rough: between
        // 0.725 and 1.275 for a rough of 0.25. It remains positive for a rough below about 0.9,
        // which keeps the surface from passing through the centre.
        const float k =
            1.0f + rough * (0.5f * std::sin(3.1f * d.x + ph[0]) * std::sin(2.7f * d.z + ph[1]) +
                            0.35f * std::sin(5.3f * d.y + ph[2]) * std::sin(4.1f * d.x + ph[3]) +
                            0.25f * std::sin(7.7f * d.z + ph[4] + 3.0f * d.y));
        pushed.push_back(centre + d * radii * k);
    }
    for (const auto& f : ball.faces) {
        const Vec3 &p0 = pushed[f[0]], &p1 = pushed[f[1]], &p2 = pushed[f[2]];
        const Vec3 face = glm::normalize(glm::cross(p1 - p0, p2 - p0));
        // The normal is flipped if it points towards the centre, so the result does not depend on
        // the order of the points in the face table.
        const Vec3 out = glm::dot(face, (p0 + p1 + p2) / 3.0f - centre) >= 0.0f ? face : -face;
        // Each triangle gets three points of its own, as a faceted corner needs a different normal
        // in every face that meets there. The smooth variant uses the unit ball's direction as its
        // normal, which ignores the lumps and the unequal radii.
        const std::uint32_t a = m.add(p0, faceted ? out : ball.points[f[0]], Vec2(0.0f), c);
        const std::uint32_t b = m.add(p1, faceted ? out : ball.points[f[1]], Vec2(0.0f), c);
        const std::uint32_t d = m.add(p2, faceted ? out : ball.points[f[2]], Vec2(0.0f), c);
        m.triangle(a, b, d, out);
    }
}

void tree(CourseGeometry& g, const CoursePlacement& p) {
    const Mat4 at = placeMatrix(p.position, p.heading, p.scale);
    CourseMeshBuilder trunk, leaves;
    const float shade = 0.8f + 0.4f * hashUnit(p.seed, 1);
    const Color bark(0.33f * shade, 0.23f * shade, 0.15f * shade, 1.0f);
    // About 45 in 100 seeds give a pine and the rest a broadleaf tree. Changing a salt or a
    // threshold here alters the trees of existing courses, since nothing but the seed is stored.
    const bool pine = hashUnit(p.seed, 2) < 0.45f;
    const float size = 0.8f + 0.5f * hashUnit(p.seed, 3);
    if (pine) {
        // Stacked cones, dark green.
        frustum(trunk, Vec3(0.0f, -0.3f, 0.0f), 2.3f * size, 0.22f * size, 0.14f * size, 7, bark);
        const Color needles(0.10f * shade, 0.30f * shade, 0.14f * shade, 1.0f);
        // The cones start at 1.4, 3.0 and 4.6 times the size and are 2.9 tall, so each reaches 1.3
        // into the next and no trunk shows between them. Their radii shrink from 2.1 to 1.55 to
        // 1.0. The tip is left open at a radius of 0.05, while the underside is closed because it
        // can be seen from below.
        for (int k = 0; k < 3; ++k) {
            const float y = (1.4f + 1.6f * k) * size;
            const float r = (2.1f - 0.55f * k) * size;
            frustum(leaves, Vec3(0.0f, y, 0.0f), 2.9f * size, r, 0.05f, 9,
                    Color(needles.r * (1.0f + 0.08f * k), needles.g * (1.0f + 0.08f * k), needles.b,
                          1.0f),
                    false);
        }
    } else {
        frustum(trunk, Vec3(0.0f, -0.3f, 0.0f), 3.0f * size, 0.26f * size, 0.17f * size, 7, bark);
        const Color leaf(0.20f + 0.12f * hashUnit(p.seed, 4), 0.42f + 0.15f * hashUnit(p.seed, 5),
                         0.12f, 1.0f);
        const int clumps = 3;
        for (int k = 0; k < clumps; ++k) {
            // The clumps stand a third of a turn apart, and the hashed offset turns all three
            // together. Adding `k` to the seed below gives each one different lumps.
            const float a = 2.0f * kPi * (static_cast<float>(k) / clumps + hashUnit(p.seed, 6));
            const Vec3 c(std::sin(a) * 0.9f * size, (3.6f + 0.5f * k) * size,
                         std::cos(a) * 0.9f * size);
            blob(leaves, c, Vec3(1.6f, 1.4f, 1.6f) * size,
                 Color(leaf.r * (0.9f + 0.1f * k), leaf.g * (0.9f + 0.1f * k), leaf.b, 1.0f),
                 p.seed + static_cast<std::uint32_t>(k), 0.25f, 2, true);
        }
    }
    // Wood and foliage are built apart because they go to different layers, but they share one
    // matrix and so stay together.
    g.layer(L::PropsSolid).append(trunk, at);
    g.layer(L::PropsSoft).append(leaves, at);
}

void rock(CourseGeometry& g, const CoursePlacement& p) {
    CourseMeshBuilder m;
    const float grey = 0.42f + 0.16f * hashUnit(p.seed, 7);
    const Color stone(grey, grey * 0.98f, grey * 0.93f, 1.0f);
    // Multiplying two hashes favours small rocks: sizes run from 0.6 to just under 2.0, but the
    // average is about 0.95 rather than 1.3.
    const float size = 0.6f + 1.4f * hashUnit(p.seed, 8) * hashUnit(p.seed, 9);
    // Half sunk into the ground, as boulders lie.
    blob(m, Vec3(0.0f, 0.25f * size, 0.0f), Vec3(1.2f, 0.8f, 1.0f) * size, stone, p.seed, 0.45f, 1,
         true);
    g.layer(L::PropsSolid).append(m, placeMatrix(p.position, p.heading, p.scale));
}

void barrierBlock(CourseGeometry& g, const CoursePlacement& p) {
    // A 3 m block of the road's barrier profile, striped like the barriers along the edges.
    CourseMeshBuilder m;
    const float len = 3.0f;
    const Vec2 profile[4] = {{-0.3f, 0.0f}, {-0.12f, 0.8f}, {0.12f, 0.8f}, {0.3f, 0.0f}};
    std::uint32_t back[4], front[4];
    // Four profile points give three faces: left slope, top and right slope. The underside is left
    // open as it rests on the ground.
    for (int s = 0; s < 3; ++s) {
        const Vec2 a = profile[s], b = profile[s + 1];
        const Vec3 e(b.x - a.x, b.y - a.y, 0.0f);
        // A quarter turn of the edge gives the outward normal only because the profile runs from
        // left to right over the top. The first edge, (0.18, 0.8), yields (-0.8, 0.18) before
        // normalizing, which points left and slightly up.
        const Vec3 out = glm::normalize(Vec3(-e.y, e.x, 0.0f));
        // Across each face u runs 0 to 1 and along the block v, as on the barriers along
        // the road: red and white blocks a metre long.
        const float h = len * 0.5f / 2.0f;
        // With a length of 3 `h` is 0.75, so v runs from -0.75 to 0.75: one texture repeat for
        // every 2 m.
        const std::uint32_t i0 = m.add(Vec3(a.x, a.y, -len * 0.5f), out, Vec2(0.0f, -h));
        const std::uint32_t i1 = m.add(Vec3(b.x, b.y, -len * 0.5f), out, Vec2(1.0f, -h));
        const std::uint32_t i2 = m.add(Vec3(b.x, b.y, len * 0.5f), out, Vec2(1.0f, h));
        const std::uint32_t i3 = m.add(Vec3(a.x, a.y, len * 0.5f), out, Vec2(0.0f, h));
        m.quad(i0, i1, i2, i3, out);
    }
    // The ends use separate points for their own normals, and a single texture coordinate for all
    // of them gives each end one plain colour.
    for (int k = 0; k < 4; ++k) {
        back[k] =
            m.add(Vec3(profile[k].x, profile[k].y, -len * 0.5f), -kWorldForward, Vec2(0.0f, 0.25f));
        front[k] =
            m.add(Vec3(profile[k].x, profile[k].y, len * 0.5f), kWorldForward, Vec2(0.0f, 0.25f));
    }
    m.quad(back[0], back[1], back[2], back[3], -kWorldForward);
    m.quad(front[0], front[1], front[2], front[3], kWorldForward);
    // Its length runs along its heading, so a block laid along the road takes the road's.
    g.layer(L::Barrier).append(m, placeMatrix(p.position, p.heading, p.scale));
}

void board(CourseGeometry& g, const CoursePlacement& p) {
    // The face looks along local +Z; the viewer in front of it sees local -X as their right.
    const bool portrait = p.type == PropType::Arrow && p.direction == SignDirection::Ahead;
    const float w = portrait ? 1.1f : 2.0f, h = portrait ? 2.2f : 1.0f;
    const float bottom = portrait ? 0.9f : 1.05f;
    const float depth = 0.06f;
    CourseMeshBuilder face, posts;
    // The picture is used as it is for Right, mirrored for Left and given a quarter turn for
    // Ahead: the viewer's top edge (y = 1) then reads u = 1, the picture's right end, so an arrow
    // to the right points up.
    auto uvOf = [&](float viewerX, float viewerY) {  // both 0 … 1 as the viewer sees them
        switch (p.direction) {
            case SignDirection::Right:
                return Vec2(viewerX, viewerY);
            case SignDirection::Left:
                return Vec2(1.0f - viewerX, viewerY);
            case SignDirection::Ahead:
                return Vec2(viewerY, 1.0f - viewerX);
        }
        return Vec2(viewerX, viewerY);
    };
    // A closed board: the sign on its face, the white of its border on the back and edges.
    const Vec2 border(0.5f, 0.015f);
    const float x0 = -w * 0.5f, x1 = w * 0.5f, y0 = bottom, y1 = bottom + h;
    const float z0 = -depth * 0.5f, z1 = depth * 0.5f;
    auto quad = [&](Vec3 a, Vec3 b, Vec3 c, Vec3 d, const Vec3& n, bool sign) {
        auto uv = [&](const Vec3& v) {
            // The viewer's x is measured from `x1` because local +X is on their left: a point at
            // `x1` gives 0 and one at `x0` gives 1.
            return sign ? uvOf((x1 - v.x) / w, (v.y - y0) / h) : border;
        };
        // Every side adds its own four points, so the edges stay hard and the front can carry the
        // sign while the others show the border.
        face.quad(face.add(a, n, uv(a)), face.add(b, n, uv(b)), face.add(c, n, uv(c)),
                  face.add(d, n, uv(d)), n);
    };
    quad({x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, kWorldForward, true);
    quad({x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}, -kWorldForward, false);
    quad({x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}, -kWorldRight, false);
    quad({x1, y0, z0}, {x1, y0, z1}, {x1, y1, z1}, {x1, y1, z0}, kWorldRight, false);
    quad({x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}, -kWorldUp, false);
    quad({x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}, kWorldUp, false);
    // Posts behind the board, from below the ground to two thirds of its height.
    const Color steel(0.45f, 0.46f, 0.48f, 1.0f);
    const float top = bottom + h * 0.66f;
    // Half the post's thickness behind the back face, so the post touches the board without
    // cutting into it.
    const float postZ = z0 - 0.04f;
    const std::vector<float> xs =
        portrait ? std::vector<float>{0.0f} : std::vector<float>{-w * 0.35f, w * 0.35f};
    for (float x : xs)
        posts.box(Vec3(x, (top - 0.3f) * 0.5f, postZ), Vec3(0.08f, top + 0.3f, 0.08f),
                  Quat(1, 0, 0, 0), steel);
    const Mat4 at = placeMatrix(p.position, p.heading, p.scale);
    g.layer(p.type == PropType::Chevron ? L::Chevron : L::Arrow).append(face, at);
    g.layer(L::PropsSolid).append(posts, at);
}

}  // namespace

// Entry point for placed props. The geometry is merged into layers, so a prop added here cannot be
// moved or removed on its own afterwards.
void CourseProps::add(CourseGeometry& g, const CoursePlacement& p) {
    switch (p.type) {
        case PropType::Tree:
            tree(g, p);
            break;
        case PropType::Rock:
            rock(g, p);
            break;
        case PropType::Barrier:
            barrierBlock(g, p);
            break;
        case PropType::Chevron:
        case PropType::Arrow:
            board(g, p);
            break;
        case PropType::Cone:
            break;  // a loose body of its own
    }
}

namespace {

// The cone: a square rubber foot and an orange body with a white band.
constexpr float kConeFoot = 0.38f, kConeFootHeight = 0.04f;
// These measures feed the drawn mesh, the hull and the foot size alike, so a change here keeps the
// three in step.
constexpr float kConeBase = 0.16f, kConeTip = 0.04f, kConeHeight = 0.68f;

}  // namespace

const CourseMeshBuilder& CourseProps::coneMesh() {
    // Built on the first call and shared from then on. The origin lies under the middle of the
    // foot, so a cone placed at ground height stands on it.
    static const CourseMeshBuilder mesh = [] {
        CourseMeshBuilder m;
        const Color orange(0.95f, 0.38f, 0.05f, 1.0f);
        const Color white(0.95f, 0.95f, 0.95f, 1.0f);
        m.box(Vec3(0.0f, kConeFootHeight * 0.5f, 0.0f), Vec3(kConeFoot, kConeFootHeight, kConeFoot),
              Quat(1, 0, 0, 0), Color(0.12f, 0.12f, 0.12f, 1.0f));
        // Orange, a white band, orange to the tip: three frustums of one slope, closed only
        // at the tip (the body stands on the foot).
        auto radius = [&](float y) {
            // The radius shrinks evenly with height: 0.16 at the base, about 0.107 at 0.30, about
            // 0.082 at 0.44 and 0.04 at the tip. Neighbouring bands take the same value at their
            // joint, so there is no step.
            return kConeBase + (kConeTip - kConeBase) * (y / kConeHeight);
        };
        const float bands[4] = {0.0f, 0.30f, 0.44f, kConeHeight};
        const Color colours[3] = {orange, white, orange};
        for (int k = 0; k < 3; ++k)
            frustum(m, Vec3(0.0f, kConeFootHeight + bands[k], 0.0f), bands[k + 1] - bands[k],
                    radius(bands[k]), radius(bands[k + 1]), 10, colours[k], k == 2, false);
        return m;
    }();
    return mesh;
}

std::vector<Vec3> CourseProps::coneBodyHull(float margin) {
    // The physics engine wraps a hull in `margin` of its own; the points lie that much inside
    // the drawn body so the wrapped hull is the body drawn.
    const float slant = std::atan((kConeBase - kConeTip) / kConeHeight);
    // The margin is measured square to the sloping side but the points move in horizontally, which
    // takes a little more: the side leans about 10 degrees, so a margin of 0.02 becomes about
    // 0.0203.
    const float in = margin / std::cos(slant);
    std::vector<Vec3> out;
    // Two rings of ten points, at the same angles as the drawn sides. The margin has to stay below
    // 0.34, half the height, or the lower ring would rise past the upper. The minimum of 0.002
    // keeps a ring from shrinking to a point or turning negative: at a margin of 0.05 the upper
    // radius would come out below zero.
    for (const float y : {margin, kConeHeight - margin}) {
        const float r =
            std::max(kConeBase + (kConeTip - kConeBase) * (y / kConeHeight) - in, 0.002f);
        for (int i = 0; i < 10; ++i) {
            const float a = 2.0f * kPi * static_cast<float>(i) / 10.0f;
            out.emplace_back(std::sin(a) * r, kConeFootHeight + y, std::cos(a) * r);
        }
    }
    return out;
}

// Full edge lengths, not half extents, as passed to the box in `coneMesh`.
Vec3 CourseProps::coneFoot() {
    return Vec3(kConeFoot, kConeFootHeight, kConeFoot);
}

void CourseProps::finishArch(CourseGeometry& g, const PathFrame& at, float width, float height) {
    const Quat turn = headingRotation(at.heading);
    const Vec3 right = at.flatRight;
    // The pillars are 0.8 wide, so their inner faces stand 0.5 outside the given width.
    const float postX = width * 0.5f + 0.9f;
    const Color post(0.75f, 0.10f, 0.08f, 1.0f);
    // The banner: a box across the top, its faces checkered in 0.3 m squares, resting on two
    // pillars that reach up to its underside.
    const float half = postX + 0.4f, depth = 0.4f, tall = 1.3f;
    for (float side : {-1.0f, 1.0f}) {
        // The feet follow the road's own right vector, so on a banked road each starts at the
        // height of its side, while the banner uses the flat one and stays level.
        const Vec3 foot = at.centre + at.right * (side * postX);
        // Each pillar starts 0.5 below its foot. With a height of 6 on level road it is 5.2 tall
        // and ends at 4.7, where the banner begins.
        const float rise = height - tall + 0.5f;
        g.layer(L::PropsSolid)
            .box(foot + kWorldUp * (rise * 0.5f - 0.5f), Vec3(0.8f, rise, 0.8f), turn, post);
    }
    CourseMeshBuilder& m = g.layer(L::Banner);
    const Vec3 mid = at.centre + kWorldUp * (height - tall * 0.5f);
    // The climb is taken out of the forward direction so that the banner hangs upright on a slope.
    const Vec3 fwd = glm::normalize(Vec3(at.forward.x, 0.0f, at.forward.z));
    const float tile = 2.4f;
    // Adds one side of the banner: `hu` and `hv` are half sizes along `u` and `v`, and `off` is
    // the distance from the middle to that side. Texture coordinates come from distances, not
    // corners, so the squares keep their size on the narrow sides too.
    auto face = [&](const Vec3& n, const Vec3& u, float hu, const Vec3& v, float hv, float off) {
        std::uint32_t idx[4];
        const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
        for (int k = 0; k < 4; ++k)
            idx[k] = m.add(mid + n * off + u * (hu * su[k]) + v * (hv * sv[k]), n,
                           Vec2((hu * su[k]) / tile, (hv * sv[k]) / tile + 0.5f));
        m.quad(idx[0], idx[1], idx[2], idx[3], n);
    };
    face(fwd, right, half, kWorldUp, tall * 0.5f, depth * 0.5f);
    face(-fwd, right, half, kWorldUp, tall * 0.5f, depth * 0.5f);
    face(kWorldUp, right, half, fwd, depth * 0.5f, tall * 0.5f);
    face(-kWorldUp, right, half, fwd, depth * 0.5f, tall * 0.5f);
    face(right, fwd, depth * 0.5f, kWorldUp, tall * 0.5f, half);
    face(-right, fwd, depth * 0.5f, kWorldUp, tall * 0.5f, half);
}

void CourseProps::gasStation(CourseGeometry& g, const Vec3& floorCentre, float heading,
                             const Vec3& size) {
    const Quat turn = headingRotation(heading);
    CourseMeshBuilder& m = g.layer(L::PropsSolid);
    const Color roof(0.93f, 0.93f, 0.92f, 1.0f);
    const Color band(0.80f, 0.12f, 0.08f, 1.0f);
    const Color steel(0.55f, 0.56f, 0.58f, 1.0f);
    // Stacked without overlaps: posts up to the band, the band under the roof.
    const float top = size.y + 0.2f;
    // The band fills the space from `top` to `top` + 0.4 and the roof the next 0.3. The roof is
    // 0.1 narrower, so their sides do not lie in one plane.
    m.box(floorCentre + kWorldUp * (top + 0.2f), Vec3(size.x + 2.1f, 0.4f, size.z + 2.1f), turn,
          band);
    m.box(floorCentre + kWorldUp * (top + 0.55f), Vec3(size.x + 2.0f, 0.3f, size.z + 2.0f), turn,
          roof);
    // Posts and pumps stand 0.6 outside the given width, which leaves it free to drive through
    // along the station's heading. In length the posts stand 0.6 inside the ends.
    const float px = size.x * 0.5f + 0.6f, pz = size.z * 0.5f - 0.6f;
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f})
            m.box(floorCentre + turn * Vec3(sx * px, top * 0.5f - 0.2f, sz * pz),
                  Vec3(0.3f, top + 0.4f, 0.3f), turn, steel);
    // Each pump is centred between the two posts of its side. Its body runs from 0.2 below the
    // floor to 1.4, and the head sits on top up to 1.7.
    for (float sx : {-1.0f, 1.0f}) {
        const Vec3 pump = floorCentre + turn * Vec3(sx * px, 0.0f, 0.0f);
        m.box(pump + kWorldUp * 0.6f, Vec3(0.6f, 1.6f, 0.9f), turn, band);
        m.box(pump + kWorldUp * 1.55f, Vec3(0.64f, 0.3f, 0.94f), turn, roof);
    }
}

void CourseProps::water(CourseGeometry& g, const Vec3& topCentre, float heading, const Vec2& size) {
    CourseMeshBuilder& m = g.layer(L::Water);
    const Quat turn = headingRotation(heading);
    std::uint32_t idx[4];
    const float sx[4] = {-1, 1, 1, -1}, sz[4] = {-1, -1, 1, 1};
    for (int k = 0; k < 4; ++k) {
        const Vec3 local(sx[k] * size.x * 0.5f, 0.0f, sz[k] * size.y * 0.5f);
        // The texture follows the unturned local position and repeats every 8 units, so it turns
        // with the surface and keeps its scale for any size.
        idx[k] = m.add(topCentre + turn * local, kWorldUp, Vec2(local.x, local.z) / 8.0f);
    }
    m.quad(idx[0], idx[1], idx[2], idx[3], kWorldUp);
}

void CourseProps::pillar(CourseGeometry& g, const Vec3& foot, const Vec3& planePoint,
                         const Vec3& planeNormal, float heading, float thickness) {
    // Square, upright, its top cut by the plane of what it carries so the two meet face to
    // face on a sloped or banked deck.
    if (std::fabs(planeNormal.y) < 0.2f) return;
    CourseMeshBuilder& m = g.ground(GroundKind::Concrete);
    const float tile = CourseGeometry::tile(GroundKind::Concrete);
    const Quat turn = headingRotation(heading);
    const Vec3 ax = turn * kWorldRight * (thickness * 0.5f);
    const Vec3 az = turn * kWorldForward * (thickness * 0.5f);
    // The corners go round the square in order; the side faces below rely on this to pair each
    // corner with the next.
    const Vec3 corners[4] = {-ax - az, ax - az, ax + az, -ax + az};
    Vec3 lo[4], hi[4];
    for (int k = 0; k < 4; ++k) {
        lo[k] = foot + corners[k];
        const Vec3 d = lo[k] - planePoint;
        // The top is the plane solved for y straight above the corner, which is why a nearly
        // vertical plane was turned away first. With the normal (0, 0.8, 0.6) and a corner 2 ahead
        // of the plane point, y lies 0.6 * 2 / 0.8 = 1.5 below that point.
        hi[k] = Vec3(lo[k].x,
                     planePoint.y - (planeNormal.x * d.x + planeNormal.z * d.z) / planeNormal.y,
                     lo[k].z);
        // One corner that is too low drops the whole pillar. All four are checked before the first
        // point is added, so a dropped pillar leaves nothing in the mesh.
        if (hi[k].y <= lo[k].y + 0.05f) return;  // nothing to hold up
    }
    for (int k = 0; k < 4; ++k) {
        const int n = (k + 1) % 4;
        // Two neighbouring corners add up to a vector straight out of the side between them, as
        // the components along the side cancel.
        const Vec3 out = glm::normalize(corners[k] + corners[n]);
        // v comes from the world height, so the texture lines up between pillars of different
        // length.
        const std::uint32_t a = m.add(lo[k], out, Vec2(0.0f, lo[k].y / tile));
        const std::uint32_t b = m.add(lo[n], out, Vec2(thickness / tile, lo[n].y / tile));
        const std::uint32_t c = m.add(hi[n], out, Vec2(thickness / tile, hi[n].y / tile));
        const std::uint32_t d = m.add(hi[k], out, Vec2(0.0f, hi[k].y / tile));
        m.quad(a, b, c, d, out);
    }
    std::uint32_t top[4], bottom[4];
    for (int k = 0; k < 4; ++k) {
        top[k] = m.add(hi[k], planeNormal, Vec2(hi[k].x, hi[k].z) / tile);
        bottom[k] = m.add(lo[k], -kWorldUp, Vec2(lo[k].x, lo[k].z) / tile);
    }
    m.quad(top[0], top[1], top[2], top[3], planeNormal);
    m.quad(bottom[0], bottom[1], bottom[2], bottom[3], -kWorldUp);
}

// Draws random spots along the path and keeps those that pass every test, so `count` is an upper
// limit and not a promise. The same record, path, terrain and footprints give the same result.
std::vector<CoursePlacement> CourseProps::scatter(const CourseScatterRecord& r, PropType type,
                                                  const CoursePath& path,
                                                  const CourseTerrain& terrain,
                                                  const std::vector<CourseFootprint>& keepOut) {
    std::vector<CoursePlacement> out;
    if (r.count <= 0 || !terrain.enabled() || path.length() <= 0.0f) return out;
    // The type is mixed in so that trees and rocks with the same seed do not land on the same
    // spots.
    std::uint32_t state = static_cast<std::uint32_t>(r.seed) * 2654435761u + 12345u +
                          static_cast<std::uint32_t>(type) * 7919u;
    // Each call advances the shared state, so adding, removing or reordering a draw below moves
    // everything placed after it.
    auto next = [&] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    };
    // Six tries per wanted prop end the loop even where nearly every spot is refused: a count of
    // 50 stops after 300.
    const int tries = r.count * 6;
    for (int t = 0; t < tries && static_cast<int>(out.size()) < r.count; ++t) {
        const float s = next() * path.length();
        const PathFrame f = path.frameAt(s);
        const float side = next() < 0.5f ? -1.0f : 1.0f;
        // Denser near the road, where it shows speed, thinning out towards the far edge.
        const float u = next();
        // Squaring `u` pulls the spots inwards: between 10 and 90, a draw of 0.5 gives 30 instead
        // of 50, so half of them fall in the nearest quarter.
        const float d = r.nearest + (r.furthest - r.nearest) * u * u;
        const Vec3 flat = f.centre + f.flatRight * (side * d);
        const float x = flat.x + (next() - 0.5f) * 8.0f, z = flat.z + (next() - 0.5f) * 8.0f;
        if (!terrain.covers(x, z)) continue;
        // The spot was measured from one point of the path and then shifted by up to 4 each way,
        // and another stretch may pass close by. The distance is therefore tested again against
        // the nearest road, this time beyond its half width.
        const auto road = terrain.nearestRoad(x, z, r.nearest + 40.0f);
        if (road.found && road.distance < road.halfWidth + r.nearest) continue;
        bool blocked = false;
        for (const CourseFootprint& k : keepOut) {
            const float a = k.heading * kDeg2Rad;
            const float dx = x - k.centre.x, dz = z - k.centre.z;
            // Turns the offset into the footprint's own axes. At a heading of 90 degrees a point
            // 10 away along +X gets `along` = 10 and `across` = 0. The 4 added to each half size
            // keeps props clear of the edges.
            const float across = dx * std::cos(a) - dz * std::sin(a);
            const float along = dx * std::sin(a) + dz * std::cos(a);
            if (std::fabs(across) < k.half.x + 4.0f && std::fabs(along) < k.half.y + 4.0f)
                blocked = true;
        }
        if (blocked) continue;
        CoursePlacement p;
        p.type = type;
        p.position = Vec3(x, terrain.height(x, z), z);
        p.heading = next() * 360.0f;
        p.scale = 0.8f + 0.5f * next();
        // The generator's current state becomes the prop's seed, so neighbours differ in shape and
        // colour without a further draw.
        p.seed = state;
        out.push_back(p);
    }
    return out;
}

}  // namespace sky
