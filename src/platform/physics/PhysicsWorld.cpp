#include "platform/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/Collider.h"
#include "platform/physics/DynamicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/physics/WheelSolver.h"

namespace sky {

using phys::toBt;
using phys::toGlm;

namespace {

// Surfaces meet with the mean of their friction and bounce, as designers expect from the
// numbers they type (Bullet's own rule multiplies them).
btScalar averageFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getFriction() + b->getFriction()) * 0.5f;
}
btScalar averageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getRestitution() + b->getRestitution()) * 0.5f;
}

// Tags telling what a Bullet object's user pointer is.
constexpr int kStaticCollider = 1;
constexpr int kBody = phys::DynamicsWorld::kOwnBody;

}  // namespace

PhysicsWorld::PhysicsWorld() {
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<phys::DynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                   solver_.get(), config_.get());
    world_->setGravity(toBt(gravity_));
    gCalculateCombinedFrictionCallback = &averageFriction;
    gCalculateCombinedRestitutionCallback = &averageRestitution;
    btContactSolverInfo& info = world_->getSolverInfo();
    // Deep overlaps are resolved by moving bodies apart without giving them speed.
    info.m_splitImpulse = true;
    info.m_numIterations = 10;
    // Bounds are refreshed for bodies that move; static ground and triggers are refreshed
    // where this world moves them, not every step.
    world_->setForceUpdateAllAabbs(false);
}

PhysicsWorld::~PhysicsWorld() {
    // Components outlive nothing here, but a world torn down before its scene must leave
    // them unbound rather than pointing at freed Bullet objects.
    for (Collider* c : std::vector<Collider*>(colliders_)) removeCollider(*c);
    for (WheelCollider* w : std::vector<WheelCollider*>(wheels_)) removeWheel(*w);
    for (Rigidbody* b : std::vector<Rigidbody*>(bodies_)) removeBody(*b);
}

void PhysicsWorld::setGravity(const Vec3& g) {
    if (!std::isfinite(g.x) || !std::isfinite(g.y) || !std::isfinite(g.z)) return;
    gravity_ = g;
    world_->setGravity(toBt(g));
    for (Rigidbody* b : bodies_) b->applyFlags();
}

float PhysicsWorld::interpolationAlpha(const Time& time) {
    if (!(time.fixedDeltaTime > 0.0f)) return 1.0f;
    const double a = (time.time - time.fixedTime) / static_cast<double>(time.fixedDeltaTime);
    return static_cast<float>(std::clamp(a, 0.0, 1.0));
}

// ---- registration --------------------------------------------------------------------------

void PhysicsWorld::addCollider(Collider& c) {
    if (c.world_ == this) return;
    c.world_ = this;
    c.dirty_ = true;
    c.registered_ = true;
    colliders_.push_back(&c);
    bindingsDirty_ = true;
}

void PhysicsWorld::removeCollider(Collider& c) {
    if (c.world_ != this) return;
    unbindCollider(c);
    c.shape_.reset();
    c.shapeStale_ = true;
    c.world_ = nullptr;
    c.registered_ = false;
    std::erase(colliders_, &c);
    auto involves = [&](const ColliderPair& p) { return p.first == &c || p.second == &c; };
    std::erase_if(touching_, involves);
    std::erase_if(triggering_, involves);
    for (WheelCollider* w : wheels_)
        if (w->hit_.collider == &c) {
            w->hit_.collider = nullptr;
            w->grounded_ = false;
        }
}

void PhysicsWorld::addBody(Rigidbody& b) {
    if (b.world_ == this) return;
    b.world_ = this;
    b.compound_ = std::make_unique<btCompoundShape>();
    btRigidBody::btRigidBodyConstructionInfo info(b.mass_, nullptr, b.compound_.get());
    b.body_ = std::make_unique<btRigidBody>(info);
    b.body_->setUserPointer(&b);
    b.body_->setUserIndex(kBody);
    b.body_->setActivationState(DISABLE_DEACTIVATION);
    b.body_->setDamping(0.0f, 0.0f);
    b.body_->setSleepingThresholds(0.0f, 0.0f);
    b.syncedVersion_ = ~0u;
    b.shapeDirty_ = true;
    bodies_.push_back(&b);
    world_->addRigidBody(b.body_.get());
    b.pullTransform();
    // Colliders below it now move with it, and wheels below it belong to it.
    for (Collider* c : colliders_)
        if (c->transform().isChildOf(b.transform()) || &c->gameObject() == &b.gameObject())
            c->dirty_ = true;
    bindingsDirty_ = true;
}

void PhysicsWorld::removeBody(Rigidbody& b) {
    if (b.world_ != this) return;
    for (Collider* c : std::vector<Collider*>(b.colliders_)) {
        unbindCollider(*c);
        c->dirty_ = true;
    }
    for (Collider* c : colliders_)
        if (c->body_ == &b) {
            unbindCollider(*c);
            c->dirty_ = true;
        }
    for (WheelCollider* w : b.wheels_) {
        w->body_ = nullptr;
        w->grounded_ = false;
    }
    b.wheels_.clear();
    world_->removeRigidBody(b.body_.get());
    b.body_.reset();
    b.compound_.reset();
    b.world_ = nullptr;
    std::erase(bodies_, &b);
    std::erase(drawnInterpolated_, &b);
    bindingsDirty_ = true;
}

void PhysicsWorld::addWheel(WheelCollider& w) {
    if (w.world_ == this) return;
    w.world_ = this;
    w.body_ = nullptr;
    wheels_.push_back(&w);
    bindingsDirty_ = true;
}

void PhysicsWorld::removeWheel(WheelCollider& w) {
    if (w.world_ != this) return;
    if (w.body_) std::erase(w.body_->wheels_, &w);
    w.body_ = nullptr;
    w.grounded_ = false;
    w.world_ = nullptr;
    std::erase(wheels_, &w);
}

// ---- binding colliders to bodies or to static objects ----------------------------------------

void PhysicsWorld::unbindCollider(Collider& c) {
    if (c.object_) {
        world_->removeCollisionObject(c.object_.get());
        c.object_.reset();
        ++staticVersion_;
    }
    if (c.body_) {
        Rigidbody* b = c.body_;
        if (std::erase(b->colliders_, &c) > 0) {
            // The body's compound still points at this shape: it is rebuilt before Bullet
            // looks at it again.
            b->shapeDirty_ = true;
            bindingsDirty_ = true;
        }
        c.body_ = nullptr;
    }
    c.childIndex_ = -1;
}

void PhysicsWorld::bindCollider(Collider& c) {
    unbindCollider(c);
    c.dirty_ = false;
    const Vec3 scale = c.transform().lossyScale();
    if (c.shapeStale_ || !c.shape_ || scale != c.builtScale_) {
        c.shape_.reset();
        c.shape_ = c.createShape(scale);
        c.builtScale_ = scale;
        c.shapeStale_ = false;
    }
    if (!c.shape_) return;
    Rigidbody* body = c.gameObject().getComponentInParent<Rigidbody>();
    if (body && body->world_ != this) body = nullptr;
    if (body && !c.isTrigger_ && c.canBeDynamic()) {
        c.body_ = body;
        body->colliders_.push_back(&c);
        body->shapeDirty_ = true;
        return;
    }
    if (body && !c.canBeDynamic())
        Log::warning("Collider on '" + c.gameObject().name() +
                     "' is a triangle mesh or terrain under a rigid body; it stays in place "
                     "as static ground");
    // Static ground, or a trigger (which follows its object whether or not a body carries it).
    c.body_ = c.isTrigger_ ? body : nullptr;
    if (c.isTrigger_) {
        c.object_ = std::make_unique<btCollisionObject>();
        c.object_->setCollisionShape(c.shape_.get());
    } else {
        // Static ground is a body of no mass, as Bullet's own vehicle code expects of what
        // it stands on.
        btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, c.shape_.get());
        c.object_ = std::make_unique<btRigidBody>(info);
    }
    ++staticVersion_;
    c.object_->setUserPointer(&c);
    c.object_->setUserIndex(kStaticCollider);
    const PhysicMaterialRef& m = c.sharedMaterial();
    c.object_->setFriction(m ? m->dynamicFriction : 0.6f);
    c.object_->setRestitution(m ? m->bounciness : 0.0f);
    const Transform& t = c.transform();
    const Vec3 at = t.transformPoint(c.center()) + t.rotation() * c.shapeOffset(scale);
    c.object_->setWorldTransform(phys::toBt(at, t.rotation()));
    c.syncedVersion_ = t.version();
    if (c.isTrigger_) {
        c.object_->setCollisionFlags(c.object_->getCollisionFlags() |
                                     btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                     btCollisionObject::CF_KINEMATIC_OBJECT);
        c.object_->setActivationState(DISABLE_DEACTIVATION);
        world_->addCollisionObject(
            c.object_.get(), btBroadphaseProxy::SensorTrigger,
            btBroadphaseProxy::AllFilter &
                ~(btBroadphaseProxy::SensorTrigger | btBroadphaseProxy::StaticFilter));
    } else {
        c.object_->setCollisionFlags(c.object_->getCollisionFlags() |
                                     btCollisionObject::CF_STATIC_OBJECT);
        world_->addRigidBody(static_cast<btRigidBody*>(c.object_.get()),
                             btBroadphaseProxy::StaticFilter,
                             btBroadphaseProxy::AllFilter & ~btBroadphaseProxy::StaticFilter);
    }
}

void PhysicsWorld::flushBindings() {
    if (!bindingsDirty_) return;
    bindingsDirty_ = false;
    for (Collider* c : colliders_)
        if (c->dirty_) bindCollider(*c);
    for (WheelCollider* w : wheels_) {
        if (w->body_) continue;
        Rigidbody* b = w->getComponentInParentBody();
        if (!b || b->world_ != this) continue;
        w->body_ = b;
        if (std::find(b->wheels_.begin(), b->wheels_.end(), w) == b->wheels_.end())
            b->wheels_.push_back(w);
    }
    for (Rigidbody* b : bodies_)
        if (b->shapeDirty_) {
            world_->removeRigidBody(b->body_.get());
            b->rebuildShape();
            world_->addRigidBody(b->body_.get());
            b->syncedVersion_ = ~0u;
            b->pullTransform();
        }
}

void PhysicsWorld::syncStatics() {
    for (Collider* c : colliders_) {
        if (!c->object_) continue;
        const Transform& t = c->transform();
        if (t.version() == c->syncedVersion_) continue;
        const Vec3 scale = t.lossyScale();
        if (scale != c->builtScale_) {
            bindCollider(*c);
            continue;
        }
        const Vec3 at = t.transformPoint(c->center()) + t.rotation() * c->shapeOffset(scale);
        c->object_->setWorldTransform(phys::toBt(at, t.rotation()));
        world_->updateSingleAabb(c->object_.get());
        c->syncedVersion_ = t.version();
        // A trigger carried by a body moves every step; the wheels never stand on one.
        if (!c->isTrigger_) ++staticVersion_;
    }
}

Collider* PhysicsWorld::colliderOf(const btCollisionObject* o, int childIndex) const {
    if (!o) return nullptr;
    if (o->getUserIndex() == kStaticCollider) return static_cast<Collider*>(o->getUserPointer());
    if (o->getUserIndex() == kBody) {
        auto* b = static_cast<Rigidbody*>(o->getUserPointer());
        if (childIndex >= 0 && childIndex < static_cast<int>(b->colliders_.size()))
            return b->colliders_[static_cast<std::size_t>(childIndex)];
        return b->colliders_.empty() ? nullptr : b->colliders_.front();
    }
    return nullptr;
}

// ---- the step -----------------------------------------------------------------------------------

void PhysicsWorld::onPhysicsStep(Engine&, float dt) {
    step(dt);
}

void PhysicsWorld::onRender(Engine& engine) {
    drawnInterpolated_.clear();
    if (!drawInterpolated_) return;
    const float alpha = interpolationAlpha(engine.time());
    for (Rigidbody* b : bodies_) {
        if (!b->interpolate_ || b->kinematic_ || !b->body_) continue;
        Transform& t = b->transform();
        if (t.version() != b->syncedVersion_) continue;  // moved by hand since the step
        // One change of the pose, so the object's children are marked stale once.
        t.setPositionAndRotation(b->interpolatedPosition(alpha), b->interpolatedRotation(alpha));
        drawnInterpolated_.push_back(b);
    }
}

void PhysicsWorld::onEndOfFrame(Engine&) {
    // Back to the simulated pose, marked as ours so the next step does not take it for a
    // teleport.
    for (Rigidbody* b : drawnInterpolated_) {
        if (!b->body_) continue;
        Transform& t = b->transform();
        t.setPositionAndRotation(b->currPosition_, b->currRotation_);
        b->syncedVersion_ = t.version();
    }
    drawnInterpolated_.clear();
}

void PhysicsWorld::onSceneUnloaded(Engine&) {
    drawnInterpolated_.clear();
    touching_.clear();
    triggering_.clear();
}

void PhysicsWorld::step(float dt) {
    if (!(dt > 0.0f) || !std::isfinite(dt)) return;
    flushBindings();
    // A kinematic body goes where its transform says; Bullet takes the speed of that move
    // from its previous pose, and the bodies it pushes feel it.
    for (Rigidbody* b : bodies_) b->pullTransform(b->kinematic_);
    syncStatics();

    for (Rigidbody* b : bodies_) {
        btRigidBody* rb = b->body_.get();
        if (b->kinematic_) {
            // Kinematic bodies follow their transform; give them the speed of that motion
            // so what they push feels it.
            continue;
        }
        if (!b->wheels_.empty()) WheelSolver::solve(*this, *b, dt);
        const float lin = std::max(0.0f, 1.0f - b->drag_ * dt);
        const float ang = std::max(0.0f, 1.0f - b->angularDrag_ * dt);
        rb->setLinearVelocity(rb->getLinearVelocity() * lin);
        rb->setAngularVelocity(rb->getAngularVelocity() * ang);
        b->preStepVelocity_ = toGlm(rb->getLinearVelocity());
        b->preStepAngular_ = toGlm(rb->getAngularVelocity());
        b->preStepCom_ = toGlm(rb->getCenterOfMassPosition());
        const btMatrix3x3& basis = rb->getWorldTransform().getBasis();
        for (int row = 0; row < 3; ++row) b->preStepBasis_[row] = toGlm(basis[row]);
    }

    world_->stepSimulation(dt, 0, dt);
    ++steps_;

    for (Rigidbody* b : bodies_) {
        btRigidBody* rb = b->body_.get();
        if (b->kinematic_) continue;
        const bool swept = b->ccdThreshold_ > 0.0f && sweepFastBody(*b);
        // Bound the speed at which the solver pushed the body out of an overlap: the part of
        // the motion its velocity does not explain. A swept-test stop is not an overlap push
        // and is left alone.
        const Vec3 com = toGlm(rb->getCenterOfMassPosition());
        const Vec3 v = toGlm(rb->getLinearVelocity());
        const Vec3 extra = com - (b->preStepCom_ + v * dt);
        const float maxPush = b->maxDepenetration_ * dt;
        if (!swept && glm::length(extra) > maxPush) {
            btTransform t = rb->getWorldTransform();
            t.setOrigin(toBt(com - extra + glm::normalize(extra) * maxPush));
            rb->setWorldTransform(t);
        }
        const btVector3 w = rb->getAngularVelocity();
        const float speed = w.length();
        if (speed > b->maxAngularVelocity_ && speed > 0.0f)
            rb->setAngularVelocity(w * (b->maxAngularVelocity_ / speed));
        if (!std::isfinite(com.x) || !std::isfinite(com.y) || !std::isfinite(com.z) ||
            !std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
            // Never hand a broken pose to the scene: put the body back where it was, at rest.
            Log::error("Rigidbody on '" + b->gameObject().name() +
                       "' reached a non-finite state; reset to its last pose");
            btTransform t = rb->getWorldTransform();
            t.setOrigin(toBt(b->preStepCom_));
            t.setRotation(toBt(b->currRotation_));
            rb->setWorldTransform(t);
            rb->setLinearVelocity(btVector3(0, 0, 0));
            rb->setAngularVelocity(btVector3(0, 0, 0));
        }
        b->pushTransform();
    }
    dispatchContacts(dt);
}

namespace {

// Closest first touch along a sweep, ignoring the body itself, triggers and surfaces the
// shape slides along or leaves (their normal does not face the motion).
struct SweepFirstTouch : btCollisionWorld::ClosestConvexResultCallback {
    const btCollisionObject* self;
    btVector3 motion;
    SweepFirstTouch(const btVector3& from, const btVector3& to, const btCollisionObject* s)
        : ClosestConvexResultCallback(from, to), self(s), motion(to - from) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == self || !o->hasContactResponse()) return false;
        return ClosestConvexResultCallback::needsCollision(proxy);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        const btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                          : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                                r.m_hitNormalLocal;
        if (n.dot(motion) >= -1e-3f * motion.length()) return m_closestHitFraction;
        // Touching at the start is the contact solver's business, not the sweep's (and the
        // cast reports false first touches against very large boxes).
        if (r.m_hitFraction < 1e-3f) return m_closestHitFraction;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
    }
};

}  // namespace

bool PhysicsWorld::sweepFastBody(Rigidbody& b) {
    btRigidBody* rb = b.body_.get();
    const btTransform to = rb->getWorldTransform();
    const btVector3 motion = to.getOrigin() - toBt(b.preStepCom_);
    if (motion.length() <= b.ccdThreshold_) return false;
    const glm::mat3& m = b.preStepBasis_;
    btQuaternion rotation;
    btMatrix3x3(m[0].x, m[0].y, m[0].z, m[1].x, m[1].y, m[1].z, m[2].x, m[2].y, m[2].z)
        .getRotation(rotation);
    const btTransform from(rotation, toBt(b.preStepCom_));
    btScalar first = 1.0f;
    btVector3 normal(0, 0, 0);
    btVector3 point(0, 0, 0);
    const btCollisionObject* hit = nullptr;
    int hitChild = -1;
    const btCompoundShape* compound = b.compound_.get();
    for (int i = 0; i < compound->getNumChildShapes(); ++i) {
        const btCollisionShape* child = compound->getChildShape(i);
        if (!child->isConvex()) continue;
        const btTransform local = compound->getChildTransform(i);
        const btTransform a = from * local, z = to * local;
        SweepFirstTouch cb(a.getOrigin(), z.getOrigin(), rb);
        cb.m_collisionFilterGroup = rb->getBroadphaseProxy()->m_collisionFilterGroup;
        cb.m_collisionFilterMask = rb->getBroadphaseProxy()->m_collisionFilterMask;
        world_->convexSweepTest(static_cast<const btConvexShape*>(child), a, z, cb, 0.0f);
        if (cb.hasHit() && cb.m_closestHitFraction < first) {
            first = cb.m_closestHitFraction;
            normal = cb.m_hitNormalWorld;
            point = cb.m_hitPointWorld;
            hit = cb.m_hitCollisionObject;
            hitChild = i;
        }
    }
    if (first >= 1.0f) return false;
    // Stop a hair before the touch and take the speed into the surface away, as the contact
    // would have (the body stops short of it, so the solver never sees the touch).
    const float back = std::min(0.01f / static_cast<float>(motion.length()), first);
    const float f = first - back;
    btTransform at(from.getRotation().slerp(to.getRotation(), f),
                   from.getOrigin().lerp(to.getOrigin(), f));
    rb->setWorldTransform(at);
    rb->setInterpolationWorldTransform(at);
    world_->updateSingleAabb(rb);
    const btVector3 v = rb->getLinearVelocity();
    const btScalar into = v.dot(normal);
    if (into < 0.0f) rb->setLinearVelocity(v - normal * into);
    b.sweptStop_ = true;
    b.sweptOwn_ = colliderOf(rb, hitChild);
    b.sweptOther_ = colliderOf(hit, -1);
    b.sweptPoint_ = toGlm(point);
    b.sweptNormal_ = toGlm(normal);
    return true;
}

}  // namespace sky
