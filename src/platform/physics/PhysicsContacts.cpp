// Collision and trigger notices after a step: touching pairs are gathered from Bullet's
// contact manifolds and compared with the previous step's to tell enter, stay and exit.
#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace sky {

using phys::toGlm;

namespace {

using Pair = std::pair<Collider*, Collider*>;

bool has(const std::vector<Pair>& sorted, const Pair& p) {
    return std::binary_search(sorted.begin(), sorted.end(), p);
}

// Velocity of a collider's body at a world point before the step (static ground: zero).
Vec3 preStepVelocity(const Collider* c, const Vec3& p) {
    const Rigidbody* b = c->attachedRigidbody();
    if (!b || !b->bulletBody() || c->isTrigger()) return Vec3(0.0f);
    return b->preStepVelocityAt(p);
}

}  // namespace

// Every component that hears about a collider's contacts: its own object's and, when a body
// carries it from another object, the body's object's. (Notices never start notices, so one
// list serves them all.)
template <class F>
void PhysicsWorld::forEachReceiver(Collider& c, F&& f) {
    std::vector<Component*>& list = receivers_;
    list.clear();
    for (const auto& comp : c.gameObject().components()) list.push_back(comp.get());
    if (Rigidbody* b = c.attachedRigidbody(); b && &b->gameObject() != &c.gameObject())
        for (const auto& comp : b->gameObject().components()) list.push_back(comp.get());
    for (Component* comp : list)
        if (comp->isActiveAndEnabled() && !comp->isDestroyed()) f(*comp);
}

// The notice `self` gets about `other`, written over `col` (its lists keep their room).
void PhysicsWorld::seenFrom(Collision& col, Collider& self, Collider& other, const PairContacts& pc,
                            bool flip) {
    col.collider = &other;
    col.rigidbody = other.attachedRigidbody();
    col.gameObject = &other.gameObject();
    col.contacts.assign(pc.points.begin(), pc.points.end());
    for (ContactPoint& p : col.contacts) {
        if (flip) {
            p.normal = -p.normal;
            std::swap(p.thisCollider, p.otherCollider);
        }
    }
    col.impulse = flip ? -pc.impulse : pc.impulse;
    col.relativeVelocity = Vec3(0.0f);
    if (!col.contacts.empty()) {
        const Vec3 at = col.contacts.front().point;
        col.relativeVelocity = preStepVelocity(&other, at) - preStepVelocity(&self, at);
    }
}

void PhysicsWorld::dispatchContacts(float /*dt*/) {
    const int manifolds = dispatcher_->getNumManifolds();
    // Nothing touches and nothing touched: there is nothing to tell (the usual step of a car
    // on its wheels, whose body stays clear of the ground).
    if (touching_.empty() && triggering_.empty()) {
        bool any = false;
        for (const Rigidbody* body : bodies_) any = any || body->sweptStop_;
        for (int i = 0; i < manifolds && !any; ++i) {
            const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
            for (int k = 0; k < m->getNumContacts() && !any; ++k)
                any = m->getContactPoint(k).getDistance() <= 0.001f;
        }
        if (!any) return;
    }
    // The touching pairs of this step with their contacts, in lists that keep their room
    // from step to step.
    std::size_t pairs = 0;
    auto pairFor = [&](const Pair& key) {
        for (std::size_t j = pairs; j-- > 0;)
            if (contactPairs_[j].pair == key) return &contactPairs_[j];
        if (pairs == contactPairs_.size()) contactPairs_.emplace_back();
        PairContacts* pc = &contactPairs_[pairs++];
        pc->pair = key;
        pc->points.clear();
        pc->impulse = Vec3(0.0f);
        return pc;
    };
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
            PairContacts* pc = pairFor({a, b});
            ContactPoint cp;
            cp.point = point;
            cp.normal = flip ? -normal : normal;
            cp.separation = pt.getDistance();
            cp.thisCollider = a;
            cp.otherCollider = b;
            pc->points.push_back(cp);
            pc->impulse += toGlm(flip ? -impulse : impulse);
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
        PairContacts* pc = pairFor({a, b});
        if (!pc->points.empty()) continue;  // a manifold saw it after all
        ContactPoint cp;
        cp.point = body->sweptPoint_;
        cp.normal = normal;
        cp.thisCollider = a;
        cp.otherCollider = b;
        pc->points.push_back(cp);
    }
    std::sort(contactPairs_.begin(), contactPairs_.begin() + static_cast<std::ptrdiff_t>(pairs),
              [](const PairContacts& x, const PairContacts& y) { return x.pair < y.pair; });

    // Notices may destroy or disable colliders; removal drops them from the world's pair
    // lists, so work from lists of this step's own and check each pair is still registered
    // before telling anyone.
    touchingBefore_.swap(touching_);
    triggeringBefore_.swap(triggering_);
    touching_.clear();
    triggering_.clear();
    for (std::size_t j = 0; j < pairs; ++j) {
        const Pair& pair = contactPairs_[j].pair;
        (pair.first->isTrigger() || pair.second->isTrigger() ? triggering_ : touching_)
            .push_back(pair);
    }
    touchingNow_.assign(touching_.begin(), touching_.end());
    triggeringNow_.assign(triggering_.begin(), triggering_.end());
    auto alive = [](Collider* c) { return c->world_ != nullptr; };

    for (std::size_t j = 0; j < pairs; ++j) {
        const PairContacts& pc = contactPairs_[j];
        Collider* a = pc.pair.first;
        Collider* b = pc.pair.second;
        if (!has(touchingNow_, pc.pair)) continue;
        const bool stay = has(touchingBefore_, pc.pair);
        if (!alive(a) || !alive(b)) continue;
        seenFrom(noticeA_, *a, *b, pc, false);
        seenFrom(noticeB_, *b, *a, pc, true);
        forEachReceiver(*a, [&](Component& c) {
            stay ? c.onCollisionStay(noticeA_) : c.onCollisionEnter(noticeA_);
        });
        if (!alive(a) || !alive(b)) continue;
        forEachReceiver(*b, [&](Component& c) {
            stay ? c.onCollisionStay(noticeB_) : c.onCollisionEnter(noticeB_);
        });
    }
    for (const Pair& pair : touchingBefore_) {
        if (has(touchingNow_, pair)) continue;
        Collider* a = pair.first;
        Collider* b = pair.second;
        if (!alive(a) || !alive(b)) continue;
        Collision& fromA = noticeA_;
        fromA.collider = b;
        fromA.rigidbody = b->attachedRigidbody();
        fromA.gameObject = &b->gameObject();
        fromA.relativeVelocity = fromA.impulse = Vec3(0.0f);
        fromA.contacts.clear();
        Collision& fromB = noticeB_;
        fromB.collider = a;
        fromB.rigidbody = a->attachedRigidbody();
        fromB.gameObject = &a->gameObject();
        fromB.relativeVelocity = fromB.impulse = Vec3(0.0f);
        fromB.contacts.clear();
        forEachReceiver(*a, [&](Component& c) { c.onCollisionExit(fromA); });
        if (!alive(a) || !alive(b)) continue;
        forEachReceiver(*b, [&](Component& c) { c.onCollisionExit(fromB); });
    }
    for (const Pair& pair : triggeringNow_) {
        if (has(triggeringBefore_, pair)) continue;
        Collider* a = pair.first;
        Collider* b = pair.second;
        if (!alive(a) || !alive(b)) continue;
        forEachReceiver(*a, [&](Component& c) { c.onTriggerEnter(*b); });
        if (!alive(a) || !alive(b)) continue;
        forEachReceiver(*b, [&](Component& c) { c.onTriggerEnter(*a); });
    }
    for (const Pair& pair : triggeringBefore_) {
        if (has(triggeringNow_, pair)) continue;
        Collider* a = pair.first;
        Collider* b = pair.second;
        if (!alive(a) || !alive(b)) continue;
        forEachReceiver(*a, [&](Component& c) { c.onTriggerExit(*b); });
        if (!alive(a) || !alive(b)) continue;
        forEachReceiver(*b, [&](Component& c) { c.onTriggerExit(*a); });
    }
}

}  // namespace sky
