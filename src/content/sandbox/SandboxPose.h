#pragma once
// Where to draw a simulated body this frame: between its last two physics steps, as the car's
// cameras take it (VehicleDrawPose), so the drawn car and the view that follows it agree at
// any frame rate.
#include "platform/core/Engine.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Transform.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "vehicle/presentation/VehicleDrawPose.h"

namespace sky {

struct SandboxPose {
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

inline SandboxPose SandboxDrawPose(const Rigidbody& body) {
    const Transform& object = body.transform();
    const VehicleDrawPose pose(object, &body);
    return {pose.drawn(object.position()), pose.drawn(object.rotation())};
}

}  // namespace sky
