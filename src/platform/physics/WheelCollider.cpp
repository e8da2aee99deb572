/*
 * Keeps a wheel's settings within usable ranges, enters and leaves the physics world as the
 * component is enabled and disabled, and hands out the wheel's pose, contact and spin. The poses,
 * the steer turn and the forward tyre curve are kept in mutable fields beside the inputs they came
 * from, and are worked out again when those inputs differ. These const methods therefore write to
 * the wheel without a lock and must not run on one wheel from several threads at once.
 */
#include "platform/physics/WheelCollider.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <numbers>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace sky {

WheelCollider::WheelCollider() = default;

WheelCollider::~WheelCollider() {
    if (world_) world_->removeWheel(*this);
}

// A zero, negative or non-finite radius is ignored and the old one stays.
void WheelCollider::setRadius(float r) {
    if (std::isfinite(r) && r > 0.0f) radius_ = r;
}

void WheelCollider::setMass(float kg) {
    if (std::isfinite(kg) && kg > 0.0f) mass_ = kg;
}

// Each field is judged alone: a spring of NaN, a damper of -5 and a target of 1.5 leave the old
// spring, a damper of 0 and a target of 1.
void WheelCollider::setSuspensionSpring(const JointSpring& s) {
    spring_.spring = std::isfinite(s.spring) ? std::max(s.spring, 0.0f) : spring_.spring;
    spring_.damper = std::isfinite(s.damper) ? std::max(s.damper, 0.0f) : spring_.damper;
    spring_.targetPosition = std::isfinite(s.targetPosition)
                                 ? std::clamp(s.targetPosition, 0.0f, 1.0f)
                                 : spring_.targetPosition;
}

// A turn is 2 pi radians, so 10 rad/s is about 95.5 rpm.
float WheelCollider::rpm() const {
    return omega_ * 60.0f / (2.0f * std::numbers::pi_v<float>);
}

void WheelCollider::GetWorldPose(Vec3& position, Quat& rotation) const {
    const Transform& t = transform();
    // Asked several times a frame (wheel meshes, sounds, marks) for a pose that changes once
    // a physics step or when the car is drawn between steps.
    const unsigned version = t.version();
    // The version stands for the mount's own movement; spin, steer and drop can change without it
    // and need their own comparison.
    if (worldPose_.version == version && worldPose_.spin == spin_ &&
        worldPose_.steer == steerAngle_ && worldPose_.drop == travel_ - compression_) {
        position = worldPose_.position;
        rotation = worldPose_.rotation;
        return;
    }
    const Quat mount = t.rotation();
    const Vec3 up = mount * kWorldUp;
    // The wheel hangs by the travel not yet used: a travel of 0.3 with a compression of 0.1 puts
    // it 0.2 m below the mount.
    position = t.position() - up * (travel_ - compression_);
    const float spinDeg = spin_ * 180.0f / std::numbers::pi_v<float>;
    // The rightmost turn applies first: spin about the axle, then steer, then the mount, so the
    // axle swings with the steer.
    rotation = mount * steerTurn() * AngleAxis(spinDeg, kWorldRight);
    worldPose_ = {version, spin_, steerAngle_, travel_ - compression_, position, rotation};
}

void WheelCollider::mountPose(Vec3& position, Quat& rotation) const {
    const Transform& t = transform();
    if (t.version() == poseVersion_) {
        position = posePosition_;
        rotation = poseRotation_;
        return;
    }
    poseVersion_ = t.version();
    const Transform* parent = t.parent();
    // The shortcut needs a parent that is itself top-level, since only then is the parent's local
    // pose its world pose. Other mounts ask the transform.
    if (!parent || parent->parent()) {
        position = posePosition_ = t.position();
        rotation = poseRotation_ = t.rotation();
        return;
    }
    // The parent's matrix is translation x rotation x scale; the mount's position is that
    // matrix's columns weighted by the local position and summed in the order the product
    // of the two matrices sums them, so the figures are the transform's own to the bit.
    const Quat& q = parent->localRotation();
    const glm::mat3 r = glm::mat3_cast(q);
    const Vec3& s = parent->localScale();
    const Vec3& p = t.localPosition();
    position = posePosition_ =
        ((r[0] * s.x * p.x + r[1] * s.y * p.y) + r[2] * s.z * p.z) + parent->localPosition();
    rotation = poseRotation_ = glm::normalize(q * t.localRotation());
}

const Quat& WheelCollider::steerTurn() const {
    // The kept turn starts as the one for angle 0, so a wheel that was never steered builds
    // nothing here.
    if (std::bit_cast<std::uint32_t>(steerAngle_) != std::bit_cast<std::uint32_t>(turnAngle_)) {
        turnAngle_ = steerAngle_;
        turn_ = AngleAxis(steerAngle_, kWorldUp);
    }
    return turn_;
}

const TyreCurve& WheelCollider::forwardTyreCurve() const {
    // The byte comparison relies on the struct being five floats without padding, as padding bytes
    // could differ between equal curves.
    static_assert(sizeof(WheelFrictionCurve) == 5 * sizeof(float));
    if (std::memcmp(&tyreCurveOf_, &forward_, sizeof forward_) != 0) {
        tyreCurveOf_ = forward_;
        tyreCurve_ = TyreCurve(forward_);
    }
    return tyreCurve_;
}

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
    if (!grounded_) return false;
    hit = hit_;
    return true;
}

void WheelCollider::ConfigureVehicleSubsteps(float speedThreshold, int stepsBelowThreshold,
                                             int stepsAboveThreshold) {
    // Without an attached body the search goes up through the object's parents.
    Rigidbody* body = body_ ? body_ : getComponentInParentBody();
    if (!body) {
        Log::warning("Wheel '" + gameObject().name() +
                     "' has no rigid body above it; its sub-step settings are ignored");
        return;
    }
    body->configureVehicleSubsteps(speedThreshold, stepsBelowThreshold, stepsAboveThreshold);
}

Rigidbody* WheelCollider::getComponentInParentBody() const {
    return gameObject().getComponentInParent<Rigidbody>();
}

void WheelCollider::onEnable() {
    if (PhysicsWorld* w = engine().system<PhysicsWorld>()) w->addWheel(*this);
}

void WheelCollider::onDisable() {
    if (world_) world_->removeWheel(*this);
}

void WheelCollider::onDestroy() {
    if (world_) world_->removeWheel(*this);
}

}  // namespace sky
