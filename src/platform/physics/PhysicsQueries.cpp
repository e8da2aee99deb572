// Ray casts and overlap tests against the world.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "platform/core/GameObject.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsRay.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace sky {

using phys::toBt;
using phys::toGlm;

namespace {

// Infinity passes as maxDistance because raycastAll cuts the length afterwards; zero, negative and
// NaN distances fail. A direction of almost no length is refused since normalizing it would divide
// by nearly zero.
bool usableRay(const Vec3& origin, const Vec3& direction, float maxDistance) {
    auto fin = [](const Vec3& v) {
        return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    };
    return fin(origin) && fin(direction) && glm::length(direction) > 1e-8f && maxDistance > 0.0f &&
           !std::isnan(maxDistance);
}

// Rays longer than this are cut: Bullet's tree walk works in floats and the game never casts
// across more than a few kilometres.
constexpr float kLongestRay = 100000.0f;

// Gathers hits from two sources in one list: needsCollision adds the exact box and sphere answers,
// addSingleResult adds those Bullet computes. Entries come in the order the tree is walked, not by
// distance.
struct AllHits : btCollisionWorld::RayResultCallback {
    struct Hit {
        const btCollisionObject* object;
        int child;
        float fraction;
        btVector3 normal;
    };
    std::vector<Hit> hits;
    bool triggers;
    // World-space ends of the ray. They must match the ones given to rayTest, because fractions
    // from both sources are later scaled by the same length.
    btVector3 from, to;
    AllHits(bool t, const btVector3& f, const btVector3& e) : triggers(t), from(f), to(e) {
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }

    // Bullet asks this for each candidate before its own narrow test, so returning false after an
    // exact hit keeps the object from being recorded twice. A compound of boxes and spheres yields
    // one hit, its nearest child; a ray starting inside a box or sphere gets none from that shape.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!triggers && !o->hasContactResponse()) return false;
        if (!RayResultCallback::needsCollision(proxy)) return false;
        // Boxes and spheres are answered exactly here; only other shapes go on to Bullet.
        btScalar fraction = 1.0f;
        btVector3 normal;
        int child = -1;
        switch (phys::exactRayTest(o, from, to, fraction, normal, child)) {
            case phys::ExactRay::NotHandled:
                return true;
            case phys::ExactRay::Miss:
                return false;
            case phys::ExactRay::Hit:
                // The overridden method is const, yet the hit has to be stored here because Bullet
                // will not come back for this object.
                const_cast<AllHits*>(this)->hits.push_back(
                    {o, child, fraction, normal.normalized()});
                return false;
        }
        return true;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r,
                             bool normalInWorldSpace) override {
        int child = -1;
        // Bullet marks a compound's child with shape part -1 and puts the child index in the
        // triangle field. For a mesh that field is a real triangle number, so child stays -1.
        if (r.m_localShapeInfo && r.m_localShapeInfo->m_shapePart == -1)
            child = r.m_localShapeInfo->m_triangleIndex;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() *
                                               r.m_hitNormalLocal;
        hits.push_back({r.m_collisionObject, child, r.m_hitFraction, n.normalized()});
        m_collisionObject = r.m_collisionObject;
        // The fraction is never lowered, so a near hit does not shorten the ray and hide objects
        // behind it.
        return m_closestHitFraction;  // keep looking
    }
};

}  // namespace

std::vector<RaycastHit> PhysicsWorld::raycastAll(const Vec3& origin, const Vec3& direction,
                                                 float maxDistance, bool includeTriggers) {
    std::vector<RaycastHit> out;
    if (!usableRay(origin, direction, maxDistance)) return out;
    // Pending bindings and moved static colliders are applied first; otherwise the ray would meet
    // the world as it was at the last step or query.
    flushBindings();
    syncStatics();
    const float length = std::min(maxDistance, kLongestRay);
    const Vec3 dir = glm::normalize(direction);
    const btVector3 from = toBt(origin), to = toBt(origin + dir * length);
    AllHits cb(includeTriggers, from, to);
    world_->rayTest(from, to, cb);
    for (const AllHits::Hit& h : cb.hits) {
        Collider* c = colliderOf(h.object, h.child);
        if (!c) continue;
        RaycastHit hit;
        // Fractions refer to the cut length, not to maxDistance: 0.25 on a 200 unit ray gives 50.
        hit.distance = h.fraction * length;
        hit.point = origin + dir * hit.distance;
        hit.normal = toGlm(h.normal);
        hit.collider = c;
        hit.gameObject = &c->gameObject();
        hit.rigidbody = c->attachedRigidbody();
        out.push_back(hit);
    }
    // raycast takes the front element as the nearest hit, so it depends on this order.
    std::sort(out.begin(), out.end(),
              [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return out;
}

// Leaves `hit` untouched when nothing is struck.
bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                           float maxDistance, bool includeTriggers) {
    std::vector<RaycastHit> all = raycastAll(origin, direction, maxDistance, includeTriggers);
    if (all.empty()) return false;
    hit = all.front();
    return true;
}

std::vector<Collider*> PhysicsWorld::overlapSphere(const Vec3& center, float radius,
                                                   bool includeTriggers) {
    std::vector<Collider*> out;
    if (!std::isfinite(center.x) || !std::isfinite(center.y) || !std::isfinite(center.z) ||
        !std::isfinite(radius) || radius < 0.0f)
        return out;
    flushBindings();
    syncStatics();
    // A zero radius is accepted and becomes a 0.0001 sphere, which acts as a point test.
    btSphereShape sphere(std::max(radius, 1e-4f));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(center)));

    struct Overlaps : btCollisionWorld::ContactResultCallback {
        const PhysicsWorld* world;
        const btCollisionObject* probe;
        bool triggers;
        std::vector<Collider*>* out;
        // One collider can report several contact points but must be listed once.
        std::unordered_set<Collider*> seen;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (!triggers && !o->hasContactResponse()) return false;
            return true;
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int,
                                 int indexA, const btCollisionObjectWrapper* b, int,
                                 int indexB) override {
            // The probe may arrive on either side of the pair, so the other object and its child
            // index must be taken from the same side.
            const bool probeIsA = a->getCollisionObject() == probe;
            const btCollisionObject* other =
                probeIsA ? b->getCollisionObject() : a->getCollisionObject();
            const int child = probeIsA ? indexB : indexA;
            // Bullet also reports points that are close but still apart; a positive distance is
            // such a gap, while exactly zero counts as touching.
            if (cp.getDistance() > 0.0f) return 0;
            if (Collider* c = world->colliderOf(other, child))
                if (seen.insert(c).second) out->push_back(c);
            return 0;
        }
    } cb;
    cb.world = this;
    cb.probe = &probe;
    cb.triggers = includeTriggers;
    cb.out = &out;
    cb.m_collisionFilterGroup = btBroadphaseProxy::AllFilter;
    cb.m_collisionFilterMask = btBroadphaseProxy::AllFilter;
    world_->contactTest(&probe, cb);
    return out;
}

}  // namespace sky
