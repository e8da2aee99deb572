#pragma once
// A plain chase camera for the sandbox: it hangs behind and above the car, turns with the
// car's heading and looks at a point just above the car's roof. It stands in until the
// game's own camera rig is built.
#include "platform/core/Component.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Ref.h"

namespace sky {

class GameObject;

class SandboxChaseCamera : public Component {
public:
    Ref<GameObject> target;        ///< the car; drawn pose when it has a rigid body
    float distance = 6.5f;         ///< m behind the car
    float height = 2.3f;           ///< m above the car's origin
    float lookHeight = 0.9f;       ///< m above the car's origin, where the camera aims
    float positionSharpness = 10;  ///< 1/s, how fast the camera closes on where it belongs
    float headingSharpness = 4;    ///< 1/s, how fast it swings round behind a turning car

    /// Puts the camera where it belongs at once (scene start, teleports).
    void snap();

    void onStart() override { snap(); }
    void onLateUpdate() override;

private:
    bool targetPose(Vec3& position, Vec3& flatForward) const;
    void place(const Vec3& carPosition, float dt);

    Vec3 heading_{0.0f, 0.0f, 1.0f};  // flat unit vector the camera sits behind
    bool placed_ = false;
};

}  // namespace sky
