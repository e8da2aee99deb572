/*
 * Builds indexed triangle meshes and the basic shapes made from them. A mesh has one vertex list
 * shared by its sub-meshes, each a list of indices tied to a material. The shapes add vertices and
 * pass triangles to triFacing, which settles the winding from an outward direction, so corner
 * order in the shape code matters little. append joins posed shapes into larger meshes, and
 * transform is built on it. Normals come from the caller, or are worked out from the triangles by
 * smoothNormals or flatten.
 */
#include "MeshBuilder.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace cargen {

namespace {
constexpr float kPi = 3.14159265358979f;
}

// parts and materials grow together here and must keep the same length. Asking for materials 5, 2
// and 5 again in a new mesh returns 0, 1 and 0.
int MeshBuilder::part(int material) {
    for (std::size_t i = 0; i < materials.size(); ++i)
        if (materials[i] == material) return static_cast<int>(i);
    materials.push_back(material);
    parts.emplace_back();
    return static_cast<int>(parts.size()) - 1;
}

// Equal vertices are not merged, so a caller can repeat a position to give it another normal or
// uv. The index holds until flatten rebuilds the list.
std::uint32_t MeshBuilder::add(const vec3& p, const vec3& n, const vec2& uv) {
    vertices.push_back({p, n, uv});
    return static_cast<std::uint32_t>(vertices.size() - 1);
}

// p must be an index returned by part, not a material id.
void MeshBuilder::tri(int p, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    auto& t = parts[static_cast<std::size_t>(p)];
    t.insert(t.end(), {a, b, c});
}

// Split along the diagonal from a to c, with both halves keeping the quad's direction of turn.
void MeshBuilder::quad(int p, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    tri(p, a, b, c);
    tri(p, a, c, d);
}

// The vertices must already be added, since their positions decide the order. With a at the
// origin, b at (1,0,0) and c at (0,1,0), the cross product is (0,0,1); an outward of (0,0,-1)
// gives -1, so a, c, b is stored. Only the sign counts, so outward need not have unit length.
void MeshBuilder::triFacing(int p, std::uint32_t a, std::uint32_t b, std::uint32_t c,
                            const vec3& outward) {
    const vec3 f = glm::cross(vertices[b].p - vertices[a].p, vertices[c].p - vertices[a].p);
    if (glm::dot(f, outward) >= 0)
        tri(p, a, b, c);
    else
        tri(p, a, c, b);
}

// Averages by index, not by position: vertices at the same place but with separate indices keep
// separate normals, which leaves a hard edge between them.
void MeshBuilder::smoothNormals() {
    std::vector<vec3> n(vertices.size(), vec3(0.0f));
    for (const auto& t : parts)
        for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
            const vec3& a = vertices[t[i]].p;
            // Left unnormalised on purpose: its length is twice the triangle's area, and that is
            // the weight.
            const vec3 f = glm::cross(vertices[t[i + 1]].p - a, vertices[t[i + 2]].p - a);
            n[t[i]] += f, n[t[i + 1]] += f, n[t[i + 2]] += f;
        }
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const float len = glm::length(n[i]);
        // A vertex with no triangles, or only ones without area, keeps the normal it had.
        if (len > 1e-12f) vertices[i].n = n[i] / len;
    }
}

// Vertices no triangle uses are dropped, and indices from before the call no longer hold. A quad
// of 4 vertices becomes 6.
void MeshBuilder::flatten() {
    std::vector<Vertex> out;
    for (auto& t : parts) {
        for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
            Vertex a = vertices[t[i]], b = vertices[t[i + 1]], c = vertices[t[i + 2]];
            const vec3 f = glm::cross(b.p - a.p, c.p - a.p);
            const float len = glm::length(f);
            // A triangle without area has no direction, so it gets straight up instead of a
            // division by zero.
            const vec3 n = len > 1e-12f ? f / len : vec3(0, 1, 0);
            a.n = b.n = c.n = n;
            const auto base = static_cast<std::uint32_t>(out.size());
            out.insert(out.end(), {a, b, c});
            t[i] = base, t[i + 1] = base + 1, t[i + 2] = base + 2;
        }
    }
    // Replaced only after the loop, because the parts still to come index the old list.
    vertices = std::move(out);
}

// other must be a different mesh, as its vertices are read while ours grow. m must be invertible
// for the normals.
void MeshBuilder::append(const MeshBuilder& other, const glm::mat4& m) {
    // Taken before anything is added: vertex 0 of other becomes vertex base here.
    const auto base = static_cast<std::uint32_t>(vertices.size());
    // The inverse transpose keeps normals at right angles to the surface when the scale differs
    // between axes.
    const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
    // A negative determinant means m mirrors, which turns triangles over; exchanging two corners
    // below turns them back.
    const bool mirrored = glm::determinant(glm::mat3(m)) < 0;
    for (const Vertex& v : other.vertices)
        vertices.push_back({vec3(m * glm::vec4(v.p, 1.0f)), glm::normalize(nm * v.n), v.uv});
    for (std::size_t i = 0; i < other.parts.size(); ++i) {
        const int p = part(other.materials[i]);
        const auto& src = other.parts[i];
        for (std::size_t k = 0; k + 2 < src.size(); k += 3) {
            if (mirrored)
                tri(p, base + src[k], base + src[k + 2], base + src[k + 1]);
            else
                tri(p, base + src[k], base + src[k + 1], base + src[k + 2]);
        }
    }
}

void MeshBuilder::transform(const glm::mat4& m) {
    // A second mesh is needed because append cannot read from the mesh it is growing.
    MeshBuilder moved(name);
    moved.append(*this, m);
    vertices = std::move(moved.vertices);
    parts = std::move(moved.parts);
    materials = std::move(moved.materials);
}

// Each triangle makes a signed tetrahedron with the origin, and the parts outside the solid
// cancel. Box with sides of 1 has 12 triangles of 1/12 each, giving 1; Room of that size gives -1.
double MeshBuilder::signedVolume() const {
    double v = 0;
    for (const auto& t : parts)
        for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
            const glm::dvec3 a(vertices[t[i]].p), b(vertices[t[i + 1]].p), c(vertices[t[i + 2]].p);
            v += glm::dot(a, glm::cross(b, c)) / 6.0;
        }
    return v;
}

std::size_t MeshBuilder::triangleCount() const {
    std::size_t n = 0;
    for (const auto& t : parts) n += t.size() / 3;
    return n;
}

// ---- Shapes --------------------------------------------------------------------------

MeshBuilder Box(const vec3& size, int material) {
    MeshBuilder b("box");
    const int p = b.part(material);
    const vec3 h = size * 0.5f;
    // Each face: its normal and two axes (right, up) seen from outside, so corners
    // (-r - u), (-r + u), (r + u), (r - u) run clockwise.
    const vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const vec3& n : normals) {
        // Y would be parallel to the normal of the top and bottom faces and make the cross product
        // zero, so these use Z.
        const vec3 up = std::abs(n.y) > 0.5f ? vec3(0, 0, 1) : vec3(0, 1, 0);
        // Seen from outside along -n: right = up x (-n) in this left-handed frame.
        const vec3 right = glm::cross(up, -n);
        // The component-wise products pick the half size along each axis. For size (2,4,6) the +X
        // face has c = (1,0,0), r = (0,0,3) and u = (0,2,0), so its first corner is (1,-2,-3).
        const vec3 c = n * h;
        const vec3 r = right * h, u = up * h;
        const std::uint32_t a = b.add(c - r - u, n, {0, 0});
        const std::uint32_t bb = b.add(c - r + u, n, {0, 1});
        const std::uint32_t cc = b.add(c + r + u, n, {1, 1});
        const std::uint32_t d = b.add(c + r - u, n, {1, 0});
        b.triFacing(p, a, bb, cc, n);
        b.triFacing(p, a, cc, d, n);
    }
    return b;
}

// Both changes are needed: the swapped corners make the inside the front, and the negated normals
// light it from that side.
MeshBuilder Room(const vec3& size, int material) {
    MeshBuilder b = Box(size, material);
    for (auto& t : b.parts)
        for (std::size_t i = 0; i + 2 < t.size(); i += 3) std::swap(t[i + 1], t[i + 2]);
    for (Vertex& v : b.vertices) v.n = -v.n;
    return b;
}

// Lays a grid of vertices, one column for each angle, then joins neighbouring columns with two
// triangles a cell.
MeshBuilder Lathe(const std::vector<vec2>& profile, int segments, int material, bool smooth) {
    MeshBuilder b("lathe");
    const int p = b.part(material);
    const int rows = static_cast<int>(profile.size());
    float length = 0;
    // The distance along the profile at each point. Points (0,1), (3,1), (3,0) give 0, 3, 4, so u
    // is 0, 0.75 and 1.
    std::vector<float> along{0.0f};
    for (int i = 1; i < rows; ++i)
        along.push_back(length += glm::length(profile[i] - profile[i - 1]));
    // The last column lies on the first but has v = 1, so a texture does not run backwards across
    // the final segment.
    for (int s = 0; s <= segments; ++s) {
        const float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
        for (int i = 0; i < rows; ++i) {
            const vec2 q = profile[static_cast<std::size_t>(i)];
            b.add(vec3(q.x, q.y * std::cos(a), q.y * std::sin(a)), vec3(0, 1, 0),
                  vec2(length > 0 ? along[static_cast<std::size_t>(i)] / length : 0,
                       static_cast<float>(s) / static_cast<float>(segments)));
        }
    }
    for (int s = 0; s < segments; ++s)
        for (int i = 0; i + 1 < rows; ++i) {
            const auto at = [&](int ss, int ii) {
                return static_cast<std::uint32_t>(ss * rows + ii);
            };
            const vec3 mid = (b.vertices[at(s, i)].p + b.vertices[at(s + 1, i + 1)].p) * 0.5f;
            // Away from the axis, or along it where the profile runs radially (a flat disc).
            const vec2 d =
                profile[static_cast<std::size_t>(i + 1)] - profile[static_cast<std::size_t>(i)];
            vec3 radial = glm::normalize(vec3(0, mid.y, mid.z) + vec3(0, 1e-6f, 0));
            // The profile's direction turned a quarter. A step of (2,0) faces away from the axis,
            // and a step of (0,-1), a disc closing inwards, faces +X. The tiny offsets here and
            // above keep normalize from getting a zero vector.
            const vec3 outward = glm::normalize(vec3(-d.y, 0, 0) + radial * d.x + vec3(1e-6f));
            b.triFacing(p, at(s, i), at(s + 1, i), at(s + 1, i + 1), outward);
            b.triFacing(p, at(s, i), at(s + 1, i + 1), at(s, i + 1), outward);
        }
    if (smooth)
        b.smoothNormals();
    else
        b.flatten();
    return b;
}

MeshBuilder Torus(float radius, float tube, int segments, int sides, int material) {
    MeshBuilder b("torus");
    const int p = b.part(material);
    for (int s = 0; s <= segments; ++s) {
        const float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
        const vec3 dir(std::cos(a), std::sin(a), 0);
        for (int k = 0; k <= sides; ++k) {
            const float t = 2.0f * kPi * static_cast<float>(k) / static_cast<float>(sides);
            // n points from the middle of the tube to its surface, so it serves as both normal and
            // offset. With radius 0.185 and tube 0.016 the ring reaches from 0.169 to 0.201.
            const vec3 n = dir * std::cos(t) + vec3(0, 0, std::sin(t));
            b.add(dir * radius + n * tube, n);
        }
    }
    // Each ring repeats its first vertex at the end, hence one more than sides.
    const int row = sides + 1;
    for (int s = 0; s < segments; ++s)
        for (int k = 0; k < sides; ++k) {
            const auto a = static_cast<std::uint32_t>(s * row + k);
            const auto c = static_cast<std::uint32_t>((s + 1) * row + k);
            // The normals of opposite corners add up to the outward direction at the middle of the
            // cell.
            b.triFacing(p, a, c, c + 1, b.vertices[a].n + b.vertices[c + 1].n);
            b.triFacing(p, a, c + 1, a + 1, b.vertices[a].n + b.vertices[c + 1].n);
        }
    return b;
}

MeshBuilder Cylinder(float radius, float z0, float z1, int segments, int material) {
    MeshBuilder b("cylinder");
    const int p = b.part(material);
    for (int s = 0; s < segments; ++s) {
        const float a0 = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
        const float a1 = 2.0f * kPi * static_cast<float>(s + 1) / static_cast<float>(segments);
        const vec3 d0(std::cos(a0), std::sin(a0), 0), d1(std::cos(a1), std::sin(a1), 0);
        // Segments share no vertices, but neighbours use the same radial normal at their common
        // edge, so the wall shades round.
        const auto a = b.add(d0 * radius + vec3(0, 0, z0), d0);
        const auto bb = b.add(d1 * radius + vec3(0, 0, z0), d1);
        const auto c = b.add(d1 * radius + vec3(0, 0, z1), d1);
        const auto d = b.add(d0 * radius + vec3(0, 0, z1), d0);
        b.triFacing(p, a, bb, c, d0 + d1);
        b.triFacing(p, a, c, d, d0 + d1);
        for (float z : {z0, z1}) {
            // The caps have their own vertices, as their normals run along the axis. z0 must be
            // below z1 for them to face out.
            const vec3 n(0, 0, z == z0 ? -1.0f : 1.0f);
            const auto c0 = b.add(vec3(0, 0, z), n), e0 = b.add(d0 * radius + vec3(0, 0, z), n),
                       e1 = b.add(d1 * radius + vec3(0, 0, z), n);
            b.triFacing(p, c0, e0, e1, n);
        }
    }
    return b;
}

// Read from right to left: scale, then rotate, then move, so position is not affected by the other
// two.
glm::mat4 Pose(const vec3& position, const glm::quat& rotation, const vec3& scale) {
    return glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation) *
           glm::scale(glm::mat4(1.0f), scale);
}

// The rightmost factor acts first, so changing the order changes the result once two angles are in
// use. Euler(0, 90, 0) takes (0,0,1) to (1,0,0).
glm::quat Euler(float x, float y, float z) {
    const float r = kPi / 180.0f;
    return glm::angleAxis(y * r, vec3(0, 1, 0)) * glm::angleAxis(x * r, vec3(1, 0, 0)) *
           glm::angleAxis(z * r, vec3(0, 0, 1));
}

}  // namespace cargen
