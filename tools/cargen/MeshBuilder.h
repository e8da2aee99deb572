#pragma once
// Triangle meshes as the generator builds them, in the game's axes (+X right, +Y up, +Z
// forward) and winding (fronts clockwise seen from the front, so cross(b - a, c - a) points
// out of a front face). The glTF writer converts them to the file's axes.
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

namespace cargen {

using glm::vec2;
using glm::vec3;

struct Vertex {
    vec3 p{0.0f};
    vec3 n{0.0f, 1.0f, 0.0f};
    vec2 uv{0.0f};
};

class MeshBuilder {
public:
    explicit MeshBuilder(std::string name = {}) : name(std::move(name)) {}

    std::string name;
    std::vector<Vertex> vertices;
    /// Triangles per sub-mesh; sub-mesh i is drawn with materials[i].
    std::vector<std::vector<std::uint32_t>> parts;
    std::vector<int> materials;

    /// The sub-mesh drawn with `material`, made when it is first asked for.
    int part(int material);
    std::uint32_t add(const vec3& p, const vec3& n = vec3(0, 1, 0), const vec2& uv = vec2(0));
    void tri(int part, std::uint32_t a, std::uint32_t b, std::uint32_t c);
    /// a, b, c, d clockwise seen from the front.
    void quad(int part, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d);
    /// A triangle turned so its front faces `outward`.
    void triFacing(int part, std::uint32_t a, std::uint32_t b, std::uint32_t c,
                   const vec3& outward);

    /// Normals averaged over the triangles at each vertex (area weighted).
    void smoothNormals();
    /// Flat normals: every triangle gets vertices of its own.
    void flatten();
    /// Appends another mesh moved by `m`, its sub-meshes joining ours by material.
    void append(const MeshBuilder& other, const glm::mat4& m = glm::mat4(1.0f));
    void transform(const glm::mat4& m);

    /// Sum over the triangles of a . (b x c) / 6: positive for a closed surface whose fronts
    /// face out (a check on windings).
    double signedVolume() const;
    std::size_t triangleCount() const;
};

// ---- Shapes --------------------------------------------------------------------------

/// A box centred on the origin, flat shaded, uv 0..1 on every face.
MeshBuilder Box(const vec3& size, int material);
/// A box seen from the inside (its faces point inwards): a room's walls.
MeshBuilder Room(const vec3& size, int material);
/// A solid of revolution about the X axis: `profile` holds (x, radius) points in order; the
/// surface faces away from the axis when the profile runs from -x to +x with the radius
/// above it. `segments` around; uv u along the profile, v around.
MeshBuilder Lathe(const std::vector<vec2>& profile, int segments, int material, bool smooth = true);
/// A ring tube (torus) about the Z axis.
MeshBuilder Torus(float radius, float tube, int segments, int sides, int material);
/// A capped cylinder along Z from z0 to z1.
MeshBuilder Cylinder(float radius, float z0, float z1, int segments, int material);

glm::mat4 Pose(const vec3& position, const glm::quat& rotation = glm::quat(1, 0, 0, 0),
               const vec3& scale = vec3(1.0f));
/// Rotation from Euler angles in degrees, as the game applies them: Z, then X, then Y.
glm::quat Euler(float x, float y, float z);

}  // namespace cargen
