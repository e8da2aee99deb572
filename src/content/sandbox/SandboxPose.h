#pragma once
// Where to draw a simulated body this frame: between its last two physics steps by the
// world's interpolation fraction, so the car glides at any frame rate instead of jumping
// from step to step.
#include "platform/core/Engine.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Transform.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace sky {

struct SandboxPose {
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

inline SandboxPose SandboxDrawPose(const Rigidbody& body) {
    // Before the body is in the world (a scene still being built) its object holds the pose.
    if (!body.bulletBody()) return {body.transform().position(), body.transform().rotation()};
    const PhysicsWorld* world = body.engine().system<PhysicsWorld>();
    const float alpha = world ? world->interpolationAlpha(body.engine().time()) : 1.0f;
    return {body.interpolatedPosition(alpha), body.interpolatedRotation(alpha)};
}

}  // namespace sky
