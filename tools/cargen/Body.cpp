#include "Body.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "CarMaterials.h"

namespace cargen {
namespace {

/// Rounds a profile off towards an end: from `v0` at z0 to `vEnd` at zEnd along a quarter
/// superellipse of exponent p, so the surface meets the end square on.
float endRound(float z, float z0, float zEnd, float v0, float vEnd, float p) {
    const float t = std::clamp((z - z0) / (zEnd - z0), 0.0f, 1.0f);
    return vEnd + (v0 - vEnd) * std::pow(std::max(1.0f - std::pow(t, p), 0.0f), 1.0f / p);
}

bool inZone(float z, float z0, float zEnd) {
    return z0 < zEnd ? z > z0 : z < z0;
}

float smoothstep(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

}  // namespace

Curve::Curve(std::initializer_list<vec2> keys) : k_(keys) {
    // Fritsch-Carlson slopes: a monotone piece between monotone keys.
    const std::size_t n = k_.size();
    std::vector<float> d(n > 1 ? n - 1 : 0);
    for (std::size_t i = 0; i + 1 < n; ++i)
        d[i] = (k_[i + 1].y - k_[i].y) / (k_[i + 1].x - k_[i].x);
    m_.assign(n, 0.0f);
    for (std::size_t i = 1; i + 1 < n; ++i)
        m_[i] = d[i - 1] * d[i] <= 0 ? 0.0f : (d[i - 1] + d[i]) * 0.5f;
    if (n > 1) m_[0] = d[0], m_[n - 1] = d[n - 2];
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (d[i] == 0.0f) {
            m_[i] = m_[i + 1] = 0.0f;
            continue;
        }
        const float a = m_[i] / d[i], b = m_[i + 1] / d[i];
        const float s = a * a + b * b;
        if (s > 9.0f) {
            const float t = 3.0f / std::sqrt(s);
            m_[i] = t * a * d[i];
            m_[i + 1] = t * b * d[i];
        }
    }
}

float Curve::operator()(float x) const {
    if (x <= k_.front().x) return k_.front().y;
    if (x >= k_.back().x) return k_.back().y;
    std::size_t i = 0;
    while (x > k_[i + 1].x) ++i;
    const float h = k_[i + 1].x - k_[i].x;
    const float t = (x - k_[i].x) / h;
    const float t2 = t * t, t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * k_[i].y + (t3 - 2 * t2 + t) * h * m_[i] +
           (-2 * t3 + 3 * t2) * k_[i + 1].y + (t3 - t2) * h * m_[i + 1];
}

BodyShape::BodyShape(const CarSize& size)
    : s_(size),
      // Tail gate top, the beltline rising gently to the back, the cowl, the hood sloping
      // to the nose.
      shoulder_({{-2.02f, 1.0f},
                 {-1.9f, 0.995f},
                 {-1.5f, 0.975f},
                 {-0.6f, 0.955f},
                 {0.3f, 0.94f},
                 {0.8f, 0.925f},
                 {1.2f, 0.865f},
                 {1.6f, 0.8f},
                 {1.98f, 0.76f}}),
      // The glasshouse: hatch glass, roof, windscreen.
      roof_({{-1.96f, 0.99f},
             {-1.86f, 1.07f},
             {-1.7f, 1.2f},
             {-1.5f, 1.325f},
             {-1.25f, 1.39f},
             {-0.6f, 1.425f},
             {-0.05f, 1.41f},
             {0.15f, 1.34f},
             {0.45f, 1.155f},
             {0.8f, 0.925f}}),
      glassTop_({{-1.95f, 0.73f},
                 {-1.5f, 0.665f},
                 {-0.6f, 0.655f},
                 {0.0f, 0.66f},
                 {0.45f, 0.7f},
                 {0.8f, 0.8f}}) {}

float BodyShape::planWidth(float z) const {
    if (inZone(z, 1.8f, s_.frontZ)) return endRound(z, 1.8f, s_.frontZ, s_.halfWidth, 0.62f, 2.2f);
    if (inZone(z, -1.86f, s_.rearZ))
        return endRound(z, -1.86f, s_.rearZ, s_.halfWidth, 0.68f, 2.4f);
    return s_.halfWidth;
}

float BodyShape::bottom(float z) const {
    if (inZone(z, 1.82f, s_.frontZ)) return endRound(z, 1.82f, s_.frontZ, 0.2f, 0.34f, 2.0f);
    if (inZone(z, -1.88f, s_.rearZ)) return endRound(z, -1.88f, s_.rearZ, 0.2f, 0.36f, 2.0f);
    return 0.2f;
}

float BodyShape::shoulder(float z) const {
    if (inZone(z, 1.98f, s_.frontZ))
        return endRound(z, 1.98f, s_.frontZ, shoulder_(1.98f), 0.7f, 2.0f);
    if (inZone(z, -2.02f, s_.rearZ))
        return endRound(z, -2.02f, s_.rearZ, shoulder_(-2.02f), 0.95f, 2.0f);
    return shoulder_(z);
}

float BodyShape::roof(float z) const {
    const float hs = shoulder(z);
    if (z < -1.96f || z > 0.8f) return hs;
    return std::max(roof_(z), hs);
}

float BodyShape::arch(float z) const {
    for (float zw : {s_.wheelBase * 0.5f, -s_.wheelBase * 0.5f}) {
        const float dz = std::abs(z - zw);
        if (dz <= s_.archRadius)
            return s_.wheelY + std::sqrt(s_.archRadius * s_.archRadius - dz * dz);
    }
    return bottom(z);
}

float BodyShape::sideX(float z, float y) const {
    const float w = planWidth(z);
    // The flank bulges a little at mid height and flares over the wheels.
    float x = w - 0.32f * (y - 0.56f) * (y - 0.56f);
    for (float zw : {s_.wheelBase * 0.5f, -s_.wheelBase * 0.5f}) {
        const float g = (z - zw) / 0.45f;
        x += 0.016f * std::exp(-g * g) * smoothstep(0.93f, 0.78f, y) * (w / s_.halfWidth);
    }
    return x;
}

float BodyShape::glassBaseX(float z) const {
    return sideX(z, shoulder(z)) - 0.05f;
}

float BodyShape::glassTopX(float z) const {
    return std::min(glassTop_(z), glassBaseX(z));
}

std::vector<vec2> BodyShape::ring(float z) const {
    const float b = bottom(z), a = std::max(arch(z), b), hs = shoulder(z), hr = roof(z);
    const float gb = glassBaseX(z), gt = glassTopX(z);
    const float crown = hr - hs > 0.05f ? 0.035f : 0.025f;
    const float xw = s_.wellInnerX;
    auto sx = [&](float y) { return sideX(z, y); };
    std::vector<vec2> r;
    r.reserve(kRingPoints);
    // Underbody, wheel well wall and roof.
    r.insert(r.end(), {{0.0f, b}, {0.25f, b}, {xw, b}, {xw, a}, {sx(a) - 0.05f, a}});
    // The side skin: the sill's corner, the flank, the shoulder's roll.
    const float y0 = a + 0.04f, yTop = std::max(hs - 0.05f, y0 + 0.005f);
    r.push_back({sx(a + 0.015f) - 0.015f, a + 0.012f});
    r.push_back({sx(y0), y0});
    for (int j = 1; j <= 5; ++j) {
        const float y = y0 + (yTop - y0) * static_cast<float>(j) / 6.0f;
        r.push_back({sx(y), y});
    }
    r.push_back({sx(yTop), yTop});
    r.push_back({sx(hs - 0.015f) - 0.012f, hs - 0.012f});
    r.push_back({sx(hs) - 0.03f, hs});
    // The glass: seal, pane, seal.
    for (float t : {0.0f, 0.05f, 0.5f, 0.95f, 1.0f})
        r.push_back({gb + (gt - gb) * t, hs + 0.003f + (hr - hs - 0.003f) * t});
    // Roof (or hood) to the middle.
    r.insert(r.end(), {{gt - 0.03f, hr + 0.012f},
                       {gt - 0.09f, hr + crown * 0.35f},
                       {gt * 0.6f, hr + crown * 0.75f},
                       {gt * 0.3f, hr + crown * 0.95f},
                       {0.0f, hr + crown}});
    return r;
}

vec3 BodyShape::sidePoint(float z, float y, bool left) const {
    const float x = sideX(z, y);
    return {left ? -x : x, y, z};
}

vec3 BodyShape::endPoint(bool front, float s, float y) const {
    const float sign = s < 0 ? -1.0f : 1.0f;
    s = std::abs(s);
    const float zEnd = front ? s_.frontZ : s_.rearZ;
    const float inward = front ? -1.0f : 1.0f;
    const float xc = sideX(zEnd, y);
    if (s <= xc) return {sign * s, y, zEnd};
    float walked = xc;
    vec2 prev(xc, zEnd);
    for (float d = 0.002f; d < 1.5f; d += 0.002f) {
        const float z = zEnd + inward * d;
        const vec2 cur(sideX(z, y), z);
        const float step = glm::length(cur - prev);
        if (walked + step >= s) {
            const vec2 p = prev + (cur - prev) * ((s - walked) / step);
            return {sign * p.x, y, p.y};
        }
        walked += step;
        prev = cur;
    }
    return {sign * prev.x, y, prev.y};
}

vec3 BodyShape::endNormal(bool front, float s, float y) const {
    const float e = 0.003f;
    const vec3 ds = endPoint(front, s + e, y) - endPoint(front, s - e, y);
    const vec3 dy = endPoint(front, s, y + e) - endPoint(front, s, y - e);
    vec3 n = glm::normalize(glm::cross(ds, dy));
    const vec3 hint(s < 0 ? -1.0f : 1.0f, 0.0f, front ? 1.0f : -1.0f);
    if (glm::dot(n, hint) < 0) n = -n;
    return n;
}

// ---- The shell -----------------------------------------------------------------------

namespace {

std::vector<float> stations(const BodyShape& body) {
    const CarSize& s = body.size();
    std::vector<float> z;
    for (float v = s.rearZ; v < s.frontZ; v += 0.05f) z.push_back(v);
    // Dense towards the ends, where the corners turn.
    for (int k = 0; k <= 16; ++k) {
        const float t = std::sin(1.5707963f * static_cast<float>(k) / 16.0f);
        z.push_back(1.76f + (s.frontZ - 1.76f) * t);
        z.push_back(-1.82f + (s.rearZ + 1.82f) * t);
    }
    // Wheel arches: round tops, square ends.
    for (float zw : {s.wheelBase * 0.5f, -s.wheelBase * 0.5f}) {
        for (int k = -12; k <= 12; ++k)
            z.push_back(zw + s.archRadius * static_cast<float>(k) / 12.0f);
        for (float d : {s.archRadius + 0.004f, -s.archRadius - 0.004f}) z.push_back(zw + d);
    }
    // Where the windows, pillars and shut lines start and end.
    for (float f : {0.8f, 0.76f, 0.74f, 0.7f, 0.708f, 0.04f, -0.5f, -0.572f, -0.58f, -1.3f, -1.48f,
                    -1.9f, -1.96f})
        z.push_back(f);
    z.push_back(s.rearZ);
    z.push_back(s.frontZ);
    std::sort(z.begin(), z.end());
    std::vector<float> out;
    for (float v : z) {
        if (v < s.rearZ - 1e-6f || v > s.frontZ + 1e-6f) continue;
        if (!out.empty() && v - out.back() < 0.0025f) continue;
        out.push_back(v);
    }
    out.back() = s.frontZ;
    return out;
}

bool within(float z, float lo, float hi) {
    return z >= lo && z <= hi;
}

/// The material of the quad between ring points q and q + 1 (right half numbering).
int quadMaterial(const BodyShape& body, int q, float z, float y) {
    const float gh = body.roof(z) - body.shoulder(z);
    if (q <= 1) return kUnderbody;
    if (q <= 3) return kPlastic;
    if (q <= 14) {
        const bool shut = within(z, 0.7f, 0.708f) || within(z, -0.58f, -0.572f);
        if (shut && q >= 6) return kTrim;
        // Black plastic along the sills between the wheels and under the bumpers: by ring
        // row, so the edge runs level along the car.
        const float wheelGap = body.size().wheelBase * 0.5f - body.size().archRadius;
        if (std::abs(z) < wheelGap && q <= 6) return kPlastic;
        if ((z > 1.8f || z < -1.86f) && q <= 5) return kPlastic;  // the bumpers' round corners
        (void)y;
        return kPaint;
    }
    if (gh < 0.02f) return kPaint;
    if (q <= 18) {
        if (within(z, -1.3f, 0.74f)) {
            if (within(z, -0.58f, -0.5f)) return kTrim;
            return q == 15 || q == 18 ? kTrim : kGlass;
        }
        return kPaintRoof;
    }
    if (within(z, 0.04f, 0.8f)) return q <= 20 ? kPaintRoof : kGlass;
    if (within(z, -1.48f, 0.04f)) return kPaintRoof;
    return q <= 20 ? kPaintRoof : kGlass;
}

/// A flat or curved patch on an end of the car (see EndLamp), with uv 0..1 across it as a
/// person standing in front of that end reads it.
MeshBuilder endPatch(const BodyShape& body, bool front, float s0, float s1, float y0, float y1,
                     int material, float lift, bool walls) {
    MeshBuilder m("patch");
    const int p = m.part(material);
    const int ns = std::max(2, static_cast<int>(std::ceil((s1 - s0) / 0.02f)) + 1);
    const int ny = std::max(2, static_cast<int>(std::ceil((y1 - y0) / 0.03f)) + 1);
    auto at = [&](float s, float y, float l) {
        return body.endPoint(front, s, y) + body.endNormal(front, s, y) * l;
    };
    auto uv = [&](float s, float y) {
        const float u = (s - s0) / (s1 - s0);
        return vec2(front ? 1.0f - u : u, (y - y0) / (y1 - y0));
    };
    std::vector<std::uint32_t> grid;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < ns; ++i) {
            const float s = s0 + (s1 - s0) * static_cast<float>(i) / static_cast<float>(ns - 1);
            const float y = y0 + (y1 - y0) * static_cast<float>(j) / static_cast<float>(ny - 1);
            grid.push_back(m.add(at(s, y, lift), body.endNormal(front, s, y), uv(s, y)));
        }
    auto g = [&](int i, int j) { return grid[static_cast<std::size_t>(j * ns + i)]; };
    for (int j = 0; j + 1 < ny; ++j)
        for (int i = 0; i + 1 < ns; ++i) {
            const vec3 n = m.vertices[g(i, j)].n + m.vertices[g(i + 1, j + 1)].n;
            m.triFacing(p, g(i, j), g(i + 1, j), g(i + 1, j + 1), n);
            m.triFacing(p, g(i, j), g(i + 1, j + 1), g(i, j + 1), n);
        }
    if (walls) {
        // Edges down into the body, so no gap shows between the glass and the shell.
        const vec3 centre = at((s0 + s1) * 0.5f, (y0 + y1) * 0.5f, 0.0f);
        std::vector<vec2> border;
        for (int i = 0; i < ns; ++i)
            border.push_back(
                {s0 + (s1 - s0) * static_cast<float>(i) / static_cast<float>(ns - 1), y0});
        for (int j = 1; j < ny; ++j)
            border.push_back(
                {s1, y0 + (y1 - y0) * static_cast<float>(j) / static_cast<float>(ny - 1)});
        for (int i = ns - 2; i >= 0; --i)
            border.push_back(
                {s0 + (s1 - s0) * static_cast<float>(i) / static_cast<float>(ns - 1), y1});
        for (int j = ny - 2; j >= 0; --j)
            border.push_back(
                {s0, y0 + (y1 - y0) * static_cast<float>(j) / static_cast<float>(ny - 1)});
        for (std::size_t k = 0; k + 1 < border.size(); ++k) {
            const vec2 a = border[k], b = border[k + 1];
            const vec3 out =
                glm::normalize(at((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, 0.0f) - centre);
            const auto v0 = m.add(at(a.x, a.y, lift), out), v1 = m.add(at(b.x, b.y, lift), out);
            const auto v2 = m.add(at(b.x, b.y, -0.01f), out), v3 = m.add(at(a.x, a.y, -0.01f), out);
            m.triFacing(p, v0, v1, v2, out);
            m.triFacing(p, v0, v2, v3, out);
        }
    }
    return m;
}

glm::mat4 mirrorX() {
    return Pose(vec3(0.0f), glm::quat(1, 0, 0, 0), vec3(-1, 1, 1));
}

}  // namespace

MeshBuilder EndLamp(const BodyShape& body, bool front, float s0, float s1, float y0, float y1,
                    int material, bool pair) {
    MeshBuilder m = endPatch(body, front, s0, s1, y0, y1, material, 0.006f, true);
    if (pair) m.append(MeshBuilder(m), mirrorX());
    return m;
}

MeshBuilder BuildBody(const BodyShape& body) {
    MeshBuilder m("CarBody");
    for (int slot = 0; slot <= kPaintRoof; ++slot) m.part(slot);  // sub-mesh i is material i

    // The shell: a closed ring per station, the right half up and the left half down,
    // the top and bottom middles shared.
    const std::vector<float> zs = stations(body);
    constexpr int kHalf = BodyShape::kRingPoints;
    constexpr int kFull = 2 * kHalf - 2;
    std::vector<std::vector<vec3>> rings;
    for (float z : zs) {
        const std::vector<vec2> half = body.ring(z);
        std::vector<vec3> full;
        for (int i = 0; i < kHalf; ++i)
            full.push_back(
                {half[static_cast<std::size_t>(i)].x, half[static_cast<std::size_t>(i)].y, z});
        for (int i = kHalf - 2; i >= 1; --i)
            full.push_back(
                {-half[static_cast<std::size_t>(i)].x, half[static_cast<std::size_t>(i)].y, z});
        rings.push_back(std::move(full));
    }
    // One vertex per ring point and material, so each material is smooth within itself
    // and keeps a clean edge where it meets another.
    std::map<std::tuple<std::size_t, int, int>, std::uint32_t> made;
    auto vertex = [&](std::size_t k, int i, int mat) {
        const auto key = std::make_tuple(k, i % kFull, mat);
        if (auto it = made.find(key); it != made.end()) return it->second;
        const vec3 p = rings[k][static_cast<std::size_t>(i % kFull)];
        const std::uint32_t v = m.add(p, vec3(0, 1, 0), vec2(p.z * 0.5f, p.y * 0.5f));
        made.emplace(key, v);
        return v;
    };
    for (std::size_t k = 0; k + 1 < rings.size(); ++k) {
        const float z = (zs[k] + zs[k + 1]) * 0.5f;
        for (int i = 0; i < kFull; ++i) {
            const int q = i < kHalf - 1 ? i : kFull - 1 - i;  // the same quad on the right
            const float y = (rings[k][static_cast<std::size_t>(i)].y +
                             rings[k][static_cast<std::size_t>((i + 1) % kFull)].y) *
                            0.5f;
            const int mat = quadMaterial(body, q, z, y);
            const std::uint32_t a = vertex(k, i, mat), b = vertex(k, i + 1, mat),
                                c = vertex(k + 1, i + 1, mat), d = vertex(k + 1, i, mat);
            // Up the right side from rear to front runs clockwise seen from outside; the
            // left side runs down, which mirrors back to clockwise.
            const vec3 pa = m.vertices[a].p, pb = m.vertices[b].p, pc = m.vertices[c].p,
                       pd = m.vertices[d].p;
            const float area = glm::length(glm::cross(pb - pa, pc - pa)) +
                               glm::length(glm::cross(pc - pa, pd - pa));
            if (area < 1e-9f) continue;  // a wheel-well wall where there is no wheel
            m.quad(m.part(mat), a, b, c, d);
        }
    }
    // The ends: the last rings filled flat.
    for (bool front : {true, false}) {
        const std::size_t k = front ? rings.size() - 1 : 0;
        const vec3 n(0, 0, front ? 1.0f : -1.0f);
        vec3 c(0.0f);
        for (const vec3& p : rings[k]) c += p;
        c /= static_cast<float>(rings[k].size());
        const std::uint32_t centre = m.add(c, n, vec2(0.5f));
        for (int i = 0; i < kFull; ++i) {
            const std::uint32_t a = m.add(rings[k][static_cast<std::size_t>(i)], n);
            const std::uint32_t b = m.add(rings[k][static_cast<std::size_t>((i + 1) % kFull)], n);
            m.triFacing(m.part(kPaint), centre, a, b, n);
        }
    }
    // The ends have vertices of their own, so they stay flat.
    m.smoothNormals();

    // The front: bumper lip, air intake, number plate, grille in a bright frame.
    auto front = [&](float s0, float s1, float y0, float y1, int mat, float lift) {
        m.append(endPatch(body, true, s0, s1, y0, y1, mat, lift, true));
    };
    auto rear = [&](float s0, float s1, float y0, float y1, int mat, float lift) {
        m.append(endPatch(body, false, s0, s1, y0, y1, mat, lift, true));
    };
    front(-0.56f, 0.56f, 0.342f, 0.365f, kPlastic, 0.004f);
    front(-0.46f, 0.46f, 0.368f, 0.402f, kGrille, 0.003f);
    front(-0.245f, 0.245f, 0.408f, 0.5f, kPlate, 0.006f);
    front(-0.352f, 0.352f, 0.508f, 0.652f, kChrome, 0.004f);
    front(-0.34f, 0.34f, 0.52f, 0.64f, kGrille, 0.007f);
    // The rear: bumper lip, reflector strip, plate, the black band between the lamps, badge.
    rear(-0.62f, 0.62f, 0.362f, 0.4f, kPlastic, 0.004f);
    rear(-0.245f, 0.245f, 0.6f, 0.69f, kPlate, 0.006f);
    rear(-0.36f, 0.36f, 0.8f, 0.875f, kTrim, 0.005f);
    rear(-0.06f, 0.06f, 0.735f, 0.755f, kChrome, 0.006f);
    // Tail pipe on the right, under the bumper.
    {
        MeshBuilder pipe = Cylinder(0.032f, -2.19f, -1.98f, 20, kChrome);
        m.append(pipe, Pose(vec3(0.48f, 0.3f, 0.0f)));
        MeshBuilder mouth = Cylinder(0.025f, -2.1915f, -2.18f, 20, kPlastic);
        m.append(mouth, Pose(vec3(0.48f, 0.3f, 0.0f)));
    }
    // Wing mirrors, painted, with their glass facing back.
    for (float side : {1.0f, -1.0f}) {
        const vec3 base = body.sidePoint(0.58f, 0.99f, side < 0);
        MeshBuilder housing = Box(vec3(0.19f, 0.105f, 0.075f), kPaintRoof);
        m.append(housing, Pose(base + vec3(side * 0.1f, 0.03f, 0.0f), glm::quat(1, 0, 0, 0)));
        MeshBuilder stalk = Box(vec3(0.08f, 0.03f, 0.05f), kPlastic);
        m.append(stalk, Pose(base + vec3(side * 0.02f, 0.0f, 0.0f)));
        MeshBuilder glass = Box(vec3(0.165f, 0.085f, 0.004f), kChrome);
        m.append(glass, Pose(base + vec3(side * 0.1f, 0.03f, -0.038f)));
    }
    return m;
}

}  // namespace cargen
