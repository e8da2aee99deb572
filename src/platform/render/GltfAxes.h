#pragma once
// How a glTF file's space becomes ours, in one place for the loader and for the tools that
// write models.
//
// glTF is right-handed with +Y up, and a model's front faces +Z, so seen from behind a car
// that faces +Z its left side is at +X. The game is left-handed: +X right, +Y up, +Z
// forward. Mirroring X takes one to the other with up and forward unchanged, so a car
// exported from Blender facing glTF's +Z faces our +Z with its right side at our +X:
//
//   position, normal     (x, y, z)        -> (-x, y, z)
//   rotation quaternion  (x, y, z, w)     -> (x, -y, -z, w)   (the mirror S R S of each turn)
//   scale                unchanged
//   matrix               M                -> S M S, S = diag(-1, 1, 1)
//   texture coordinates  (u, v)           -> (u, 1 - v)       (glTF's v runs down the picture
//                                                              from its top row; ours runs
//                                                              up from the bottom row)
//   triangle winding     reversed         the same surface described in the other
//                                         handedness: glTF's fronts wind counter-clockwise
//                                         seen from the front, ours clockwise, so two
//                                         indices of every triangle swap places.
//
// This is not a mirror image of the model: the car keeps its left and right, only the numbers
// that describe it change. Normal maps need no conversion: the lit shader builds each
// pixel's tangent frame from the surface as drawn. Every mapping here is its own inverse,
// so a writer uses the same calls.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace sky::gltf {

inline glm::vec3 MirrorPoint(const glm::vec3& p) {
    return {-p.x, p.y, p.z};
}

inline glm::quat MirrorRotation(const glm::quat& q) {
    return glm::quat(q.w, q.x, -q.y, -q.z);
}

inline glm::mat4 MirrorMatrix(const glm::mat4& m) {
    glm::mat4 s(1.0f);
    s[0][0] = -1.0f;
    return s * m * s;
}

/// One triangle's indices in the other winding.
template <class Index>
inline void FlipWinding(Index& a, Index& b, Index& c) {
    (void)a;
    Index t = b;
    b = c;
    c = t;
}

inline glm::vec2 FlipUv(const glm::vec2& uv) {
    return {uv.x, 1.0f - uv.y};
}

}  // namespace sky::gltf
