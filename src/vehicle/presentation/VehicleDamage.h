#pragma once
// Collision damage: a hard enough hit shakes the camera, plays a random collision sound,
// costs the car life in proportion to the impact speed (never below 0.01) and is queued so
// that the body meshes dent around the impact point on a later physics step. A dent moves
// vertices along the impact direction within a radius, never farther than a limit from
// where they started; disabling the car puts every vertex back.
#include <optional>
#include <vector>

#include "platform/core/MathUtil.h"

namespace sky {

class GameObject;
class RavoVehicleController;
class Transform;
struct Collision;

class VehicleDamage {
public:
    /// Impacts at or below this relative speed do nothing at all.
    static constexpr float kHarmlessSpeed = 5.0f;  ///< m/s
    /// Life never drops below this: the car is never wrecked outright.
    static constexpr float kLeastLife = 0.01f;

    /// A collision of the car's colliders has begun.
    static void GatherImpact(RavoVehicleController& car, const Collision& collision);

    /// What the current camera's impact shake is: its amplitude and whether the camera goes
    /// back to where it was afterwards. None when the car has no cameras or its tremor is 0.
    struct Shake {
        float shakeValue = 0;
        bool returnStartPosition = false;
    };
    static std::optional<Shake> ImpactShake(const RavoVehicleController& car);

    /// Dents one body mesh: `meshHolder` carries the mesh, `originalMesh` its undamaged
    /// vertices, `localTransform` the frame the vertices are in; the point and the velocity
    /// are in world space.
    static void DeformMesh(RavoVehicleController& car, GameObject& meshHolder,
                           const std::vector<Vec3>& originalMesh, Transform& localTransform,
                           const Vec3& contactPoint, const Vec3& contactVelocity);

    /// When the car is enabled: the undamaged vertices of every damage mesh, each mesh
    /// marked as changing often.
    static void KeepOriginalDamageMeshes(RavoVehicleController& car);
    /// When the car is disabled: every damage mesh gets its undamaged vertices back.
    static void RestoreDamageMeshes(RavoVehicleController& car);
};

}  // namespace sky
