/*
 * Works out once, in the constructor, how the car's drawn pose differs from its simulated one,
 * then maps points and rotations by that difference. Each early return there leaves shifted_
 * false, and the mappings then hand back their input unchanged.
 */
#include "vehicle/presentation/VehicleDrawPose.h"

#include "platform/core/Engine.h"
#include "platform/core/Transform.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace sky {

VehicleDrawPose::VehicleDrawPose(const Transform& car, const Rigidbody* body) : car_(&car) {
    if (!body || !body->bulletBody() || !body->interpolation() || body->isKinematic()) return;
    const PhysicsWorld* world = body->engine().system<PhysicsWorld>();
    if (!world || !world->interpolatesForDrawing()) return;
    // A body whose object was moved by hand since the step is drawn where its object is.
    const Vec3 simulated = body->position();
    const Vec3 now = car.position();
    if (glm::length(now - simulated) > 1e-4f) return;
    const float alpha = PhysicsWorld::interpolationAlpha(body->engine().time());
    simulatedPosition_ = now;
    drawnPosition_ = body->interpolatedPosition(alpha);
    // The turn that leads from the present rotation to the drawn one, applied on the left in world
    // space.
    toDrawn_ = glm::normalize(body->interpolatedRotation(alpha) * glm::inverse(car.rotation()));
    shifted_ = true;
}

Vec3 VehicleDrawPose::drawn(const Vec3& simulated) const {
    if (!shifted_) return simulated;
    // With the car at x = 10 but drawn unturned at 9.8, a point at (10, 2, 0) comes out at (9.8,
    // 2, 0).
    return drawnPosition_ + toDrawn_ * (simulated - simulatedPosition_);
}

Quat VehicleDrawPose::drawn(const Quat& simulated) const {
    return shifted_ ? toDrawn_ * simulated : simulated;
}

bool VehicleDrawPose::carries(const Transform& object) const {
    return object.isChildOf(*car_);
}

Vec3 VehicleDrawPose::positionFor(bool viewerRides, const Transform& object) const {
    if (!carries(object)) return object.position();
    return pointFor(viewerRides, object.position());
}

}  // namespace sky
