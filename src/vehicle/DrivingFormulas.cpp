/*
 * Calculations for gears, steering, tyre forces and terrain lookup that keep no state, so calls
 * need no order. Gear speeds are table entries scaled by speedOfGear, and gearCurveFactor divides
 * by it to get back to the curve's own scale. Steering is held within maxAngle, and tyre forces
 * within a grip bound made from surface, mass and spring stiffness. Contact velocities are rounded
 * to thousandths before they are resolved along the wheel's axes or faded.
 */
#include "vehicle/DrivingFormulas.h"

#include <cmath>

namespace sky {

// Works in double so that scaling a large float cannot overflow; infinities and NaN come back
// unchanged. 1.23456 becomes 1.235.
float round3(float x) {
    const double d = static_cast<double>(x) * 1000.0;
    if (!std::isfinite(d)) return x;
    return static_cast<float>(std::nearbyint(d) / 1000.0);
}

// ---- gears ---------------------------------------------------------------------------------

namespace {

// Gears count from 1 and are clamped to the table: gear 7 of a five-entry table reads the fifth
// entry.
float tableEntry(const std::vector<int>& table, int gear) {
    if (table.empty()) return 0.0f;
    const int i = Clamp(gear - 1, 0, static_cast<int>(table.size()) - 1);
    return static_cast<float>(table[static_cast<std::size_t>(i)]);
}

}  // namespace

GearBand gearBand(const TorqueAdjustmentClass& t, int gear) {
    const int g = gear < 1 ? 1 : gear;
    const float s = t.speedOfGear;
    return {s * tableEntry(t.minVelocityGears, g), s * tableEntry(t.maxVelocityGears, g),
            s * tableEntry(t.idealVelocityGears, g)};
}

// With an ideal speed of 40 and speedOfGear 1, a gear shifts up at 57.5 and down at 20. The wide
// gap keeps a small change of speed from shifting back and forth.
float upshiftSpeed(const TorqueAdjustmentClass& t, int gear) {
    return gearBand(t, gear).ideal + 17.5f * t.speedOfGear;
}

float downshiftSpeed(const TorqueAdjustmentClass& t, int gear) {
    return gearBand(t, gear).ideal - 20.0f * t.speedOfGear;
}

// Takes an index from 0, not a gear from 1, and gives 0 outside the array instead of clamping.
float gearCurveFactor(const TorqueAdjustmentClass& t, int index, float kmh) {
    if (index < 0 || index >= static_cast<int>(t.gearsArray.size())) return 0.0f;
    const float s = t.speedOfGear != 0.0f ? t.speedOfGear : 1.0f;
    return t.gearsArray[static_cast<std::size_t>(index)].evaluate(kmh / s);
}

// ---- steering and differential ------------------------------------------------------------

float steerAngleOptimized(float input, const Vec3& velocity, const Vec3& forward, const Vec3& right,
                          const VolantSettingsClass& st) {
    const float vF = glm::dot(velocity, forward);
    const float l = InverseLerp(0.1f, 3.0f, vF);
    // Slide angle in degrees, positive when the car moves towards its right.
    const float beta = Sign(glm::dot(velocity, right)) * AngleBetween(velocity, forward);

    float assist = 0.0f;
    // The assist steers into the slide. It starts at a slide of 2 degrees, is full from 3, and
    // fades out with forward speed below 3.
    if (st.steeringAssist > 0.1f)
        assist = l * beta * InverseLerp(2.0f, 3.0f, std::fabs(beta)) * st.steeringAssist;

    float angle = st.maxAngle * input;
    if (st.steeringLimit > 0.1f) {
        float r;
        if (vF > 0.1f)
            r = Clamp(3.0f / (vF * l * st.steeringLimit), 0.0f, 1.0f);
        else
            r = vF >= 0.0f ? 1.0f : 0.0f;  // rolling backwards: only the slide angle
        // At forward speed 10 with steeringLimit 1, r is 0.3 and the limit about 17.5 degrees. A
        // larger slide angle widens it, so the driver can still countersteer.
        const float lim =
            std::min(st.maxAngle, std::max(std::asin(r) * 57.29578f, std::fabs(beta)));
        angle = Clamp(angle, -lim, lim);
    }
    return Clamp(assist + angle, -st.maxAngle, st.maxAngle);
}

// The sign of v picks which factor grows; the other stays 1. With v 1, 30 degrees and influence 1
// the result is 1 and 1.1.
DifferentialFactors differentialFactors(float v, float steerAngleDegrees, float influence) {
    const float a = std::fabs(steerAngleDegrees) / 60.0f;
    return {1.0f + influence * std::fabs(Clamp(v, -1.0f, 0.0f)) * 0.2f * a,
            1.0f + influence * Clamp(v, 0.0f, 1.0f) * 0.2f * a};
}

// ---- tyre-slip forces ---------------------------------------------------------------------

namespace {

// Clamp and Sign as the maths library has them, here where they can be inlined: the tyre
// forces run for every wheel of every car each physics step.
inline float clampTo(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
// Zero counts as positive, so tireSlips can still raise a forward slip of exactly zero.
inline float signOf(float v) {
    return v >= 0.0f ? 1.0f : -1.0f;
}

}  // namespace

TireSlipResult tireSlips(const TireSlipInputs& in) {
    const float m = in.mass;
    // Drag that acts only above the top speed: 1000 kg at 60 m/s gives -180.
    const float o = in.kmh > in.maxVelocityKMh ? in.bodySpeed * m * -0.003f : 0.0f;

    Vec2 sl(in.vs, in.hitSidewaysSlip * (std::fabs(in.verticalInput) + std::fabs(in.steerDemand)));
    const float b = in.localSurfaceForce * m * in.springStiffness * 2.5e-5f;
    // With no spring there is no grip to share out: every bound below is zero then.
    const float overSpeedShare = b > 0.0f ? std::fabs(o * sl.x) / b : 0.0f;

    float lim;
    if (in.brakeTorque > 10.0f) {
        lim = clampTo(overSpeedShare, 0.0f, std::max(std::fabs(in.vf * 0.2f), 0.3f));
    } else {
        // Reverse input makes this negative, and a bound at or below zero leaves the forward slip
        // as it is. Over the top speed the next line lifts it to at least 0.1.
        const float n = std::min(overSpeedShare, clampTo(in.verticalInput * 2.5f, -2.5f, 1.0f));
        lim = (n < 0.1f && o != 0.0f) ? 0.1f : n;
    }
    if (lim > std::fabs(sl.y)) sl.y = lim * signOf(sl.y);

    const float len = glm::length(sl);
    const Vec2 nrm = len > 1e-5f ? sl / len : Vec2(0.0f);

    const float g = std::fabs(in.gravityY);
    // The mass the contact carries, force over gravity, never more than the sprung mass.
    const float load =
        g > 0.0f ? clampTo(in.hitForce / g, 0.0f, std::max(in.sprungMass, 0.0f)) : 0.0f;
    const float e = std::fabs(b * nrm.x) * in.localSurfaceForce;
    const float step = in.step > 0.0f ? in.step : 0.02f;
    // The first term would cancel half the sideways speed in one step: 300 kg at 1 m/s with a 0.02
    // s step needs -7500 N. The sum is then cut to the sideways share of the grip.
    const float fs = clampTo(in.vs * (load * -0.5f) / step + in.fs * in.localSurfaceForce, -e, e);
    const float ffBound = std::fabs(b * nrm.y);
    const float ff = clampTo(o, -ffBound, ffBound);

    TireSlipResult r;
    r.tireSL = sl * in.tireSlipsFactor;
    r.tireFO = Vec2(fs * in.tireSlipsFactor, ff * in.tireSlipsFactor);
    return r;
}

Vec2 wheelLocalVelocity(const Vec3& v, const Vec3& normal, const Vec3& sideways,
                        const Vec3& forward) {
    const Vec3 vt = v - normal * glm::dot(v, normal);
    return {round3(glm::dot(vt, sideways)), round3(glm::dot(vt, forward))};
}

Vec2 localSurfaceForce(const Vec3& pointVelocity, const Vec3& normal, const Vec3& sideways,
                       const Vec3& forward, float hitForce) {
    // A contact sliding at more than 4 m/s in the plane is past the fade-out (squared speed
    // 10) whatever the rounding below does: it moves each part of a velocity under 1000 m/s
    // by less than a millimetre per second, and a normal of about unit length passes that
    // on unenlarged. Such a contact, the usual one, needs no more.
    if (glm::dot(pointVelocity, pointVelocity) < 1e6f && glm::dot(normal, normal) < 1.5f) {
        const Vec3 plane = pointVelocity - normal * glm::dot(pointVelocity, normal);
        if (glm::dot(plane, plane) > 16.0f) return Vec2(0.0f);
    }
    const Vec3 v(round3(pointVelocity.x), round3(pointVelocity.y), round3(pointVelocity.z));
    const Vec3 vt = v - normal * glm::dot(v, normal);
    // Full weight up to a squared speed of 1, none from 10; 5.5 gives 0.5.
    const float w = InverseLerp(10.0f, 1.0f, glm::dot(vt, vt));
    if (w <= 0.0f) return Vec2(0.0f);
    const float c = glm::dot(kWorldUp, normal);
    Vec3 g;
    if (c > 1e-6f) {
        // Leaves an uphill force along the surface of hitForce times the tangent of the slope:
        // 4000 N at 30 degrees gives about 2309 N, and level ground gives none.
        g = kWorldUp * hitForce / c;
        g -= normal * glm::dot(g, normal);
    } else {
        // On a wall or overhang the division by c would blow up or change sign, so a fixed large
        // upward force stands in.
        g = kWorldUp * 1e6f;
    }
    return {w * round3(glm::dot(g, sideways)), w * round3(glm::dot(g, forward))};
}

// ---- terrain ------------------------------------------------------------------------------

std::optional<TerrainCell> terrainCell(const Vec3& p, const Vec3& pos, const Vec3& size,
                                       int mapWidth, int mapHeight) {
    if (mapWidth <= 0 || mapHeight <= 0 || size.x == 0.0f || size.z == 0.0f) return {};
    // With pos.x 10, size.x 100 and a map 512 wide, x 30 gives 102.4, so column 102.
    const double fx = (static_cast<double>(p.x) - pos.x) / size.x * mapWidth;
    const double fz = (static_cast<double>(p.z) - pos.z) / size.z * mapHeight;
    if (!std::isfinite(fx) || !std::isfinite(fz)) return {};
    // The range is tested while still in double, since casting a value too large for int is
    // undefined.
    const double tx = std::trunc(fx), tz = std::trunc(fz);
    // A negative cell is a failed read, as is anything past the map.
    if (tx < 0.0 || tz < 0.0 || tx >= mapWidth || tz >= mapHeight) return {};
    return TerrainCell{static_cast<int>(tx), static_cast<int>(tz)};
}

// The strict comparison keeps the lowest index on a tie: 0.4, 0.4, 0.2 gives 0. No weights give
// -1.
int dominantIndex(const std::vector<float>& weights) {
    if (weights.empty()) return -1;
    int best = 0;
    for (int i = 1; i < static_cast<int>(weights.size()); ++i)
        if (weights[static_cast<std::size_t>(i)] > weights[static_cast<std::size_t>(best)])
            best = i;
    return best;
}

}  // namespace sky
