#pragma once
// The physics-wheel model: suspension, tyre forces and wheel spin for every wheel of one body,
// run by the world before it integrates the step.
#include <vector>

namespace sky {

class PhysicsWorld;
class Rigidbody;
class WheelCollider;

class WheelSolver {
public:
    /// Casts each wheel's suspension ray, applies spring, damper and tyre forces to the body
    /// (and the reaction to a body underneath), and integrates each wheel's spin over the
    /// body's sub-steps.
    static void solve(PhysicsWorld& world, Rigidbody& body, float dt);
    /// Shares the body's mass between its wheels by where they stand around the centre of
    /// mass (the lightest sharing that balances; never negative).
    static void shareSprungMass(Rigidbody& body);

    /// Below this ground speed (m/s) slips are measured against it instead, and the tyre
    /// holds like static friction.
    static constexpr float kSlipSpeedFloor = 0.5f;
};

}  // namespace sky
