#pragma once
// A simulated body. Its shape is every collider on its object and below it (down to the next
// body); its pose is written back to the object's transform after every physics step.
// Moving the transform by hand teleports the body.
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/MathUtil.h"

class btRigidBody;
class btCompoundShape;

namespace sky {

class Collider;
class PhysicsWorld;
class WheelCollider;
struct WheelBodyState;

/// How a force or torque is applied.
enum class ForceMode {
    Force = 0,           ///< continuous, N, over the step; mass matters
    Acceleration = 1,    ///< continuous, m/s², over the step; mass ignored
    Impulse = 2,         ///< at once, N·s; mass matters
    VelocityChange = 3,  ///< at once, m/s; mass ignored
};

class Rigidbody : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    float mass() const { return mass_; }
    void setMass(float kg);
    /// Linear drag: each step the velocity is multiplied by max(0, 1 - drag * step).
    float drag() const { return drag_; }
    void setDrag(float d) { drag_ = d < 0.0f ? 0.0f : d; }
    /// Angular drag, the same rule for the angular velocity.
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float d) { angularDrag_ = d < 0.0f ? 0.0f : d; }
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool on);
    /// A kinematic body is moved only by its transform and pushes others without being pushed.
    bool isKinematic() const { return kinematic_; }
    void setIsKinematic(bool on);
    bool freezeRotation() const { return freezeRotation_; }
    void setFreezeRotation(bool on);

    /// Centre of mass in the object's local space. Until set it is the centre of the
    /// colliders' bounds.
    Vec3 centerOfMass() const { return com_; }
    void setCenterOfMass(const Vec3& local);
    void resetCenterOfMass();
    Vec3 worldCenterOfMass() const;
    /// Principal moments of inertia (kg·m²) about the centre of mass, body axes.
    Vec3 inertiaTensor() const;

    Vec3 velocity() const;
    void setVelocity(const Vec3& v);
    /// rad/s, world axes.
    Vec3 angularVelocity() const;
    void setAngularVelocity(const Vec3& w);
    /// Velocity of the body at a world point.
    Vec3 getPointVelocity(const Vec3& worldPoint) const;

    void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void addRelativeForce(const Vec3& localForce, ForceMode mode = ForceMode::Force);
    void addTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    void addRelativeTorque(const Vec3& localTorque, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(const Vec3& force, const Vec3& worldPosition,
                            ForceMode mode = ForceMode::Force);

    /// rad/s; the angular speed is clamped to it after every step. Default 7.
    float maxAngularVelocity() const { return maxAngularVelocity_; }
    void setMaxAngularVelocity(float w) { maxAngularVelocity_ = w < 0.0f ? 0.0f : w; }
    /// m/s; the most a body is moved per second to resolve an overlap. Default 10.
    float maxDepenetrationVelocity() const { return maxDepenetration_; }
    void setMaxDepenetrationVelocity(float v) { maxDepenetration_ = v < 0.0f ? 0.0f : v; }

    /// With interpolation on, interpolatedPosition/Rotation give the pose between the last
    /// two physics steps for drawing.
    bool interpolation() const { return interpolate_; }
    void setInterpolation(bool on) { interpolate_ = on; }
    /// Swept tests stop a fast body passing through thin walls within one step.
    bool continuousCollisionDetection() const { return ccd_; }
    void setContinuousCollisionDetection(bool on);

    /// Pose of the object's origin as simulated (the transform after the last step).
    Vec3 position() const;
    Quat rotation() const;
    /// Pose of the object's origin at `alpha` (0 = previous step, 1 = last step). Without
    /// interpolation it is the last step's pose.
    Vec3 interpolatedPosition(float alpha) const;
    Quat interpolatedRotation(float alpha) const;

    /// Puts the body at a pose at once (velocity kept).
    void teleport(const Vec3& position, const Quat& rotation);

    /// The physics wheels attached to this body.
    const std::vector<WheelCollider*>& wheels() const { return wheels_; }
    /// Sub-step settings of the wheels: below `speedThreshold` m/s the wheels integrate in
    /// `stepsBelowThreshold` sub-steps per physics step, above it in `stepsAboveThreshold`.
    void configureVehicleSubsteps(float speedThreshold, int stepsBelowThreshold,
                                  int stepsAboveThreshold);
    float substepSpeedThreshold() const { return substepThreshold_; }
    int substepsBelow() const { return stepsBelow_; }
    int substepsAbove() const { return stepsAbove_; }

    /// Velocity at a world point as it was before the last step was integrated (contact
    /// notices report impact speeds with it).
    Vec3 preStepVelocityAt(const Vec3& worldPoint) const {
        return preStepVelocity_ + glm::cross(preStepAngular_, worldPoint - preStepCom_);
    }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    /// The Bullet body (physics layer and benchmarks only); null while not in a world.
    btRigidBody* bulletBody() const { return body_.get(); }

private:
    friend class PhysicsWorld;
    friend class Collider;
    friend class WheelCollider;
    friend class WheelSolver;

    void rebuildShape();  // from the bound colliders
    void updateMassProperties();
    void applyFlags();
    // Teleports when the object was moved by hand; `asMotion` keeps the previous pose as
    // where the body came from (kinematic bodies get their speed from it).
    void pullTransform(bool asMotion = false);
    void pushTransform();  // write the simulated pose to the object
    Vec3 comWorldOffset() const;

    PhysicsWorld* world_ = nullptr;
    std::unique_ptr<btRigidBody> body_;
    std::unique_ptr<btCompoundShape> compound_;
    std::vector<Collider*> colliders_;
    std::vector<WheelCollider*> wheels_;
    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    float maxAngularVelocity_ = 7.0f;
    float maxDepenetration_ = 10.0f;
    float substepThreshold_ = 5.0f;
    int stepsBelow_ = 5;
    int stepsAbove_ = 1;
    Vec3 com_{0.0f};
    Vec3 prevPosition_{0.0f}, currPosition_{0.0f};
    Quat prevRotation_{1, 0, 0, 0}, currRotation_{1, 0, 0, 0};
    Vec3 preStepVelocity_{0.0f}, preStepAngular_{0.0f};
    Vec3 preStepCom_{0.0f};
    // The body's rotation matrix before the step, row by row as Bullet keeps it (the swept
    // test alone turns it into a rotation, and only for a body that moved far).
    glm::mat3 preStepBasis_{1.0f};
    float ccdThreshold_ = 0.0f;  // m per step above which the swept test runs
    // What the swept test stopped the body at in this step (it halts a hair short, so no
    // contact manifold holds the touch): reported with the step's collision notices.
    bool sweptStop_ = false;
    Collider* sweptOwn_ = nullptr;
    Collider* sweptOther_ = nullptr;
    Vec3 sweptPoint_{0.0f};
    Vec3 sweptNormal_{0.0f};  // from the surface towards the body
    // What the wheels' sprung masses were last shared from (mass, centre, wheel mounts).
    std::vector<float> sprungKey_;
    std::vector<const void*> sprungMounts_;
    // The wheel solver's own state for this body: the ground it keeps, its working lists.
    std::unique_ptr<WheelBodyState> wheelState_;
    unsigned syncedVersion_ = ~0u;
    bool comSet_ = false;
    bool useGravity_ = true;
    bool kinematic_ = false;
    bool freezeRotation_ = false;
    bool interpolate_ = false;
    bool ccd_ = false;
    bool shapeDirty_ = true;
};

}  // namespace sky
