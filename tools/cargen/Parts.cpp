/*
 * Models the car's separate parts from code: wheel, interior, steering wheel, gauges, needle and
 * door handle. Each builder starts an empty mesh, makes simple shapes and appends them at fixed
 * poses, and append merges the shapes by material id, so a part ends up with one sub-mesh for each
 * material it uses. Solids with uneven corners and one-sided rectangles come from the local
 * helpers. The builders keep no state between calls and can run in any order.
 */
#include "Parts.h"

#include <cmath>

#include "CarMaterials.h"

namespace cargen {
namespace {

constexpr float kPi = 3.14159265358979f;

/// A flat-shaded solid from its eight corners: 0-3 one end (a loop), 4-7 the other.
MeshBuilder hexahedron(const vec3 (&c)[8], int material) {
    MeshBuilder m("hexahedron");
    const int p = m.part(material);
    vec3 centre(0.0f);
    // The mean of the corners lies inside a convex solid, so the direction from it to a face's
    // middle points out of that face.
    for (const vec3& v : c) centre += v / 8.0f;
    // The two ends, then the four sides. Corner i + 4 must lie opposite corner i, or the sides
    // would cross over.
    const int faces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4},
                             {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    for (const auto& f : faces) {
        vec3 fc(0.0f);
        for (int i : f) fc += c[i] / 4.0f;
        const vec3 out = fc - centre;
        std::uint32_t v[4];
        for (int i = 0; i < 4; ++i) v[i] = m.add(c[f[i]]);
        m.triFacing(p, v[0], v[1], v[2], out);
        m.triFacing(p, v[0], v[2], v[3], out);
    }
    // Replaces the default normals from add with each triangle's own, turning 24 vertices into 36.
    m.flatten();
    return m;
}

/// A one-sided rectangle centred at `c`, spanned by `right` and `up` (half sizes), facing
/// `facing`; uv 0..1 with u along right.
MeshBuilder panel(const vec3& c, const vec3& right, const vec3& up, const vec3& facing,
                  int material) {
    // facing alone decides which side is visible and how it is lit. right and up place the
    // corners, and reversing one only mirrors the uv.
    MeshBuilder m("panel");
    const int p = m.part(material);
    const vec3 n = glm::normalize(facing);
    const auto a = m.add(c - right - up, n, {0, 0}), b = m.add(c - right + up, n, {0, 1}),
               cc = m.add(c + right + up, n, {1, 1}), d = m.add(c + right - up, n, {1, 0});
    m.triFacing(p, a, b, cc, n);
    m.triFacing(p, a, cc, d, n);
    return m;
}

// Lets a Cylinder, which is built along Z, lie along the wheel's axle: its z0 and z1 become
// positions on X.
glm::mat4 alongX() {
    return Pose(vec3(0.0f), Euler(0, 90, 0));  // turns the Z axis onto X
}

}  // namespace

// Joins all sub-meshes into one under the new material. The vertices are copied in order, so the
// indices carry over without an offset.
MeshBuilder WithMaterial(const MeshBuilder& m, int material) {
    MeshBuilder out(m.name);
    out.vertices = m.vertices;
    const int p = out.part(material);
    for (const auto& t : m.parts)
        out.parts[static_cast<std::size_t>(p)].insert(out.parts[static_cast<std::size_t>(p)].end(),
                                                      t.begin(), t.end());
    return out;
}

// The wheel is centred on the origin with its axle along X and its outer face towards +X. Widths
// scale with h, while depths below the tread are fixed, so another radius keeps the same sidewall
// height.
MeshBuilder BuildWheel(float radius, float width) {
    MeshBuilder wheel("Wheel");
    // The tyre: its cross-section from the inner bead round the tread to the outer bead,
    // turned about the axle through blocks and grooves so the wheel's spin shows.
    struct Row {
        float x, r;
        int kind;  // 0 sidewall, 1 shoulder, 2 tread block, 3 tread rib, 4 groove floor
    };
    const float h = width * 0.5f, R = radius;
    // Runs from -X to +X, and that order matters: the outward direction below is taken from the
    // step between one row and the next. The two halves mirror each other.
    const Row rows[] = {
        {-h * 0.94f, R - 0.122f, 0}, {-h, R - 0.095f, 0},         {-h * 1.03f, R - 0.06f, 0},
        {-h, R - 0.032f, 0},         {-h * 0.92f, R - 0.013f, 1}, {-h * 0.8f, R - 0.003f, 1},
        {-h * 0.74f, R, 2},          {-h * 0.4f, R, 2},           {-h * 0.36f, R - 0.009f, 4},
        {-h * 0.26f, R - 0.009f, 4}, {-h * 0.22f, R, 3},          {h * 0.22f, R, 3},
        {h * 0.26f, R - 0.009f, 4},  {h * 0.36f, R - 0.009f, 4},  {h * 0.4f, R, 2},
        {h * 0.74f, R, 2},           {h * 0.8f, R - 0.003f, 1},   {h * 0.92f, R - 0.013f, 1},
        {h, R - 0.032f, 0},          {h * 1.03f, R - 0.06f, 0},   {h, R - 0.095f, 0},
        {h * 0.94f, R - 0.122f, 0}};
    const int nRows = static_cast<int>(std::size(rows));
    constexpr int kBlocks = 36;
    struct Sample {
        float angle;
        // True where the sample runs along the floor of a cross groove.
        bool groove;
    };
    std::vector<Sample> around;
    for (int b = 0; b < kBlocks; ++b) {
        // 36 blocks give a pitch of 10 degrees: the block fills the first 7.2 and the groove the
        // remaining 2.8.
        const float a0 = 2.0f * kPi * static_cast<float>(b) / kBlocks, pitch = 2.0f * kPi / kBlocks;
        around.push_back({a0, false});
        around.push_back({a0 + pitch * 0.36f, false});
        around.push_back({a0 + pitch * 0.72f, false});
        // The same angle as the sample before, now at groove depth, which makes the block's end a
        // sharp step. The last groove sample meets the next block's first one in the same way.
        around.push_back({a0 + pitch * 0.72f, true});
        around.push_back({a0 + pitch, true});
    }
    const int nAround = static_cast<int>(around.size());
    {
        const int p = wheel.part(kTyre);
        const int base = static_cast<int>(wheel.vertices.size());
        for (const Sample& s : around)
            for (const Row& row : rows) {
                float r = row.r;
                // The same depth as the groove floor rows, so cross grooves run level into the
                // grooves round the tyre. Shoulders sink less, and the middle rib, kind 3, does
                // not sink at all and runs unbroken.
                if (s.groove && row.kind == 2) r -= 0.009f;
                if (s.groove && row.kind == 1) r -= 0.005f;
                wheel.add(vec3(row.x, r * std::cos(s.angle), r * std::sin(s.angle)), vec3(0, 1, 0),
                          vec2(row.x, s.angle));
            }
        for (int a = 0; a < nAround; ++a)
            for (int i = 0; i + 1 < nRows; ++i) {
                const auto at = [&](int aa, int ii) {
                    // The remainder joins the last sample to the first, closing the ring without a
                    // second set of vertices.
                    return static_cast<std::uint32_t>(base + (aa % nAround) * nRows + ii);
                };
                // The angle midway between the two samples. After the last sample 2 pi stands in
                // for the first one's 0; using 0 would give a mean of pi, on the opposite side of
                // the wheel.
                const float am =
                    (around[static_cast<std::size_t>(a)].angle +
                     (a + 1 < nAround ? around[static_cast<std::size_t>(a + 1)].angle : 2 * kPi)) *
                    0.5f;
                // The step from one row to the next. Across the flat tread it is (dx, 0) with dx
                // positive, so the direction below points straight away from the axle.
                const vec2 d(rows[i + 1].x - rows[i].x, rows[i + 1].r - rows[i].r);
                // Out of the tyre: the profile's left-hand normal, turned about the axle.
                const vec3 out(-d.y, d.x * std::cos(am), d.x * std::sin(am));
                const vec3 pa = wheel.vertices[at(a, i)].p, pc = wheel.vertices[at(a + 1, i + 1)].p;
                if (glm::length(pa - pc) < 1e-6f) continue;
                wheel.triFacing(p, at(a, i), at(a + 1, i), at(a + 1, i + 1), out + vec3(1e-5f));
                wheel.triFacing(p, at(a, i), at(a + 1, i + 1), at(a, i + 1), out + vec3(1e-5f));
            }
        // Done while the tyre is alone in the mesh. Later it would also replace the radial normals
        // of the hub and other cylinders and turn their round walls into facets.
        wheel.smoothNormals();
    }
    // The rim: a lip round the outside, the barrel inside the tyre.
    const float rimR = R - 0.12f;
    // The profile doubles back: the lip faces away from the axle, its edge faces +X, and the last
    // two stretches run towards -X and so face the axle. That makes the barrel visible between the
    // spokes.
    wheel.append(Lathe({{h * 0.86f, rimR + 0.012f},
                        {h * 0.93f, rimR + 0.004f},
                        {h * 0.93f, rimR - 0.008f},
                        {h * 0.86f, rimR - 0.014f},
                        {-h * 0.9f, rimR - 0.014f}},
                       48, kRim));
    // Five spokes, dished: higher at the hub than at the rim.
    for (int k = 0; k < 5; ++k) {
        // Spokes stand 72 degrees apart, starting at 0.3 radians; the nuts below use the same
        // start.
        const float a = 2.0f * kPi * static_cast<float>(k) / 5.0f + 0.3f;
        const vec3 dir(0, std::cos(a), std::sin(a)), side(0, -std::sin(a), std::cos(a));
        // Both ends are buried: 0.055 lies inside the hub's radius of 0.068, and r1 goes 0.002
        // past the barrel's surface at rimR - 0.014.
        const float r0 = 0.055f, r1 = rimR - 0.012f;
        const float x0 = h * 0.8f, x1 = h * 0.64f;
        // Half widths, applied to either side, so a spoke narrows from 0.056 at the hub to 0.034
        // at the rim.
        const float w0 = 0.028f, w1 = 0.017f;
        // Both loops go round in the same order, as hexahedron requires.
        const vec3 c[8] = {dir * r0 - side * w0 + vec3(x0, 0, 0),
                           dir * r0 + side * w0 + vec3(x0, 0, 0),
                           dir * r0 + side * w0 + vec3(x0 - 0.03f, 0, 0),
                           dir * r0 - side * w0 + vec3(x0 - 0.03f, 0, 0),
                           dir * r1 - side * w1 + vec3(x1, 0, 0),
                           dir * r1 + side * w1 + vec3(x1, 0, 0),
                           dir * r1 + side * w1 + vec3(x1 - 0.025f, 0, 0),
                           dir * r1 - side * w1 + vec3(x1 - 0.025f, 0, 0)};
        wheel.append(hexahedron(c, kRim));
    }
    // Hub, its cap and the wheel nuts.
    wheel.append(Cylinder(0.068f, h * 0.45f, h * 0.84f, 24, kRim), alongX());
    // Cap and nuts in the rim's own metal, and the backing in the tyre's black: each wheel
    // draws with three materials.
    wheel.append(Cylinder(0.032f, h * 0.84f, h * 0.88f, 20, kRim), alongX());
    for (int k = 0; k < 5; ++k) {
        // The extra pi / 5 is 36 degrees, half the spacing of the spokes, which puts each nut
        // between two of them.
        const float a = 2.0f * kPi * static_cast<float>(k) / 5.0f + 0.3f + kPi / 5.0f;
        // Turned onto X first and then moved out to its place on the circle. At 0.048 the nuts
        // clear the cap of radius 0.032 and stay within the hub, standing 0.06 h proud of its
        // face.
        wheel.append(Cylinder(0.009f, h * 0.84f, h * 0.9f, 8, kRim),
                     Pose(vec3(0, 0.048f * std::cos(a), 0.048f * std::sin(a))) * alongX());
    }
    // Behind the spokes: the brake disc and a dark backing, so no daylight shows through.
    wheel.append(Cylinder(rimR - 0.045f, -h * 0.1f, h * 0.2f, 36, kBrakeDisc), alongX());
    // Slightly wider than the barrel's inner surface, rimR - 0.014, so no gap is left round its
    // edge.
    wheel.append(Cylinder(rimR - 0.01f, -h * 0.5f, -h * 0.4f, 36, kTyre), alongX());
    return wheel;
}

MeshBuilder BuildInterior(const BodyShape& body) {
    (void)body;
    MeshBuilder m("Interior");
    // With these, a panel call reads as a half size times an axis, followed by the direction it
    // faces.
    const vec3 X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    // The tub, facing in.
    m.append(panel(vec3(0, 0.3f, -0.54f), X * 0.78f, Z * 1.32f, Y, kFabric));
    for (float s : {1.0f, -1.0f}) {
        // s picks the side, and -X * s turns the wall towards the middle of the car. The wall
        // spans y from 0.3, the floor, to 0.93, where the ledge below meets its top edge.
        m.append(panel(vec3(s * 0.8f, 0.615f, -0.55f), Z * 1.31f, Y * 0.315f, -X * s, kFabric));
        m.append(panel(vec3(s * 0.76f, 0.93f, -0.55f), Z * 1.31f, X * 0.04f, Y, kDash));
    }
    // The back wall, the shelf behind the bench, the roof lining facing down, and the front wall
    // facing back.
    m.append(panel(vec3(0, 0.64f, -1.86f), X * 0.78f, Y * 0.34f, Z, kFabric));
    m.append(panel(vec3(0, 0.975f, -1.63f), X * 0.74f, Z * 0.23f, Y, kFabric));
    m.append(panel(vec3(0, 1.37f, -0.62f), X * 0.62f, Z * 0.58f, -Y, kFabric));
    m.append(panel(vec3(0, 0.52f, 0.76f), X * 0.78f, Y * 0.22f, -Z, kDash));
    // Dashboard, binnacle over the instruments, console.
    m.append(Box(vec3(1.5f, 0.14f, 0.34f), kDash), Pose(vec3(0, 0.83f, 0.58f)));
    // Centred on x = -0.37 like the left front seat. Its underside, 0.935 - 0.035 = 0.9, rests on
    // the top of the dashboard.
    m.append(Box(vec3(0.36f, 0.07f, 0.16f), kDash), Pose(vec3(-0.37f, 0.935f, 0.46f)));
    // 0.4 high about y = 0.5, so it stands on the floor at 0.3.
    m.append(Box(vec3(0.22f, 0.4f, 0.8f), kDash), Pose(vec3(0, 0.5f, 0.2f)));
    // Seats: two buckets in front, a bench behind.
    for (float x : {-0.37f, 0.37f}) {
        m.append(Box(vec3(0.5f, 0.12f, 0.52f), kFabric), Pose(vec3(x, 0.47f, -0.42f)));
        // A negative angle about X leans the top towards -Z, the back of the car. The headrest
        // takes the same 14 degrees to stay in line with the backrest.
        m.append(Box(vec3(0.5f, 0.62f, 0.12f), kFabric),
                 Pose(vec3(x, 0.82f, -0.72f), Euler(-14, 0, 0)));
        m.append(Box(vec3(0.26f, 0.17f, 0.09f), kFabric),
                 Pose(vec3(x, 1.21f, -0.81f), Euler(-14, 0, 0)));
    }
    m.append(Box(vec3(1.3f, 0.14f, 0.48f), kFabric), Pose(vec3(0, 0.47f, -1.18f)));
    m.append(Box(vec3(1.3f, 0.56f, 0.12f), kFabric),
             Pose(vec3(0, 0.78f, -1.46f), Euler(-12, 0, 0)));
    return m;
}

// Built about the origin in the XY plane, so turning it about Z steers it. Its face looks towards
// -Z and the column leads away along +Z.
MeshBuilder BuildSteeringWheel() {
    MeshBuilder m("SteeringWheel");
    m.append(Torus(0.185f, 0.016f, 48, 10, kLeather));
    // Spokes to the right, to the left and straight down.
    for (float deg : {0.0f, 180.0f, 270.0f}) {
        const float a = deg * kPi / 180.0f;
        // 0.13 long about a radius of 0.115, so each reaches from 0.05 to 0.18. Both ends are
        // hidden, in the hub of radius 0.055 and in the ring, whose inner edge is at 0.169.
        m.append(Box(vec3(0.13f, 0.04f, 0.014f), kDash),
                 Pose(vec3(std::cos(a), std::sin(a), 0) * 0.115f, Euler(0, 0, deg)));
    }
    m.append(Cylinder(0.055f, -0.035f, 0.015f, 24, kDash));
    // The hub's front is at -0.035, so this disc stands 0.002 proud of it.
    m.append(Cylinder(0.018f, -0.037f, -0.034f, 16, kChrome));
    m.append(Cylinder(0.03f, 0.015f, 0.3f, 12, kDash));
    return m;
}

// Dials 0 and 1 sit side by side at the same height, and any other number gives the small one
// between and below them. Placing things on a dial through this function keeps them in line with
// the faces.
vec3 DialCentre(int dial) {
    switch (dial) {
        case 0:
            return {-0.075f, 0.005f, 0.0f};
        case 1:
            return {0.075f, 0.005f, 0.0f};
        default:
            return {0.0f, -0.03f, 0.0f};
    }
}

MeshBuilder BuildGaugeFaces() {
    MeshBuilder m("Gauges");
    const vec3 X(1, 0, 0), Y(0, 1, 0), back(0, 0, -1);
    // Indexed by dial number, so the order must match DialCentre.
    const float radius[3] = {0.055f, 0.055f, 0.02f};
    for (int d = 0; d < 3; ++d) {
        const vec3 c = DialCentre(d);
        m.append(panel(c, X * radius[d], Y * radius[d], back, kGaugeFace));
        // The ring covers radii from 0.001 inside the dial's radius to 0.005 outside, hiding where
        // the face's edge touches it.
        m.append(Torus(radius[d] + 0.002f, 0.003f, 32, 6, kChrome), Pose(c + vec3(0, 0, -0.001f)));
    }
    // Its front is at z = 0.006 - 0.005 = 0.001, just behind the faces at 0, so the two surfaces
    // do not fight over the same depth.
    m.append(Box(vec3(0.32f, 0.14f, 0.01f), kDash), Pose(vec3(0, -0.005f, 0.006f)));
    return m;
}

// The pivot is the origin and the needle points along +Y, so a rotation about Z sweeps it. A short
// tail extends 0.008 behind the pivot: a length of 0.05 runs from y = -0.008 to 0.042.
MeshBuilder BuildNeedle(float length) {
    MeshBuilder m("Needle");
    m.append(Box(vec3(0.0045f, length, 0.002f), kNeedle),
             Pose(vec3(0, length * 0.5f - 0.008f, -0.003f)));
    // Reaches to z = -0.006, past the needle's front at -0.004, so it covers the pivot.
    m.append(Cylinder(0.006f, -0.006f, -0.002f, 12, kDash));
    return m;
}

MeshBuilder BuildDoorHandle() {
    MeshBuilder m("DoorHandle");
    // The long side lies along Z, the length of the car, and the box is centred on its origin.
    m.append(Box(vec3(0.024f, 0.026f, 0.115f), kChrome));
    return m;
}

}  // namespace cargen
