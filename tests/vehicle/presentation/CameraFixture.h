#pragma once
// The car on the shared test course with a camera list of the test's choosing, driven frame
// by frame, and where things are drawn between physics steps.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/PhysicsWorld.h"
#include "vehicle/CarRig.h"
#include "vehicle/presentation/CameraRecords.h"

namespace sky::test {

/// One camera to put on the car in place of the prefab's.
struct CameraMount {
    CameraTypeClass::RotType kind = CameraTypeClass::RotType::LookAtThePlayer;
    Vec3 position{0.0f};   ///< in the car's frame, or in the world when worldPlaced
    float yawDegrees = 0;  ///< about up, in the same frame
    bool worldPlaced = false;
    bool internal = false;
    float volume = 1.0f;
};

/// Replaces the car's cameras with `mounts` (in that order); for DriveSceneOptions::tune.
void mountCameras(RavoVehicleController& car, const std::vector<CameraMount>& mounts);

/// The object of camera `index` of the car.
Transform& cameraTransform(const RavoVehicleController& car, int index);

/// Where a point that moves with the car, standing at `p` now, is drawn this frame
/// (worked out here from the body's two last steps, not by the game's code).
Vec3 drawnPoint(const CarRig& rig, const Vec3& p);

/// Holds the car at `kmh` along its heading with the throttle, for `frames` frames of `dt`;
/// `each` runs before every frame (inputs) and `after` after it (measurements).
void cruise(CarRig& rig, float kmh, int frames, float dt,
            const std::function<void(int frame)>& each = {},
            const std::function<void(int frame)>& after = {});

/// Angle in degrees between where `cam` looks and the direction to `point`.
float aimError(const Transform& cam, const Vec3& point);

}  // namespace sky::test
