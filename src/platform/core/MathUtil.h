#pragma once
// The maths conventions of the game: +X right, +Y up, +Z forward (left-handed).
// Euler angles (x, y, z) in degrees turn z about Z, then x about X, then y about Y, all about
// fixed axes; angles read back from a rotation lie in [0, 360).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace sky {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

inline constexpr Vec3 kWorldUp{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 kWorldForward{0.0f, 0.0f, 1.0f};
inline constexpr Vec3 kWorldRight{1.0f, 0.0f, 0.0f};

// The small ones are here in full: the car's rules call them thousands of times a step.
inline float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
inline int Clamp(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
inline float Clamp01(float v) {
    return Clamp(v, 0.0f, 1.0f);
}
/// a + (b - a) * clamp(t, 0, 1).
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
Vec3 Lerp(const Vec3& a, const Vec3& b, float t);
Vec4 Lerp(const Vec4& a, const Vec4& b, float t);
inline float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
/// t when |t - c| <= d, else c + Sign(t - c) * d.
float MoveTowards(float current, float target, float maxDelta);
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta);
/// clamp((v - a) / (b - a), 0, 1); 0 when a == b.
inline float InverseLerp(float a, float b, float v) {
    if (a == b) return 0.0f;
    return Clamp01((v - a) / (b - a));
}
/// 1 when v >= 0, else -1 (so Sign(0) == 1).
inline float Sign(float v) {
    return v >= 0.0f ? 1.0f : -1.0f;
}
/// Rounds halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
float RoundHalfEven(float v);
int RoundToInt(float v);
/// Shortest signed difference between two angles in degrees, in (-180, 180].
float DeltaAngle(float current, float target);
float LerpAngle(float a, float b, float t);
/// Angle wrapped to [0, 360).
float Repeat360(float degrees);
float Repeat(float t, float length);
float PingPong(float t, float length);
float SmoothStep(float from, float to, float t);
bool Approximately(float a, float b);
/// True for finite floats; used to keep bad input out of the simulation.
bool IsFinite(float v);
bool IsFinite(const Vec3& v);

/// Rotation from Euler angles in degrees (Z, then X, then Y about fixed axes).
Quat QuatFromEuler(const Vec3& degrees);
/// Euler angles in degrees, each in [0, 360).
Vec3 EulerFromQuat(const Quat& q);
Quat AngleAxis(float degrees, const Vec3& axis);
/// The rotation whose forward (+Z) axis points along `forward` with `up` as close to up as
/// possible; identity for a zero direction.
Quat LookRotation(const Vec3& forward, const Vec3& up = kWorldUp);
/// Normalised linear interpolation of rotations, parameter clamped to [0, 1].
Quat RotationLerp(const Quat& a, const Quat& b, float t);
/// Spherical interpolation, parameter clamped to [0, 1].
Quat Slerp(const Quat& a, const Quat& b, float t);
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);
/// Angle between two rotations in degrees.
float AngleBetween(const Quat& a, const Quat& b);
/// Unsigned angle between two vectors in degrees.
float AngleBetween(const Vec3& a, const Vec3& b);
float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis);
Vec3 ProjectOnPlane(const Vec3& v, const Vec3& normal);
Vec3 ClampMagnitude(const Vec3& v, float maxLength);
Quat FromToRotation(const Vec3& from, const Vec3& to);

/// Colour as RGBA floats in 0..1.
using Color = glm::vec4;
namespace colors {
inline constexpr Color white{1, 1, 1, 1};
inline constexpr Color black{0, 0, 0, 1};
inline constexpr Color red{1, 0, 0, 1};
inline constexpr Color green{0, 1, 0, 1};
inline constexpr Color blue{0, 0, 1, 1};
inline constexpr Color yellow{1, 0.92f, 0.016f, 1};
inline constexpr Color clear{0, 0, 0, 0};
}  // namespace colors

}  // namespace sky
