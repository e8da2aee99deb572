#pragma once
// A plain car for the sandbox: a box body on four physics wheels, rear-wheel drive, with
// throttle, brakes, reverse, handbrake and speed-sensitive steering and nothing more. It lets
// the course, camera, driver and sound be tried and tested on real wheels while the game's
// full car is being built; the sandbox uses the full car once it is there.
#include <array>

#include "content/sandbox/SandboxControls.h"
#include "platform/core/Component.h"
#include "platform/core/MathUtil.h"

namespace sky {

class Engine;
class GameObject;
class Rigidbody;
class WheelCollider;

class SandboxPlainCar : public Component {
public:
    /// Wheel order: front right, front left, rear right, rear left.
    enum Wheel { FrontRight = 0, FrontLeft = 1, RearRight = 2, RearLeft = 3 };

    SandboxControls controls;      ///< written by the driver every frame
    float motorTorque = 650;       ///< N·m per driven wheel at full throttle
    float brakeTorque = 1800;      ///< N·m per wheel at full brake
    float handbrakeTorque = 4000;  ///< N·m per rear wheel
    float steerAngleLow = 32;      ///< degrees at a standstill
    float steerAngleHigh = 9;      ///< degrees at steerFadeSpeed and above
    float steerFadeSpeed = 40;     ///< m/s
    float reverseBelow = 1.0f;     ///< m/s forward speed under which "brake" means reverse

    std::array<WheelCollider*, 4> wheels{};
    Rigidbody* body = nullptr;

    /// The car's dimensions, for the visuals.
    static constexpr Vec3 kBodySize{1.8f, 0.7f, 4.2f};    ///< m, the body box
    static constexpr Vec3 kBodyCentre{0.0f, 0.3f, 0.0f};  ///< m, the box's centre, local
    static constexpr float kWheelRadius = 0.34f;          ///< m
    static constexpr float kWheelWidth = 0.26f;           ///< m
    static constexpr float kTrackHalf = 0.82f;            ///< m, wheel centre from the middle
    static constexpr float kAxleFront = 1.35f;            ///< m ahead of the origin
    static constexpr float kAxleRear = -1.30f;            ///< m

    /// Builds the car (body, collider, four wheel mounts) with its origin at `position`,
    /// heading `headingDegrees` about +Y from +Z.
    static SandboxPlainCar& build(Engine& engine, const Vec3& position, float headingDegrees);

    /// m/s along the car's nose.
    float forwardSpeed() const;

    void onFixedUpdate() override;
};

}  // namespace sky
