#pragma once
// Plain records of the physics wheel: its spring, its friction curves and its ground hit.
#include "platform/core/MathUtil.h"

namespace sky {

class Collider;

/// Suspension spring. targetPosition is the rest point along the travel as a fraction of it
/// (0 = fully extended, 1 = fully compressed); the sprung mass settles there.
struct JointSpring {
    float spring = 35000.0f;      ///< N/m
    float damper = 4500.0f;       ///< N·s/m
    float targetPosition = 0.5f;  ///< 0..1
};

/// Tyre force factor against slip: rises from 0 to the extremum, falls to the asymptote and
/// stays flat beyond it. The factor times the stiffness times the wheel's load is the force.
struct WheelFrictionCurve {
    float extremumSlip = 0.4f;
    float extremumValue = 1.0f;
    float asymptoteSlip = 0.8f;
    float asymptoteValue = 0.5f;
    float stiffness = 1.0f;

    /// Factor at |slip| (stiffness not applied).
    float evaluate(float slip) const;
    /// Slope of the factor at |slip| (stiffness not applied), for the implicit wheel update.
    float slope(float slip) const;
    /// Both at once (the wheel's inner loop asks for the pair).
    void evaluate(float slip, float& value, float& slopeOut) const;
};

/// Forward curve and sideways curve defaults of a fresh wheel.
WheelFrictionCurve defaultForwardFriction();
WheelFrictionCurve defaultSidewaysFriction();

struct WheelHit {
    Vec3 point{0.0f};              ///< contact point on the ground
    Vec3 normal{0.0f};             ///< ground normal there
    Vec3 forwardDir{0.0f};         ///< rolling direction of the tyre, in the ground plane
    Vec3 sidewaysDir{0.0f};        ///< right of the rolling direction, in the ground plane
    float force = 0.0f;            ///< N, suspension force this step
    float forwardSlip = 0.0f;      ///< (surface speed - ground speed) / |ground speed|; -1 locked
    float sidewaysSlip = 0.0f;     ///< rad, slip angle
    Collider* collider = nullptr;  ///< the collider touched
};

}  // namespace sky
