/*
 * Ties a collider to the physics world: enabling registers it, while disabling or destroying takes
 * it out through world_. The setters touch no Bullet object; they raise flags here and on the
 * world, and the rebinding happens later.
 */
#include "platform/physics/Collider.h"

#include <btBulletDynamicsCommon.h>

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace sky {

Collider::Collider() = default;

Collider::~Collider() {
    if (world_) world_->removeCollider(*this);
}

void Collider::setIsTrigger(bool trigger) {
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    markBindingDirty();
}

void Collider::setSharedMaterial(PhysicMaterialRef material) {
    material_ = std::move(material);
    markBindingDirty();
}

void Collider::setCenter(const Vec3& c) {
    center_ = c;
    markBindingDirty();
}

void Collider::markShapeDirty() {
    shapeStale_ = true;
    markBindingDirty();
}

void Collider::markBindingDirty() {
    dirty_ = true;
    // Outside a world, dirty_ simply stays set on the collider.
    if (world_) world_->markBindingsDirty();
}

void Collider::bounds(Vec3& min, Vec3& max) const {
    // Zeroed first, so a collider without a placed shape reports an empty box at the origin.
    min = max = Vec3(0.0f);
    btVector3 lo, hi;
    if (object_ && shape_) {
        shape_->getAabb(object_->getWorldTransform(), lo, hi);
    } else if (body_ && body_->bulletBody() && shape_ && childIndex_ >= 0) {
        // The child's pose is relative to the body: an unrotated body at x = 10 with the child at
        // x = 2 gives 12.
        btTransform t = body_->bulletBody()->getWorldTransform() *
                        static_cast<btCompoundShape*>(body_->bulletBody()->getCollisionShape())
                            ->getChildTransform(childIndex_);
        shape_->getAabb(t, lo, hi);
    } else {
        return;
    }
    min = Vec3(lo.x(), lo.y(), lo.z());
    max = Vec3(hi.x(), hi.y(), hi.z());
}

void Collider::onEnable() {
    if (PhysicsWorld* w = engine().system<PhysicsWorld>()) w->addCollider(*this);
}

void Collider::onDisable() {
    if (world_) world_->removeCollider(*this);
}

void Collider::onDestroy() {
    if (world_) world_->removeCollider(*this);
}

}  // namespace sky
