#pragma once
// A physics wheel on a body. Its object is the mount: the wheel's centre sits on the mount at
// full compression and `suspensionDistance` below it (along the mount's down axis) at full
// extension. Each physics step the world casts a ray down the travel, pushes the body up with
// the spring and damper, and drives the tyre with the friction curves; motor and brake
// torque turn the wheel, whose spin is integrated in the body's sub-steps.
#include <cmath>

#include "platform/core/Component.h"
#include "platform/core/MathUtil.h"
#include "platform/physics/WheelSpin.h"
#include "platform/physics/WheelTypes.h"

namespace sky {

class PhysicsWorld;
class Rigidbody;

class WheelCollider : public Component {
public:
    WheelCollider();
    ~WheelCollider() override;

    float radius() const { return radius_; }
    void setRadius(float r);
    float mass() const { return mass_; }
    void setMass(float kg);
    /// N·m·s: torque slowing the wheel per rad/s of spin.
    float wheelDampingRate() const { return dampingRate_; }
    void setWheelDampingRate(float r) { dampingRate_ = r < 0.0f ? 0.0f : r; }
    /// Suspension travel in metres.
    float suspensionDistance() const { return travel_; }
    void setSuspensionDistance(float m) { travel_ = m < 0.0f ? 0.0f : m; }
    const JointSpring& suspensionSpring() const { return spring_; }
    void setSuspensionSpring(const JointSpring& s);
    /// Where tyre and suspension forces act: metres above the tyre's bottom at the rest
    /// position, along the mount's up axis.
    float forceAppPointDistance() const { return forceAppPoint_; }
    void setForceAppPointDistance(float m) { forceAppPoint_ = m; }
    const WheelFrictionCurve& forwardFriction() const { return forward_; }
    void setForwardFriction(const WheelFrictionCurve& c) { forward_ = c; }
    const WheelFrictionCurve& sidewaysFriction() const { return sideways_; }
    void setSidewaysFriction(const WheelFrictionCurve& c) { sideways_ = c; }

    /// N·m, positive drives forward.
    float motorTorque() const { return motorTorque_; }
    void setMotorTorque(float t) { motorTorque_ = std::isfinite(t) ? t : 0.0f; }
    /// N·m, always slows the spin and never reverses it.
    float brakeTorque() const { return brakeTorque_; }
    void setBrakeTorque(float t) { brakeTorque_ = std::isfinite(t) && t > 0.0f ? t : 0.0f; }
    /// Degrees about the mount's up axis, positive to the right.
    float steerAngle() const { return steerAngle_; }
    void setSteerAngle(float deg) { steerAngle_ = std::isfinite(deg) ? deg : 0.0f; }

    /// Spin in revolutions per minute, positive rolling forward.
    float rpm() const;
    bool isGrounded() const { return grounded_; }
    /// kg of the body carried by this wheel (shared by the centre of mass between wheels).
    float sprungMass() const { return sprungMass_; }
    /// Centre and orientation of the visual wheel: suspension position, steer and spin.
    void GetWorldPose(Vec3& position, Quat& rotation) const;
    /// The contact of the last step; false (and the hit untouched) when the wheel is in the air.
    bool GetGroundHit(WheelHit& hit) const;
    /// Sets the sub-steps of every wheel on this wheel's body.
    void ConfigureVehicleSubsteps(float speedThreshold, int stepsBelowThreshold,
                                  int stepsAboveThreshold);

    Rigidbody* attachedRigidbody() const { return body_; }
    /// The mount's world position and rotation, the same values its transform gives. A car's
    /// wheel hangs straight under the car's top-level object, whose every move makes the
    /// mount's world matrix stale: for such a mount the pose is put together from the two
    /// local poses as that matrix would be, without building the matrix. Kept until the
    /// mount moves, for the car and the physics step read it in turn.
    void mountPose(Vec3& position, Quat& rotation) const;
    /// The steer's turn about the mount's up axis (AngleAxis(steerAngle(), up)), kept while
    /// the angle stays: the wheel's pose and its tyre's heading both ask for it every step.
    const Quat& steerTurn() const;
    /// The forward friction curve with its divisions done, kept while the curve stays.
    const TyreCurve& forwardTyreCurve() const;
    /// Suspension compression as a fraction of the travel (0 extended, 1 compressed).
    float compression() const { return travel_ > 0.0f ? compression_ / travel_ : 0.0f; }
    /// rad/s of the wheel's spin (the same as rpm, for tests and tuning).
    float angularVelocity() const { return omega_; }
    /// Sets the spin at once, for a body put into the world already moving (a replay, a
    /// car spawned at speed), so its tyres do not start by skidding.
    void setAngularVelocity(float radPerSecond) {
        omega_ = std::isfinite(radPerSecond) ? radPerSecond : 0.0f;
    }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend class PhysicsWorld;
    friend class WheelSolver;
    Rigidbody* getComponentInParentBody() const;

    PhysicsWorld* world_ = nullptr;
    Rigidbody* body_ = nullptr;

    float radius_ = 0.5f;
    float mass_ = 20.0f;
    float dampingRate_ = 0.25f;
    float travel_ = 0.3f;
    JointSpring spring_;
    float forceAppPoint_ = 0.0f;
    WheelFrictionCurve forward_ = defaultForwardFriction();
    WheelFrictionCurve sideways_ = defaultSidewaysFriction();
    float motorTorque_ = 0.0f;
    float brakeTorque_ = 0.0f;
    float steerAngle_ = 0.0f;

    // State written by the solver each step.
    float omega_ = 0.0f;        // rad/s
    float spin_ = 0.0f;         // rad, for the visual pose
    float compression_ = 0.0f;  // m, 0 = fully extended
    float sprungMass_ = 0.0f;
    bool grounded_ = false;
    WheelHit hit_;
    // The last mount pose handed out and the transform version it belongs to.
    /// The last answer of GetWorldPose and what it was worked out from.
    struct WorldPose {
        unsigned version = ~0u;
        float spin = 0, steer = 0, drop = 0;
        Vec3 position{0.0f};
        Quat rotation{1, 0, 0, 0};
    };
    mutable WorldPose worldPose_;
    mutable unsigned poseVersion_ = ~0u;
    mutable Vec3 posePosition_{0.0f};
    mutable Quat poseRotation_{1, 0, 0, 0};
    // The forward curve the kept tyre curve was made from (compared bit for bit).
    mutable WheelFrictionCurve tyreCurveOf_ = defaultForwardFriction();
    mutable TyreCurve tyreCurve_{tyreCurveOf_};
    // The turn of the last steer angle asked for (compared bit for bit, so -0 is its own).
    mutable float turnAngle_ = 0.0f;
    mutable Quat turn_ = AngleAxis(0.0f, kWorldUp);
};

}  // namespace sky
