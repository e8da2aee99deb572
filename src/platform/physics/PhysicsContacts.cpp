// Collision and trigger notices after a step: touching pairs are gathered from Bullet's
// contact manifolds and compared with the previous step's to tell enter, stay and exit.
#include <btBulletDynamicsCommon.h>

#include <map>

#include "platform/core/GameObject.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace sky {

using phys::toGlm;

namespace {

struct PairContacts {
    std::vector<ContactPoint> points;  // seen from the first collider of the pair
    btVector3 impulse{0, 0, 0};        // on the first collider
};

// Velocity of a collider's body at a world point before the step (static ground: zero).
Vec3 preStepVelocity(const Collider* c, const Vec3& p) {
    const Rigidbody* b = c->attachedRigidbody();
    if (!b || !b->bulletBody() || c->isTrigger()) return Vec3(0.0f);
    return b->preStepVelocityAt(p);
}

// Every component that hears about a collider's contacts: its own object's and, when a body
// carries it from another object, the body's object's.
template <class F>
void forEachReceiver(Collider& c, F&& f) {
    std::vector<Component*> list;
    for (const auto& comp : c.gameObject().components()) list.push_back(comp.get());
    if (Rigidbody* b = c.attachedRigidbody(); b && &b->gameObject() != &c.gameObject())
        for (const auto& comp : b->gameObject().components()) list.push_back(comp.get());
    for (Component* comp : list)
        if (comp->isActiveAndEnabled() && !comp->isDestroyed()) f(*comp);
}

Collision seenFrom(Collider& self, Collider& other, const std::vector<ContactPoint>& points,
                   bool flip, const btVector3& impulse) {
    Collision col;
    col.collider = &other;
    col.rigidbody = other.attachedRigidbody();
    col.gameObject = &other.gameObject();
    col.contacts = points;
    for (ContactPoint& p : col.contacts) {
        if (flip) {
            p.normal = -p.normal;
            std::swap(p.thisCollider, p.otherCollider);
        }
    }
    col.impulse = flip ? -toGlm(impulse) : toGlm(impulse);
    if (!col.contacts.empty()) {
        const Vec3 at = col.contacts.front().point;
        col.relativeVelocity = preStepVelocity(&other, at) - preStepVelocity(&self, at);
    }
    return col;
}

}  // namespace

void PhysicsWorld::dispatchContacts(float /*dt*/) {
    std::map<std::pair<Collider*, Collider*>, PairContacts> now;
    const int manifolds = dispatcher_->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const btCollisionObject* oa = m->getBody0();
        const btCollisionObject* ob = m->getBody1();
        for (int k = 0; k < m->getNumContacts(); ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            if (pt.getDistance() > 0.001f) continue;
            Collider* a = colliderOf(oa, pt.m_index0);
            Collider* b = colliderOf(ob, pt.m_index1);
            if (!a || !b || a == b) continue;
            if (a->attachedRigidbody() && a->attachedRigidbody() == b->attachedRigidbody())
                continue;
            // Normal from b to a, seen from a: Bullet's normal on b points from b towards a.
            Vec3 normal = toGlm(pt.m_normalWorldOnB);
            Vec3 point = toGlm((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
            btVector3 impulse = pt.m_normalWorldOnB * pt.getAppliedImpulse();
            bool flip = false;
            if (b < a) {
                std::swap(a, b);
                flip = true;
            }
            PairContacts& pc = now[{a, b}];
            ContactPoint cp;
            cp.point = point;
            cp.normal = flip ? -normal : normal;
            cp.separation = pt.getDistance();
            cp.thisCollider = a;
            cp.otherCollider = b;
            pc.points.push_back(cp);
            pc.impulse += flip ? -impulse : impulse;
        }
    }

    // A body the swept test stopped this step halted a hair short of what it hit, so no
    // manifold holds that touch: it is reported from the sweep, at the speed the body came
    // in with (the step's starting velocity).
    for (Rigidbody* body : bodies_) {
        if (!body->sweptStop_) continue;
        body->sweptStop_ = false;
        Collider* a = body->sweptOwn_;
        Collider* b = body->sweptOther_;
        if (!a || !b || a == b || a->isTrigger() || b->isTrigger()) continue;
        Vec3 normal = body->sweptNormal_;  // from b towards a
        if (b < a) {
            std::swap(a, b);
            normal = -normal;
        }
        PairContacts& pc = now[{a, b}];
        if (!pc.points.empty()) continue;  // a manifold saw it after all
        ContactPoint cp;
        cp.point = body->sweptPoint_;
        cp.normal = normal;
        cp.thisCollider = a;
        cp.otherCollider = b;
        pc.points.push_back(cp);
    }

    std::set<std::pair<Collider*, Collider*>> touchingNow, triggeringNow;
    for (const auto& [pair, pc] : now)
        (pair.first->isTrigger() || pair.second->isTrigger() ? triggeringNow : touchingNow)
            .insert(pair);

    // Notices may destroy or disable colliders; removal drops them from the pair sets, so
    // work from copies and check each pair is still registered before telling anyone.
    auto alive = [](Collider* c) { return c->world_ != nullptr; };
    const auto previousTouching = touching_;
    const auto previousTriggering = triggering_;
    touching_ = touchingNow;
    triggering_ = triggeringNow;

    for (const auto& pair : touchingNow) {
        const bool stay = previousTouching.count(pair) > 0;
        const PairContacts& pc = now[pair];
        Collider* a = pair.first;
        Collider* b = pair.second;
        if (!alive(a) || !alive(b)) continue;
        const Collision fromA = seenFrom(*a, *b, pc.points, false, pc.impulse);
        const Collision fromB = seenFrom(*b, *a, pc.points, true, pc.impulse);
        forEachReceiver(
            *a, [&](Component& c) { stay ? c.onCollisionStay(fromA) : c.onCollisionEnter(fromA); });
        if (!alive(a) || !alive(b)) continue;
        forEachReceiver(
            *b, [&](Component& c) { stay ? c.onCollisionStay(fromB) : c.onCollisionEnter(fromB); });
    }
    for (const auto& pair : previousTouching) {
        if (touchingNow.count(pair)) continue;
        Collider* a = pair.first;
        Collider* b = pair.second;
        if (!alive(a) || !alive(b)) continue;
        Collision fromA;
        fromA.collider = b;
        fromA.rigidbody = b->attachedRigidbody();
        fromA.gameObject = &b->gameObject();
        Collision fromB;
        fromB.collider = a;
        fromB.rigidbody = a->attachedRigidbody();
        fromB.gameObject = &a->gameObject();
        forEachReceiver(*a, [&](Component& c) { c.onCollisionExit(fromA); });
        if (!alive(a) || !alive(b)) continue;
        forEachReceiver(*b, [&](Component& c) { c.onCollisionExit(fromB); });
    }
    for (const auto& pair : triggeringNow) {
        if (previousTriggering.count(pair)) continue;
        Collider* a = pair.first;
        Collider* b = pair.second;
        if (!alive(a) || !alive(b)) continue;
        forEachReceiver(*a, [&](Component& c) { c.onTriggerEnter(*b); });
        if (!alive(a) || !alive(b)) continue;
        forEachReceiver(*b, [&](Component& c) { c.onTriggerEnter(*a); });
    }
    for (const auto& pair : previousTriggering) {
        if (triggeringNow.count(pair)) continue;
        Collider* a = pair.first;
        Collider* b = pair.second;
        if (!alive(a) || !alive(b)) continue;
        forEachReceiver(*a, [&](Component& c) { c.onTriggerExit(*b); });
        if (!alive(a) || !alive(b)) continue;
        forEachReceiver(*b, [&](Component& c) { c.onTriggerExit(*a); });
    }
}

}  // namespace sky
