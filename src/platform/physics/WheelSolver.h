#pragma once
// The physics-wheel model: suspension, tyre forces and wheel spin for every wheel of one body,
// run by the world before it integrates the step.
#include <vector>

#include "platform/core/MathUtil.h"
#include "platform/physics/WheelGroundQuery.h"

namespace sky {

class PhysicsWorld;
class Rigidbody;
class WheelCollider;

/// What the solver keeps for one body between steps: the ground near its wheels and its
/// working lists, so a step allocates nothing.
struct WheelBodyState {
    struct Mount {
        WheelCollider* wheel;
        Quat rotation;
        Vec3 position, up, forward;
    };
    WheelGroundQuery ground;
    std::vector<Mount> mounts;
    std::vector<WheelGroundQuery::Ray> rays;
    std::vector<WheelGroundQuery::Hit> hits;
};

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
