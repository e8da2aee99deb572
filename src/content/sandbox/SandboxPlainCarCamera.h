#pragma once
// The plain car's view: it hangs behind and above the plain car, swings round with its
// heading and looks just above its roof. The game's car brings cameras of its own; the plain
// car (the stand-in on a course of a test's own, or when the game's car cannot be built) has
// none, and this is all it needs to be driven and watched.
#include "platform/core/Component.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Ref.h"

namespace sky {

class Rigidbody;

class SandboxPlainCarCamera : public Component {
public:
    Ref<Rigidbody> target;                    ///< the plain car's body, followed where it is drawn
    static constexpr float kDistance = 6.5f;  ///< m behind the car
    static constexpr float kHeight = 2.3f;    ///< m above the car's origin
    static constexpr float kLookHeight = 0.9f;   ///< m above the car's origin, aimed at
    static constexpr float kCloseRate = 10.0f;   ///< 1/s, closing on where it belongs
    static constexpr float kHeadingRate = 4.0f;  ///< 1/s, swinging round behind a turn

    /// Puts the camera where it belongs at once, so the first picture shows the car.
    void snap();

    void onStart() override { snap(); }
    void onLateUpdate() override;

private:
    bool carPose(Vec3& position, Vec3& flatForward) const;
    void place(const Vec3& carPosition, float dt);

    Vec3 heading_{0.0f, 0.0f, 1.0f};  // flat unit vector the camera sits behind
    bool placed_ = false;
};

}  // namespace sky
