/*
 * Interpolates, wraps, turns and projects numbers, vectors and rotations. Angles are degrees at
 * the interface and radians inside the trigonometry. The functions keep no state and build on each
 * other: the angle helpers on Repeat, the Euler conversion on AngleAxis. AngleAxis and
 * FromToRotation normalise their vectors unchecked, so callers must pass non-zero ones.
 */
#include "platform/core/MathUtil.h"

#include <algorithm>
#include <cmath>
#include <glm/gtx/quaternion.hpp>

namespace sky {

Vec3 Lerp(const Vec3& a, const Vec3& b, float t) {
    return a + (b - a) * Clamp01(t);
}
Vec4 Lerp(const Vec4& a, const Vec4& b, float t) {
    return a + (b - a) * Clamp01(t);
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
    Vec3 d = target - current;
    float len = glm::length(d);
    // The zero test matters for a negative maxDelta, where the first test fails and the division
    // would be by zero.
    if (len <= maxDelta || len == 0.0f) return target;
    return current + d / len * maxDelta;
}

float RoundHalfEven(float v) {
    return std::nearbyint(v);
}  // default FE_TONEAREST
int RoundToInt(float v) {
    return static_cast<int>(RoundHalfEven(v));
}

float Repeat(float t, float length) {
    if (length == 0.0f) return 0.0f;
    // Floor makes negatives wrap upwards: Repeat(-30, 360) is -30 + 360 = 330. Rounding can still
    // return length itself.
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float Repeat360(float degrees) {
    float r = std::fmod(degrees, 360.0f);
    if (r < 0.0f) r += 360.0f;
    if (r >= 360.0f) r -= 360.0f;  // -tiny + 360 rounds to 360 in float
    return r;
}

float DeltaAngle(float current, float target) {
    // From 350 to 10 the difference -340 wraps to 20; from 10 to 350 it is 340, which becomes -20
    // below.
    float d = Repeat(target - current, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}

float LerpAngle(float a, float b, float t) {
    return a + DeltaAngle(a, b) * Clamp01(t);
}

float PingPong(float t, float length) {
    if (length == 0.0f) return 0.0f;
    t = Repeat(t, length * 2.0f);
    // A triangle wave: with length 3, t = 4 gives 3 - |4 - 3| = 2, on the way back down.
    return length - std::fabs(t - length);
}

float SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    // 3t² - 2t³ has zero slope at both ends; t = 0.25 gives 0.15625.
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}

bool Approximately(float a, float b) {
    // The tolerance is relative, with a floor of about 9.5e-7 so that values near zero can still
    // match.
    return std::fabs(b - a) <
           std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1.1920929e-7f * 8.0f);
}

bool IsFinite(float v) {
    return std::isfinite(v);
}
bool IsFinite(const Vec3& v) {
    return IsFinite(v.x) && IsFinite(v.y) && IsFinite(v.z);
}

Quat AngleAxis(float degrees, const Vec3& axis) {
    return glm::angleAxis(degrees * kDeg2Rad, glm::normalize(axis));
}

Quat QuatFromEuler(const Vec3& e) {
    // Quaternion products act right to left, so the z turn comes first.
    return AngleAxis(e.y, kWorldUp) * AngleAxis(e.x, kWorldRight) * AngleAxis(e.z, kWorldForward);
}

Vec3 EulerFromQuat(const Quat& qIn) {
    // R = Ry(y) * Rx(x) * Rz(z). With m = column-major glm matrix (m[col][row]):
    // row 1, col 2 = -sin(x); row 0, col 2 = cos(x) sin(y); row 2, col 2 = cos(x) cos(y);
    // row 1, col 0 = cos(x) sin(z); row 1, col 1 = cos(x) cos(z).
    const glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
    // Rounding can push the sine just past 1, where asin would give NaN.
    float sx = Clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::fabs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: fold the roll into the yaw.
        z = 0.0f;
        // With z taken as 0, the first column is (cos y, 0, -sin y), which yields y.
        y = std::atan2(-m[0][2], m[0][0]);
    }
    return {Repeat360(x * kRad2Deg), Repeat360(y * kRad2Deg), Repeat360(z * kRad2Deg)};
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
    float len = glm::length(forward);
    // NaN slips through the length comparison, hence the separate finite test.
    if (len < 1e-9f || !IsFinite(forward)) return Quat(1, 0, 0, 0);
    Vec3 f = forward / len;
    Vec3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) {
        // Looking straight along up: pick any right axis that is perpendicular.
        r = glm::cross(std::fabs(f.z) < 0.9f ? kWorldForward : kWorldRight, f);
    }
    r = glm::normalize(r);
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);  // columns: right, up, forward
    return glm::normalize(glm::quat_cast(m));
}

Quat RotationLerp(const Quat& a, const Quat& b, float t) {
    t = Clamp01(t);
    // q and -q are the same rotation; flipping the sign blends along the shorter way.
    Quat bb = glm::dot(a, b) < 0.0f ? -b : b;
    Quat r(a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t,
           a.z + (bb.z - a.z) * t);
    float len = glm::length(r);
    return len > 0.0f ? r / len : a;
}

Quat Slerp(const Quat& a, const Quat& b, float t) {
    return glm::slerp(a, b, Clamp01(t));
}

float AngleBetween(const Quat& a, const Quat& b) {
    float d = std::min(std::fabs(glm::dot(a, b)), 1.0f);
    // The dot product is the cosine of half the angle, hence the doubling. Angles below about 0.16
    // degrees count as zero.
    return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * kRad2Deg;
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    float angle = AngleBetween(from, to);
    // Snaps to the target when nearly there, which also keeps the division below from being by
    // zero.
    if (angle == 0.0f) return to;
    return glm::slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

float AngleBetween(const Vec3& a, const Vec3& b) {
    float denom = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    if (denom < 1e-15f) return 0.0f;
    return std::acos(Clamp(glm::dot(a, b) / denom, -1.0f, 1.0f)) * kRad2Deg;
}

float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis) {
    float a = AngleBetween(from, to);
    // Sign(0) is 1, so a zero triple product leaves the angle positive.
    return a * Sign(glm::dot(axis, glm::cross(from, to)));
}

Vec3 ProjectOnPlane(const Vec3& v, const Vec3& n) {
    float sq = glm::dot(n, n);
    if (sq < 1e-15f) return v;
    // Dividing by the squared length means n need not be a unit vector.
    return v - n * glm::dot(v, n) / sq;
}

Vec3 ClampMagnitude(const Vec3& v, float maxLength) {
    float sq = glm::dot(v, v);
    if (sq > maxLength * maxLength) return v / std::sqrt(sq) * maxLength;
    return v;
}

Quat FromToRotation(const Vec3& from, const Vec3& to) {
    return glm::rotation(glm::normalize(from), glm::normalize(to));
}

}  // namespace sky
