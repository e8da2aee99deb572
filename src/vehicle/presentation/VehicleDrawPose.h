#pragma once
// Where the car is drawn this frame. During the frame the car's object (and everything it
// carries) stands where the last physics step left it; the picture shows the body between
// its last two steps. A camera carried by the car moves with it when it is drawn, so it can
// work in the car's simulated frame; a camera of its own (a chase or a world-placed camera)
// must aim at where the car will be drawn, or it sees the car stand still for a frame or two
// and then jump at every physics step.
#include "platform/core/MathUtil.h"

namespace sky {

class Rigidbody;
class Transform;

class VehicleDrawPose {
public:
    /// `car` is the car's object transform, `body` its rigid body (null for none).
    VehicleDrawPose(const Transform& car, const Rigidbody* body);

    /// True when the car is drawn away from its simulated pose this frame.
    bool shifted() const { return shifted_; }
    /// Where a point that moves with the car, given where it stands now, is drawn.
    Vec3 drawn(const Vec3& simulated) const;
    /// The same for a rotation.
    Quat drawn(const Quat& simulated) const;

    /// Whether `object` moves with the car (the car's object or below it).
    bool carries(const Transform& object) const;
    /// Where a viewer should take `object`'s origin to be: what the car carries is drawn at
    /// the in-between pose, unless the viewer rides with the car as well.
    Vec3 positionFor(bool viewerRides, const Transform& object) const;
    Vec3 positionFor(const Transform& viewer, const Transform& object) const {
        return positionFor(carries(viewer), object);
    }
    /// The same for a point that moves with the car (a ray's hit on a course wall does not).
    Vec3 pointFor(bool viewerRides, const Vec3& carPoint) const {
        return viewerRides ? carPoint : drawn(carPoint);
    }

private:
    const Transform* car_;
    Vec3 simulatedPosition_{0.0f}, drawnPosition_{0.0f};
    Quat toDrawn_{1.0f, 0.0f, 0.0f, 0.0f};  // simulated rotation -> drawn rotation
    bool shifted_ = false;
};

}  // namespace sky
