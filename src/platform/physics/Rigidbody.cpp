/*
 * Keeps one Bullet body in step with its object. Setters store the wanted values and hand them to
 * Bullet once a body exists; a new centre of mass or kinematic state instead marks the shape
 * dirty, to be applied by rebuildShape. Bullet holds a pose at the centre of mass while the
 * transform holds the object's origin, so pullTransform and pushTransform convert between them
 * with the scaled com_. Both record the transform's version, which tells a move by hand from the
 * body's own write-back.
 */
#include "platform/physics/Rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/WheelSolver.h"

namespace sky {

using phys::toBt;
using phys::toGlm;

namespace {
bool finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
}  // namespace

Rigidbody::Rigidbody() = default;

Rigidbody::~Rigidbody() {
    if (world_) world_->removeBody(*this);
}

void Rigidbody::setMass(float kg) {
    // Zero is refused too, because Bullet takes a body of zero mass as immovable.
    if (!std::isfinite(kg) || kg <= 0.0f) {
        Log::warning("Rigidbody on '" + gameObject().name() + "': mass " + std::to_string(kg) +
                     " is not a positive number; kept at " + std::to_string(mass_));
        return;
    }
    mass_ = kg;
    updateMassProperties();
}

void Rigidbody::setUseGravity(bool on) {
    useGravity_ = on;
    applyFlags();
}

void Rigidbody::setIsKinematic(bool on) {
    if (on == kinematic_) return;
    kinematic_ = on;
    if (world_) {
        // The switch reaches Bullet through rebuildShape, which ends in updateMassProperties,
        // where the kinematic flag and mass are set. addForce and addTorque heed kinematic_ at
        // once.
        shapeDirty_ = true;
        world_->markBindingsDirty();
    }
}

void Rigidbody::setFreezeRotation(bool on) {
    freezeRotation_ = on;
    applyFlags();
}

void Rigidbody::setCenterOfMass(const Vec3& local) {
    if (!finite(local)) return;
    com_ = local;
    // Keeps rebuildShape from replacing com_ with the centre of the colliders' bounds.
    comSet_ = true;
    if (world_) {
        shapeDirty_ = true;
        world_->markBindingsDirty();
    }
}

void Rigidbody::resetCenterOfMass() {
    // com_ keeps its old value until rebuildShape works out the centre again.
    comSet_ = false;
    if (world_) {
        shapeDirty_ = true;
        world_->markBindingsDirty();
    }
}

Vec3 Rigidbody::comWorldOffset() const {
    // Scale comes before rotation, as com_ is in unscaled local units: (0, 1, 0) at scale 2 lies 2
    // m along the object's own up axis.
    return transform().rotation() * (com_ * transform().lossyScale());
}

Vec3 Rigidbody::worldCenterOfMass() const {
    if (body_) return toGlm(body_->getCenterOfMassPosition());
    return transform().position() + comWorldOffset();
}

Vec3 Rigidbody::inertiaTensor() const {
    if (!body_) return Vec3(0.0f);
    const btVector3 inv = body_->getInvInertiaDiagLocal();
    // A zero inverse stands for an axis that cannot be turned, as on a kinematic body; it is
    // reported as 0 instead of dividing by zero.
    auto inverse = [](float v) { return v > 0.0f ? 1.0f / v : 0.0f; };
    return Vec3(inverse(inv.x()), inverse(inv.y()), inverse(inv.z()));
}

Vec3 Rigidbody::velocity() const {
    return body_ ? toGlm(body_->getLinearVelocity()) : Vec3(0.0f);
}

void Rigidbody::setVelocity(const Vec3& v) {
    if (body_ && finite(v)) body_->setLinearVelocity(toBt(v));
}

Vec3 Rigidbody::angularVelocity() const {
    return body_ ? toGlm(body_->getAngularVelocity()) : Vec3(0.0f);
}

void Rigidbody::setAngularVelocity(const Vec3& w) {
    if (body_ && finite(w)) body_->setAngularVelocity(toBt(w));
}

Vec3 Rigidbody::getPointVelocity(const Vec3& worldPoint) const {
    if (!body_) return Vec3(0.0f);
    // Bullet wants the offset from the centre of mass in world axes. A spin of 2 rad/s about y
    // adds 6 m/s at a point 3 m out along x.
    return toGlm(
        body_->getVelocityInLocalPoint(toBt(worldPoint) - body_->getCenterOfMassPosition()));
}

void Rigidbody::addForce(const Vec3& force, ForceMode mode) {
    if (!body_ || kinematic_ || !finite(force)) return;
    switch (mode) {
        case ForceMode::Force:
            body_->applyCentralForce(toBt(force));
            break;
        case ForceMode::Acceleration:
            // Bullet divides by the mass again, which cancels it: 2 m/s² on 1000 kg is applied as
            // 2000 N.
            body_->applyCentralForce(toBt(force * mass_));
            break;
        case ForceMode::Impulse:
            body_->applyCentralImpulse(toBt(force));
            break;
        case ForceMode::VelocityChange:
            body_->setLinearVelocity(body_->getLinearVelocity() + toBt(force));
            break;
    }
}

void Rigidbody::addRelativeForce(const Vec3& localForce, ForceMode mode) {
    addForce(transform().rotation() * localForce, mode);
}

void Rigidbody::addTorque(const Vec3& torque, ForceMode mode) {
    if (!body_ || kinematic_ || !finite(torque)) return;
    switch (mode) {
        case ForceMode::Force:
            body_->applyTorque(toBt(torque));
            break;
        case ForceMode::Acceleration: {
            // Angular acceleration regardless of the inertia: torque = I * alpha, body axes.
            const btMatrix3x3& r = body_->getWorldTransform().getBasis();
            const Vec3 i = inertiaTensor();
            // The inertia is diagonal only in body axes, so the torque is turned into them (the
            // transpose is the inverse rotation), scaled per axis and turned back.
            const btVector3 local = r.transpose() * toBt(torque);
            body_->applyTorque(r * btVector3(local.x() * i.x, local.y() * i.y, local.z() * i.z));
            break;
        }
        case ForceMode::Impulse:
            body_->applyTorqueImpulse(toBt(torque));
            break;
        case ForceMode::VelocityChange:
            // Setting the velocity directly bypasses Bullet's angular factor, so it is multiplied
            // in here; otherwise a body with frozen rotation would start to spin.
            body_->setAngularVelocity(body_->getAngularVelocity() +
                                      toBt(torque) * body_->getAngularFactor());
            break;
    }
}

void Rigidbody::addRelativeTorque(const Vec3& localTorque, ForceMode mode) {
    addTorque(transform().rotation() * localTorque, mode);
}

void Rigidbody::addForceAtPosition(const Vec3& force, const Vec3& worldPosition, ForceMode mode) {
    if (!body_ || kinematic_ || !finite(force) || !finite(worldPosition)) return;
    const btVector3 rel = toBt(worldPosition) - body_->getCenterOfMassPosition();
    switch (mode) {
        case ForceMode::Force:
            body_->applyForce(toBt(force), rel);
            break;
        case ForceMode::Acceleration:
            body_->applyForce(toBt(force * mass_), rel);
            break;
        case ForceMode::Impulse:
            body_->applyImpulse(toBt(force), rel);
            break;
        case ForceMode::VelocityChange:
            // The centre of mass gains exactly the asked velocity (0.5 m/s on 1200 kg is 600 N·s),
            // while the spin from the offset still depends on the inertia.
            body_->applyImpulse(toBt(force * mass_), rel);
            break;
    }
}

void Rigidbody::setContinuousCollisionDetection(bool on) {
    ccd_ = on;
    applyFlags();
}

// This is the pose of the last sync, so a transform moved by hand shows here only after
// pullTransform.
Vec3 Rigidbody::position() const {
    return currPosition_;
}
Quat Rigidbody::rotation() const {
    return currRotation_;
}

Vec3 Rigidbody::interpolatedPosition(float alpha) const {
    if (!interpolate_) return currPosition_;
    // Clamped so the pose is never extrapolated: from x = 2 to x = 4, alpha 0.25 gives 2.5.
    return glm::mix(prevPosition_, currPosition_, std::clamp(alpha, 0.0f, 1.0f));
}

Quat Rigidbody::interpolatedRotation(float alpha) const {
    if (!interpolate_) return currRotation_;
    return glm::slerp(prevRotation_, currRotation_, std::clamp(alpha, 0.0f, 1.0f));
}

void Rigidbody::teleport(const Vec3& position, const Quat& rotation) {
    transform().setPosition(position);
    transform().setRotation(rotation);
    // Pulled as a jump, not as motion, so the previous pose equals the new one and drawing does
    // not glide between the two places.
    pullTransform();
}

void Rigidbody::configureVehicleSubsteps(float speedThreshold, int stepsBelowThreshold,
                                         int stepsAboveThreshold) {
    substepThreshold_ = std::isfinite(speedThreshold) ? std::max(speedThreshold, 0.0f) : 0.0f;
    // A wheel needs at least one integration per step; hundreds buy nothing but time.
    stepsBelow_ = std::clamp(stepsBelowThreshold, 1, 1000);
    stepsAbove_ = std::clamp(stepsAboveThreshold, 1, 1000);
}

void Rigidbody::onEnable() {
    if (PhysicsWorld* w = engine().system<PhysicsWorld>()) w->addBody(*this);
}

void Rigidbody::onDisable() {
    if (world_) world_->removeBody(*this);
}

void Rigidbody::onDestroy() {
    if (world_) world_->removeBody(*this);
}

// Places the colliders in the object's frame, settles the centre of mass, then shifts the shapes
// so the compound's origin lies there. Mass and flags come last because the inertia and the
// swept-test threshold are read from the finished compound.
void Rigidbody::rebuildShape() {
    shapeDirty_ = false;
    if (!body_) return;
    // The body's frame is the object's position and rotation (no scale) moved to the centre
    // of mass. Shapes are placed relative to it.
    const Vec3 objPos = transform().position();
    const Quat objRot = transform().rotation();
    const btTransform objFrame = phys::toBt(objPos, objRot);
    const btTransform objInv = objFrame.inverse();
    std::vector<btTransform> local(colliders_.size());
    // Starts inside out, so the first collider's box replaces both corners.
    btVector3 lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
    for (std::size_t i = 0; i < colliders_.size(); ++i) {
        Collider* c = colliders_[i];
        const Transform& t = c->transform();
        const Vec3 scale = t.lossyScale();
        const Vec3 at = t.transformPoint(c->center()) + t.rotation() * c->shapeOffset(scale);
        local[i] = objInv * phys::toBt(at, t.rotation());
        btVector3 a, b;
        c->shape_->getAabb(local[i], a, b);
        lo.setMin(a);
        hi.setMax(b);
    }
    const Vec3 scale = transform().lossyScale();
    auto safeDiv = [](float a, float b) { return std::fabs(b) > 1e-6f ? a / b : 0.0f; };
    if (!comSet_) {
        const btVector3 mid = colliders_.empty() ? btVector3(0, 0, 0) : (lo + hi) * 0.5f;
        // Back to unscaled units: bounds from -1 to 3 m have their middle at 1 m, which at scale 2
        // is stored as 0.5. An axis scaled to almost nothing gives 0.
        com_ =
            Vec3(safeDiv(mid.x(), scale.x), safeDiv(mid.y(), scale.y), safeDiv(mid.z(), scale.z));
    }
    const btVector3 comRigid = toBt(com_ * scale);
    // This frees the old compound while the body still points to it, so nothing may use the body's
    // shape before setCollisionShape. The child shapes stay owned by their colliders.
    compound_ = std::make_unique<btCompoundShape>(true, static_cast<int>(colliders_.size()));
    for (std::size_t i = 0; i < colliders_.size(); ++i) {
        btTransform t = local[i];
        t.setOrigin(t.getOrigin() - comRigid);
        compound_->addChildShape(t, colliders_[i]->shape_.get());
        colliders_[i]->childIndex_ = static_cast<int>(i);
    }
    body_->setCollisionShape(compound_.get());
    btTransform bodyT = objFrame;
    bodyT.setOrigin(objFrame * comRigid);
    body_->setWorldTransform(bodyT);
    body_->setInterpolationWorldTransform(bodyT);
    // Friction and bounce come from the first collider's material (Bullet keeps one surface
    // per body).
    float friction = 0.6f, bounce = 0.0f;
    // Colliders without a material are passed over; if none has one, the defaults above stand.
    for (Collider* c : colliders_)
        if (c->sharedMaterial()) {
            friction = c->sharedMaterial()->dynamicFriction;
            bounce = c->sharedMaterial()->bounciness;
            break;
        }
    body_->setFriction(friction);
    body_->setRestitution(bounce);
    updateMassProperties();
    applyFlags();
}

void Rigidbody::updateMassProperties() {
    if (!body_) return;
    if (kinematic_) {
        body_->setMassProps(0.0f, btVector3(0, 0, 0));
        body_->setCollisionFlags(body_->getCollisionFlags() |
                                 btCollisionObject::CF_KINEMATIC_OBJECT);
        // Bullet skips sleeping bodies when it derives kinematic velocities, so this one must stay
        // awake.
        body_->setActivationState(DISABLE_DEACTIVATION);
        return;
    }
    body_->setCollisionFlags(body_->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    btVector3 inertia(0, 0, 0);
    if (compound_ && compound_->getNumChildShapes() > 0) {
        compound_->calculateLocalInertia(mass_, inertia);
    } else {
        // No shape: inertia of a 1 m ball, so torques still turn the body sensibly.
        const float i = 0.4f * mass_ * 0.25f;
        inertia = btVector3(i, i, i);
    }
    body_->setMassProps(mass_, inertia);
    // setMassProps changes only the local inertia; this brings the world-space inverse up to date
    // for torques applied before the next step.
    body_->updateInertiaTensor();
}

void Rigidbody::applyFlags() {
    if (!body_) return;
    body_->setAngularFactor(freezeRotation_ ? 0.0f : 1.0f);
    int flags = body_->getFlags();
    if (useGravity_)
        flags &= ~BT_DISABLE_WORLD_GRAVITY;
    else
        flags |= BT_DISABLE_WORLD_GRAVITY;
    body_->setFlags(flags);
    // The flag only stops the world from handing out its gravity; what the body already has must
    // be zeroed as well.
    if (world_) body_->setGravity(useGravity_ ? toBt(world_->gravity()) : btVector3(0, 0, 0));
    // Bullet's own swept test skips compound shapes, which every body here is; the world
    // sweeps the body's shapes itself when it moves farther than its smallest half-extent in
    // a step. Slower, it still overlaps anything it reached by the step's end (its far side
    // has not left the near face), and the contacts push it back out the way it came.
    body_->setCcdMotionThreshold(0.0f);
    ccdThreshold_ = 0.0f;
    if (ccd_ && compound_ && compound_->getNumChildShapes() > 0) {
        btVector3 lo, hi;
        compound_->getAabb(btTransform::getIdentity(), lo, hi);
        const btVector3 half = (hi - lo) * 0.5f;
        // A 4 x 1 x 2 m box has half-extents 2, 0.5 and 1, so the threshold is about 0.5 m. It
        // stays 0 when the swept test is off.
        ccdThreshold_ = std::max(std::min({half.x(), half.y(), half.z()}), 0.01f);
    }
}

void Rigidbody::pullTransform(bool asMotion) {
    if (!body_) return;
    const Transform& t = transform();
    // Unchanged since the last sync, so the simulated pose stands.
    if (t.version() == syncedVersion_) return;
    const Vec3 p = t.position();
    const Quat q = t.rotation();
    if (!finite(p)) return;
    btTransform bodyT = phys::toBt(p, q);
    bodyT.setOrigin(bodyT * toBt(com_ * t.lossyScale()));
    body_->setWorldTransform(bodyT);
    // As motion, Bullet's interpolation transform stays at the old pose, and the difference gives
    // a kinematic body its speed: 0.1 m in a 0.02 s step is 5 m/s.
    if (asMotion) {
        prevPosition_ = currPosition_;
        prevRotation_ = currRotation_;
    } else {
        body_->setInterpolationWorldTransform(bodyT);
        prevPosition_ = p;
        prevRotation_ = q;
    }
    currPosition_ = p;
    currRotation_ = q;
    syncedVersion_ = t.version();
    // Lets ray casts and overlap queries find the body at its new place before the next step.
    if (world_) world_->bulletWorld().updateSingleAabb(body_.get());
}

void Rigidbody::pushTransform() {
    if (!body_) return;
    const btTransform& bodyT = body_->getWorldTransform();
    const Quat q = glm::normalize(toGlm(bodyT.getRotation()));
    // Undoes the offset added in pullTransform: an upright body with its centre at y = 2, 0.5 m
    // above the origin, puts the object at 1.5.
    const Vec3 p = toGlm(bodyT.getOrigin()) - q * (com_ * transform().lossyScale());
    prevPosition_ = currPosition_;
    prevRotation_ = currRotation_;
    currPosition_ = p;
    currRotation_ = q;
    transform().setPositionAndRotation(p, q);
    // Read after the write, or the next pullTransform would take this pose for a move by hand.
    syncedVersion_ = transform().version();
}

}  // namespace sky
