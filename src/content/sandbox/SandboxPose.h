#pragma once
// Where to draw a simulated body this frame: between its last two physics steps by the
// world's interpolation fraction, so the car glides at any frame rate instead of jumping
// from step to step.
#include "platform/core/Engine.h"
#include "platform/core/MathUtil.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace sky {

struct SandboxPose {
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

inline SandboxPose SandboxDrawPose(const Rigidbody& body) {
    const float alpha = PhysicsWorld::interpolationAlpha(body.engine().time());
    return {body.interpolatedPosition(alpha), body.interpolatedRotation(alpha)};
}

}  // namespace sky
