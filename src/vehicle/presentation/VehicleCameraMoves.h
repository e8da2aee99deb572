#pragma once
// How each kind of car camera moves in one frame: the fixed mount that turns to the car, the
// head look from the driver's seat, the chase that is pulled in by walls, the orbit driven
// by the look and zoom inputs, the orbit that falls back to chasing, the ahead-facing camera
// with a lag, the cab camera that leans out of the window and the world-placed camera that
// follows within limits. The state they keep lives on the car (RavoVehicleController), so a
// camera picks up where it left off whenever it becomes current again.
//
// A mover is made for one frame: it takes the frame's times and where the car is drawn.
#include "platform/core/MathUtil.h"
#include "vehicle/presentation/CameraRecords.h"
#include "vehicle/presentation/VehicleDrawPose.h"

namespace sky {

class RavoVehicleController;
class Transform;

class VehicleCameraMoves {
public:
    explicit VehicleCameraMoves(RavoVehicleController& car);

    const VehicleDrawPose& pose() const { return pose_; }
    /// Where a camera takes the cameras' target to be, as one that rides with the car or as
    /// one of its own (the point 2 m above the car's origin when the target object has gone).
    Vec3 target(bool viewerRides) const;
    Vec3 target(const Transform& viewer) const { return target(pose_.carries(viewer)); }
    /// The first thing other than the car itself on the line from `from` toward `toward`
    /// within `length`; false when the line is clear.
    bool obstacle(const Vec3& from, const Vec3& toward, float length, Vec3& hitPoint) const;
    /// Where world-placed camera `index` belongs with the target at `target`, before any
    /// smoothing.
    Vec3 fixedGoal(int index, const Vec3& target) const;

    /// One frame of camera `index`, which must be set up.
    void move(int index);

private:
    struct Look {
        float x = 0, y = 0, zoom = 0;
    };
    /// The look and zoom inputs as the orbit takes them.
    Look orbitInputs() const;

    void firstPerson(int index, Transform& cam);
    void followPlayer(int index, Transform& cam, const Vec3& target);
    void orbital(int index, Transform& cam, const Vec3& target, const Look& look);
    void orbitalThatFollows(int index, Transform& cam, const Vec3& target);
    void straightStop(int index, Transform& cam);
    void leaningCab(int index, Transform& cam, bool internal);
    void fixedCamera(int index, Transform& cam, const Vec3& target);

    RavoVehicleController& car_;
    const CameraSettingsClass& settings_;
    VehicleDrawPose pose_;
    float dt_;       // s, scaled frame time
    float catchUp_;  // 1 / time scale: the head look and the orbit keep their pace in slow motion
};

}  // namespace sky
