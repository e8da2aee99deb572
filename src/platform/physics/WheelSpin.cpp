#include "platform/physics/WheelSpin.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sky {

namespace {

float sign(float v) {
    return v < 0.0f ? -1.0f : 1.0f;
}

// The curve's bend may move the tyre force off a shared solve's line by at most this share of
// the grip. A ten-thousandth: 0.7 N on a loaded tyre, a few micro-g on the body.
constexpr float kBendTolerance = 1e-4f;

}  // namespace

TyreCurve::TyreCurve(const WheelFrictionCurve& c)
    : e(std::max(c.extremumSlip, 1e-4f)),
      invE(1.0f / e),
      a(std::max(c.asymptoteSlip, e + 1e-4f)),
      invSpan(1.0f / (a - e)),
      ev(c.extremumValue),
      av(c.asymptoteValue),
      // The rising parabola bends by 2 ev / e², the smoothstep by up to 6 |av - ev| / (a - e)²,
      // the flat tail not at all.
      riseBend(2.0f * std::fabs(ev) * invE * invE),
      fallBend(6.0f * std::fabs(av - ev) * invSpan * invSpan) {}

float TyreCurve::bendNear(float slip, float range) const {
    const float s = std::fabs(slip);
    float bend = 0.0f;
    if (s - range <= e) bend = riseBend;
    if (s + range >= e && s - range <= a) bend = std::max(bend, fallBend);
    return bend;
}

WheelSpinResult integrateWheelSpin(const WheelSpinInputs& in, float dt, int substeps,
                                   bool eachSubstep) {
    WheelSpinResult out;
    const int n = std::max(substeps, 1);
    const float h = dt / static_cast<float>(n);
    const float inertia = std::max(in.inertia, 1e-6f);
    const float invInertia = 1.0f / inertia;
    const float r = in.radius;
    const float c = std::max(in.damping, 0.0f);
    const float brake = std::max(in.brake, 0.0f);
    const bool tyre = in.grip > 0.0f && in.curve;
    const float invScale = 1.0f / in.slipScale;
    // Spin torque per rad/s of spin, per unit of the curve's slope.
    const float reaction = tyre ? r * r * in.grip * invScale : 0.0f;
    // Tyre force per rad/s of spin, per unit of the curve's slope.
    const float forcePerSpin = tyre ? r * in.grip * invScale : 0.0f;
    // Slip per rad/s of spin.
    const float slipPerSpin = std::max(r, 1e-6f) * invScale;
    float omega = in.omega;
    float forceSum = 0.0f;  // force times sub-steps
    int left = n;
    while (left > 0) {
        float force = 0.0f, stiffness = 0.0f, slope = 0.0f;
        const float slip = tyre ? (omega * r - in.groundSpeed) * invScale : 0.0f;
        if (tyre) {
            float value = 0.0f;
            in.curve->evaluate(slip, value, slope);
            force = sign(slip) * value * in.grip;
            // A falling curve is taken as flat: a negative stiffness would let the spin run
            // away within the sub-step.
            stiffness = std::max(slope, 0.0f) * reaction;
        }
        const float torque = in.motor - r * force - c * omega;
        const float k = stiffness + c;

        int m = 1;
        if (!eachSubstep) {
            if (omega == 0.0f && std::fabs(torque) <= brake) {
                // Held still by the brake: every sub-step left starts from the same state.
                m = left;
            } else if (slope >= 0.0f) {
                // The spin moves by at most |torque| / inertia per second and never further
                // than the line's balance, |torque| / k.
                const float push = std::fabs(torque) + brake;
                float reach = push * static_cast<float>(left) * h * invInertia;
                if (k > 0.0f) reach = std::min(reach, push / k);
                // The line leaves the curve by half its bend times the slip covered, squared.
                const float bend = tyre ? in.curve->bendNear(slip, reach * slipPerSpin) : 0.0f;
                const float covered = reach * slipPerSpin;
                if (0.5f * bend * covered * covered <= kBendTolerance) {
                    m = left;
                } else {
                    // As many sub-steps as keep the change within what is allowed: along the
                    // exponential when the line has a balance and the bound is near it, else
                    // at full torque (the smaller answer, and close to the other below).
                    const float allowed = std::sqrt(2.0f * kBendTolerance / bend) / slipPerSpin;
                    // -ln(1 - q) / k I; its series' first terms, all positive, never
                    // overstate the time (and need no logarithm).
                    const float q = k > 0.0f ? allowed * k / push : 0.0f;
                    const float t =
                        q > 0.05f
                            ? (q < 1.0f ? q * (1.0f + q * (0.5f + q * (1.0f / 3))) / k * inertia
                                        : 1e9f)
                            : allowed * inertia / push;
                    // (Written so that a time that is not a number takes the rest at once
                    // rather than reach the integer conversion.)
                    m = !(t < static_cast<float>(left) * h)
                            ? left
                            : std::clamp(static_cast<int>(t / h), 1, left);
                }
                // A brake that may stop the wheel within is taken a sub-step at a time, as
                // the stop is not on the line.
                if (brake > 0.0f && m > 1 &&
                    std::fabs(omega) <= push * static_cast<float>(m) * h * invInertia)
                    m = 1;
            }
        }

        // The line's solution over H = m h: d(omega) = torque / k * (1 - exp(-x)) with
        // x = k H / I, and its mean over the interval torque / k * (1 - (1 - exp(-x)) / x).
        const float span = static_cast<float>(m) * h;
        const float x = k * span * invInertia;
        float phi, psi;  // (1 - e^-x) / x and (1 - phi) / x
        if (x > 0.5f) {
            const float invX = 1.0f / x;
            phi = -std::expm1(-x) * invX;
            psi = (1.0f - phi) * invX;
        } else {
            // Their series, as 1 - phi would lose most of its figures to cancellation (the
            // terms left out are below a float's resolution here).
            psi = 1.0f / 2 -
                  x * (1.0f / 6 -
                       x * (1.0f / 24 -
                            x * (1.0f / 120 -
                                 x * (1.0f / 720 - x * (1.0f / 5040 - x * (1.0f / 40320))))));
            phi = 1.0f - x * psi;
        }
        const float scale = span * invInertia;
        const float gain = scale * phi;
        const float unbraked = omega + torque * gain;
        const float stop = brake * gain;
        out.held = std::fabs(unbraked) <= stop;
        float meanChange;
        float next;
        if (out.held) {
            next = 0.0f;
            // It comes to rest within the interval: about half its spin on average.
            meanChange = -0.5f * omega;
        } else {
            const float turn = sign(unbraked);
            next = unbraked - turn * stop;
            meanChange = (torque - turn * brake) * scale * psi;
        }
        const float meanForce = force + std::max(slope, 0.0f) * forcePerSpin * meanChange;
        forceSum += meanForce * static_cast<float>(m);
        out.turned += (omega + meanChange) * span;
        omega = next;
        left -= m;
        ++out.solves;
    }
    out.omega = omega;
    out.force = forceSum / static_cast<float>(n);
    return out;
}

}  // namespace sky
