#pragma once
// The spin of one physics wheel over one physics step: motor, brake, the wheel's own damping
// and the tyre's forward force, sub-stepped as the body's sub-step setting says.
//
// Within a sub-step the tyre's force is taken as a straight line through its value and slope
// at the sub-step's start, and the spin follows that line exactly (an exponential approach to
// the line's balance), so the answer does not ring or lag however stiff the tyre is. Sub-steps
// that one line serves as well as their own would (the slip they cover is too short for the
// curve's bend to move the force off the line by a ten-thousandth of the grip) share one
// solve: the same answer as every sub-step on its own, in far fewer solves when the wheel
// rolls steadily.
#include <cmath>

#include "platform/physics/WheelTypes.h"

namespace sky {

/// A friction curve with its divisions done once, and how sharply it bends.
struct TyreCurve {
    explicit TyreCurve(const WheelFrictionCurve& c);
    /// The same shape as WheelFrictionCurve::evaluate, with its slope.
    void evaluate(float slip, float& value, float& slope) const {
        const float s = std::fabs(slip);
        if (s <= e) {
            const float u = 1.0f - s * invE;
            value = ev * (1.0f - u * u);
            slope = 2.0f * ev * u * invE;
        } else if (s >= a) {
            value = av;
            slope = 0.0f;
        } else {
            const float t = (s - e) * invSpan;
            value = ev + (av - ev) * t * t * (3.0f - 2.0f * t);
            slope = (av - ev) * 6.0f * t * (1.0f - t) * invSpan;
        }
    }

    /// The largest second derivative of the curve's factor over slips whose size lies
    /// within `range` of |slip|.
    float bendNear(float slip, float range) const;

    float e, invE, a, invSpan, ev, av;
    float riseBend, fallBend;  // second derivatives' bounds on the rise and the fall
};

struct WheelSpinInputs {
    float omega = 0.0f;                ///< rad/s at the step's start
    float inertia = 1.0f;              ///< kg·m²
    float radius = 0.5f;               ///< m
    float damping = 0.0f;              ///< N·m·s
    float motor = 0.0f;                ///< N·m
    float brake = 0.0f;                ///< N·m, never negative
    float groundSpeed = 0;             ///< m/s of the patch along the tyre's rolling direction
    float slipScale = 1;               ///< m/s the slip is measured against (never below the floor)
    float grip = 0.0f;                 ///< N per unit of the curve's factor; 0 in the air
    const TyreCurve* curve = nullptr;  ///< needed when grip > 0
};

struct WheelSpinResult {
    float omega = 0.0f;   ///< rad/s at the step's end
    float turned = 0.0f;  ///< rad the wheel turned in the step
    /// N, the tyre's force on the body along its rolling direction, averaged over the step.
    float force = 0.0f;
    bool held = false;  ///< the brake holds the wheel still at the step's end
    int solves = 0;     ///< how many sub-step solves it took
};

/// Integrates the spin over `dt` in `substeps` sub-steps. With `eachSubstep` every sub-step
/// is solved on its own (for checking that shared solves change nothing).
WheelSpinResult integrateWheelSpin(const WheelSpinInputs& in, float dt, int substeps,
                                   bool eachSubstep = false);

}  // namespace sky
