/*
 * Finds the nearest hit along each of a group of rays while keeping mesh triangles from one call
 * to the next. cast collects the objects near all the rays, patchFor keeps or gathers the
 * triangles of each static mesh among them, and each ray narrows those to a short list of its own
 * for hitTriangle. Other objects go to the exact box and sphere test or to Bullet's test of a
 * single object. The results for a ray meet in one Closest, whose fraction limits what may still
 * hit. The kept lists are shared state, so calls on one query must not overlap.
 */
#include "platform/physics/WheelGroundQuery.h"

#include <BulletCollision/BroadphaseCollision/btBroadphaseInterface.h>
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>

#include <algorithm>

#include "platform/physics/PhysicsRay.h"

namespace sky {

namespace {

// The ray tests' flags: the iterative convex cast for shapes without a closed form; triangles
// are hit from either side, their normal turned to face the ray.
constexpr unsigned kRayFlags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;

// How many steps of the body's motion the kept triangles reach ahead, and how far around;
// each ray's own list reaches a few steps' motion around it.
constexpr btScalar kStepsAhead = 16.0f;
// A body moving 0.5 m a step has its patch reach 8 m ahead, plus this margin on every side.
constexpr btScalar kPatchMargin = 0.25f;  // m
constexpr btScalar kRayStepsAround = 4.0f;
constexpr btScalar kRayMargin = 0.3f;  // m

// The nearest hit along one ray. Boxes and spheres are tested exactly as the broadphase offers
// them (when the whole world is searched); everything Bullet tests reports here.
struct Closest : btCollisionWorld::ClosestRayResultCallback {
    // The object the rays must pass through, such as the body that casts them.
    const btCollisionObject* self;
    int child = -1;
    Closest(const btVector3& from, const btVector3& to, const btCollisionObject* s)
        : ClosestRayResultCallback(from, to), self(s) {
        m_flags |= kRayFlags;
    }
    // Exact shapes are answered inside this filter, which then returns false so that Bullet does
    // not test them again. The object filters come first, so an excluded object never reaches
    // exact(). The cast is needed because Bullet declares this method const while a hit has to be
    // stored.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == self || !o->hasContactResponse()) return false;
        if (!ClosestRayResultCallback::needsCollision(proxy)) return false;
        auto* me = const_cast<Closest*>(this);
        return !me->exact(o);
    }
    // Bullet marks the child of a compound with shape part -1 and puts the child's index in the
    // triangle index. A mesh triangle has a real part number, so its index is not taken for a
    // child and the result is -1.
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        const int part = (r.m_localShapeInfo && r.m_localShapeInfo->m_shapePart == -1)
                             ? r.m_localShapeInfo->m_triangleIndex
                             : -1;
        const btVector3 normal =
            normalInWorld
                ? r.m_hitNormalLocal
                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        take(r.m_collisionObject, part, r.m_hitFraction, normal);
        // Bullet uses the returned fraction as the new limit for the rest of its test.
        return m_closestHitFraction;
    }
    void take(const btCollisionObject* o, int part, btScalar fraction, const btVector3& normal) {
        // Only a farther hit is dropped: at an equal fraction the later one offered replaces the
        // earlier.
        if (fraction > m_closestHitFraction) return;
        child = part;
        m_closestHitFraction = fraction;
        m_collisionObject = o;
        m_hitNormalWorld = normal;
        m_hitPointWorld.setInterpolate3(m_rayFromWorld, m_rayToWorld, fraction);
    }
    /// True when the object is made of boxes and spheres and so answered here.
    bool exact(const btCollisionObject* o) {
        btScalar fraction = 1.0f;
        btVector3 normal;
        int part = -1;
        switch (phys::exactRayTest(o, m_rayFromWorld, m_rayToWorld, fraction, normal, part)) {
            case phys::ExactRay::NotHandled:
                return false;
            // A miss is a complete answer too; returning false here would have the object tested a
            // second time.
            case phys::ExactRay::Miss:
                return true;
            case phys::ExactRay::Hit:
                take(o, part, fraction, normal);
                return true;
        }
        return false;
    }
    WheelGroundQuery::Hit hit() const {
        WheelGroundQuery::Hit h;
        if (!hasHit()) return h;
        h.object = m_collisionObject;
        h.child = child;
        h.fraction = m_closestHitFraction;
        h.normal = m_hitNormalWorld;
        h.point = m_hitPointWorld;
        return h;
    }
};

// Boxes that merely touch count as overlapping, so flat boxes, such as that of a vertical ray,
// still work.
bool overlaps(const btVector3& aLo, const btVector3& aHi, const btVector3& bLo,
              const btVector3& bHi) {
    return aLo.x() <= bHi.x() && aHi.x() >= bLo.x() && aLo.y() <= bHi.y() && aHi.y() >= bLo.y() &&
           aLo.z() <= bHi.z() && aHi.z() >= bLo.z();
}

bool contains(const btVector3& outLo, const btVector3& outHi, const btVector3& lo,
              const btVector3& hi) {
    return outLo.x() <= lo.x() && outLo.y() <= lo.y() && outLo.z() <= lo.z() &&
           hi.x() <= outHi.x() && hi.y() <= outHi.y() && hi.z() <= outHi.z();
}

// (Bullet's vector comparison also compares a fourth, unused figure.)
bool same(const btVector3& a, const btVector3& b) {
    return a.x() == b.x() && a.y() == b.y() && a.z() == b.z();
}

// Compares exactly, with no tolerance: the slightest move of a mesh makes its stored inverse
// transform stale.
bool samePlace(const btTransform& a, const btTransform& b) {
    return same(a.getOrigin(), b.getOrigin()) && same(a.getBasis()[0], b.getBasis()[0]) &&
           same(a.getBasis()[1], b.getBasis()[1]) && same(a.getBasis()[2], b.getBasis()[2]);
}

}  // namespace

// Searches the whole world for one ray without using or changing the kept triangles.
WheelGroundQuery::Hit WheelGroundQuery::castThroughWorld(btCollisionWorld& world,
                                                         const btCollisionObject* self,
                                                         const Ray& ray) {
    Closest c(ray.from, ray.to, self);
    world.rayTest(ray.from, ray.to, c);
    return c.hit();
}

// Cuts the segment with the triangle's plane, then checks the point against the three edges. Ray
// and triangle must be in the same frame, the mesh's. The fraction and normal are written only on
// a hit.
bool WheelGroundQuery::hitTriangle(const Triangle& t, const btVector3& from, const btVector3& to,
                                   btScalar nearest, btScalar& fraction, btVector3& normal) {
    btScalar distA = t.normal.dot(from);
    distA -= t.offset;
    btScalar distB = t.normal.dot(to);
    distB -= t.offset;
    // The two distances carry the length of the normal as a factor, which cancels in the division
    // below. An end lying exactly on the plane gives a product of 0 and counts as a miss.
    if (distA * distB >= btScalar(0.0)) return false;  // both ends on one side
    // Distances of 3 and -1 give 3 / 4, so the plane is met at 0.75 of the way.
    const btScalar along = distA / (distA - distB);
    // The negated form also refuses a NaN fraction.
    if (!(along < nearest)) return false;
    btVector3 point;
    point.setInterpolate3(from, to, along);
    // Inside every edge, within the tolerance that lets a ray along an edge hit.
    const btVector3 v0p = t.v[0] - point;
    const btVector3 v1p = t.v[1] - point;
    if (!(v0p.cross(v1p).dot(t.normal) >= t.tolerance)) return false;
    const btVector3 v2p = t.v[2] - point;
    if (!(v1p.cross(v2p).dot(t.normal) >= t.tolerance)) return false;
    if (!(v2p.cross(v0p).dot(t.normal) >= t.tolerance)) return false;
    fraction = along;
    // A ray that starts behind the plane gets the flipped normal, so the result points back toward
    // the ray's start.
    normal = distA <= btScalar(0.0) ? -t.unit : t.unit;
    return true;
}

// Returns the triangles kept for one static mesh, gathering them again when the version, shape,
// placement or covered box no longer fits. near_ must already hold this call's candidates, because
// it decides which patch may be reused. The reference is good only until the next call, which may
// grow patches_ and move its elements.
WheelGroundQuery::Patch& WheelGroundQuery::patchFor(const btCollisionObject* o,
                                                    std::uint64_t version, const btVector3& lo,
                                                    const btVector3& hi, const btVector3& motion) {
    Patch* patch = nullptr;
    for (Patch& p : patches_)
        if (p.object == o) {
            patch = &p;
            break;
        }
    if (patch && patch->version == version && patch->shape == o->getCollisionShape() &&
        samePlace(patch->placed, o->getWorldTransform()) && contains(patch->lo, patch->hi, lo, hi))
        return *patch;
    if (!patch) {
        // A patch no candidate used this step lends its storage.
        for (Patch& p : patches_)
            if (std::find(near_.begin(), near_.end(), p.object) == near_.end()) {
                patch = &p;
                break;
            }
        // The vector grows only when each existing patch belongs to an object near the rays now.
        if (!patch) {
            // Room for the most a patch keeps, made once: gathering again allocates nothing.
            patch = &patches_.emplace_back();
            patch->triangles.reserve(kMostTriangles);
        }
    }
    // A new number for each gathering tells the rays' own lists that their slots refer to
    // triangles since replaced.
    patch->gather = ++gathers_;
    patch->object = o;
    patch->shape = o->getCollisionShape();
    patch->placed = o->getWorldTransform();
    patch->toLocal = patch->placed.inverse();  // as Bullet's ray test takes the ray in
    patch->version = version;
    // Reach ahead along the motion and a little around it.
    const btVector3 ahead = motion * kStepsAhead;
    const btVector3 margin(kPatchMargin, kPatchMargin, kPatchMargin);
    patch->lo = lo;
    // Stretches the box only on the side the motion points to: 0.5 m a step along x moves hi.x by
    // 8 m and leaves lo.x where it was.
    patch->lo.setMin(lo + ahead);
    patch->lo -= margin;
    patch->hi = hi;
    patch->hi.setMax(hi + ahead);
    patch->hi += margin;
    // The box in the mesh's frame.
    const btTransform& toLocal = patch->toLocal;
    // Starts inside out, so the first corner sets both ends.
    btVector3 localLo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
    btVector3 localHi = -localLo;
    // Any corner may be the extreme one once the mesh is turned, so all eight are taken. The bits
    // of i choose the sides: i = 5 means hi.x, lo.y, hi.z.
    for (int i = 0; i < 8; ++i) {
        const btVector3 corner((i & 1) ? patch->hi.x() : patch->lo.x(),
                               (i & 2) ? patch->hi.y() : patch->lo.y(),
                               (i & 4) ? patch->hi.z() : patch->lo.z());
        const btVector3 p = toLocal * corner;
        localLo.setMin(p);
        localHi.setMax(p);
    }
    struct Gather : btTriangleCallback {
        Patch* patch;
        void processTriangle(btVector3* t, int part, int index) override {
            // The callback has no way to end Bullet's walk, so the remaining triangles are passed
            // over one by one.
            if (patch->whole) return;
            // Exactly kMostTriangles still fit; one more marks the patch as whole, which hands the
            // mesh to Bullet's own test.
            if (patch->triangles.size() >= kMostTriangles) {
                patch->whole = true;
                return;
            }
            Triangle& k = patch->triangles.emplace_back();
            k.v[0] = t[0];
            k.v[1] = t[1];
            k.v[2] = t[2];
            // Worked out as Bullet's triangle ray test works them out, so the answers match.
            const btVector3 v10 = t[1] - t[0];
            const btVector3 v20 = t[2] - t[0];
            k.normal = v10.cross(v20);
            k.offset = t[0].dot(k.normal);
            // The squared length matches the scale of the edge products it is compared with. A
            // normal of length 2 gives a tolerance of -0.0004, and the minus sign is what admits
            // points slightly outside.
            k.tolerance = k.normal.length2();
            k.tolerance *= btScalar(-0.0001);
            k.unit = k.normal;
            // A triangle without area has a zero normal, which cannot be normalized. Both its
            // plane distances come out as 0, so hitTriangle refuses it.
            if (k.normal.length2() > 0.0f) k.unit.normalize();
            k.lo = t[0];
            k.lo.setMin(t[1]);
            k.lo.setMin(t[2]);
            k.hi = t[0];
            k.hi.setMax(t[1]);
            k.hi.setMax(t[2]);
            // A ray may hit just outside an edge (the triangle test's tolerance grows with
            // the triangle's size): the box leaves room for it.
            const btVector3 slack = (k.hi - k.lo) * 1e-3f + btVector3(1e-3f, 1e-3f, 1e-3f);
            k.lo -= slack;
            k.hi += slack;
            k.part = part;
            k.index = index;
        }
    } gather;
    gather.patch = patch;
    // A reused patch may still carry another mesh's mark and triangles; clearing keeps the
    // reserved storage.
    patch->whole = false;
    patch->triangles.clear();
    // The cast holds because the caller passes only objects whose shape is a triangle mesh, which
    // Bullet derives from btConcaveShape.
    static_cast<const btConcaveShape*>(patch->shape)
        ->processAllTriangles(&gather, localLo, localHi);
    // An incomplete list could miss the ground, so none of it is kept.
    if (patch->whole) patch->triangles.clear();
    return *patch;
}

// Writes one result per ray at the same index, so hits must be at least as long as rays. The
// motion only sizes the kept boxes. A new staticVersion forces gathering again, which is needed
// when a mesh's triangles change under the same shape pointer and placement.
void WheelGroundQuery::cast(btCollisionWorld& world, std::uint64_t staticVersion,
                            const btCollisionObject* self, const btVector3& motion,
                            std::span<const Ray> rays, std::span<Hit> hits) {
    if (rays.empty()) return;
    // One box around all the rays lets a single broadphase query serve them together.
    btVector3 lo = rays[0].from, hi = rays[0].from;
    for (const Ray& r : rays) {
        lo.setMin(r.from);
        lo.setMin(r.to);
        hi.setMax(r.from);
        hi.setMax(r.to);
    }

    // Everything near the rays that a ray test would look at.
    struct Near : btBroadphaseAabbCallback {
        const btCollisionObject* self;
        std::vector<const btCollisionObject*>* out;
        // These are the defaults of Bullet's ray callback, so the same objects are filtered out as
        // in castThroughWorld.
        short group = btBroadphaseProxy::DefaultFilter;
        short mask = btBroadphaseProxy::AllFilter;
        bool process(const btBroadphaseProxy* proxy) override {
            const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (o == self || !o->hasContactResponse()) return true;
            if ((proxy->m_collisionFilterGroup & mask) == 0 ||
                (group & proxy->m_collisionFilterMask) == 0)
                return true;
            out->push_back(o);
            return true;
        }
    } gatherNear;
    gatherNear.self = self;
    gatherNear.out = &near_;
    near_.clear();
    if (near_.capacity() < 32) {
        near_.reserve(32);
        patchOf_.reserve(32);
    }
    world.getBroadphase()->aabbTest(lo, hi, gatherNear);

    // Each static mesh near the rays answers from its kept triangles.
    constexpr std::size_t kNoPatch = ~std::size_t{0};
    // Runs parallel to near_: entry i names the patch of candidate i, or none.
    patchOf_.assign(near_.size(), kNoPatch);
    for (std::size_t i = 0; i < near_.size(); ++i) {
        const btCollisionObject* o = near_[i];
        // A moving mesh would need gathering whenever its placement changed. It goes to the tests
        // further down, as do other shapes such as height fields.
        if (!o->isStaticObject() ||
            o->getCollisionShape()->getShapeType() != TRIANGLE_MESH_SHAPE_PROXYTYPE)
            continue;
        Patch& p = patchFor(o, staticVersion, lo, hi, motion);
        // Stored as an index because a later patchFor may add a patch and move the whole vector.
        if (!p.whole) patchOf_[i] = static_cast<std::size_t>(&p - patches_.data());
    }

    // Lists belong to a ray's position in the span, so keeping the rays in the same order each
    // call lets them be reused. A different order costs rebuilding, since the box check below
    // catches it.
    if (rayTriangles_.size() != rays.size()) {
        rayTriangles_.resize(rays.size());
        for (RayTriangles& list : rayTriangles_) list.slots.reserve(kMostTriangles);
    }
    // At 0.5 m a step this is 0.3 + 4 * 0.5 = 2.3 m.
    const btScalar around = kRayMargin + kRayStepsAround * motion.length();
    for (std::size_t r = 0; r < rays.size(); ++r) {
        const Ray& ray = rays[r];
        Closest closest(ray.from, ray.to, self);
        btVector3 rayLo = ray.from, rayHi = ray.from;
        rayLo.setMin(ray.to);
        rayHi.setMax(ray.to);
        RayTriangles& list = rayTriangles_[r];
        for (std::size_t i = 0; i < near_.size(); ++i) {
            const btCollisionObject* o = near_[i];
            const btBroadphaseProxy* proxy = o->getBroadphaseHandle();
            // near_ was gathered for the box around all the rays, so an object may be nowhere near
            // this one.
            if (!overlaps(rayLo, rayHi, proxy->m_aabbMin, proxy->m_aabbMax)) continue;
            if (patchOf_[i] != kNoPatch) {
                const Patch& p = patches_[patchOf_[i]];
                // The triangles are kept in the mesh's frame, so the ray is brought there.
                // Fractions along it are the same in both frames; only the normal has to be turned
                // back.
                const btVector3 from = p.toLocal * ray.from;
                const btVector3 to = p.toLocal * ray.to;
                btVector3 localLo = from, localHi = from;
                localLo.setMin(to);
                localHi.setMax(to);
                const btMatrix3x3& basis = p.placed.getBasis();
                // The box check spares most of the arithmetic for distant triangles. The limit
                // handed on is the nearest hit on any object so far, so a triangle behind it is
                // refused before its edges are checked.
                auto test = [&](const Triangle& t) {
                    if (!overlaps(localLo, localHi, t.lo, t.hi)) return;
                    btScalar fraction;
                    btVector3 normal;
                    if (hitTriangle(t, from, to, closest.m_closestHitFraction, fraction, normal))
                        closest.take(o, t.part == -1 ? t.index : -1, fraction, basis * normal);
                };
                // The ray's own list serves one mesh: the one it had, or any once that one
                // is no longer near. Another mesh under the same ray is tested whole.
                const bool mine = list.object == o || !list.object ||
                                  std::find(near_.begin(), near_.end(), list.object) == near_.end();
                // Two meshes sharing one list would push each other out of it and have it rebuilt
                // at every call.
                if (!mine) {
                    for (const Triangle& t : p.triangles) test(t);
                    continue;
                }
                // Slots are indices into the patch's triangles, so a new gathering voids them even
                // if the object and the box still fit.
                if (list.object != o || list.gather != p.gather ||
                    !contains(list.lo, list.hi, localLo, localHi)) {
                    list.object = o;
                    list.gather = p.gather;
                    // Wider than the ray's own box, so the ray can move for a few steps before the
                    // list is built again.
                    list.lo = localLo - btVector3(around, around, around);
                    list.hi = localHi + btVector3(around, around, around);
                    list.slots.clear();
                    for (std::size_t k = 0; k < p.triangles.size(); ++k)
                        if (overlaps(list.lo, list.hi, p.triangles[k].lo, p.triangles[k].hi))
                            list.slots.push_back(static_cast<std::uint32_t>(k));
                }
                for (std::size_t k = 0; k < list.slots.size(); ++k) {
                    const Triangle& t = p.triangles[list.slots[k]];
                    // A nearer hit found early lets later triangles fail sooner. Slot 0 has been
                    // tested by the time k is above 0, so the swap neither skips nor repeats a
                    // triangle.
                    const btScalar before = closest.m_closestHitFraction;
                    test(t);
                    // The triangle hit goes first next step.
                    if (closest.m_closestHitFraction < before && k > 0)
                        std::swap(list.slots[0], list.slots[k]);
                }
                continue;
            }
            // Also moves on after a miss, as exact() has then settled this object.
            if (closest.exact(o)) continue;
            // Bullet takes the ray's ends as transforms; a ray has no orientation, so both
            // rotations are identity.
            const btTransform fromT(btMatrix3x3::getIdentity(), ray.from);
            const btTransform toT(btMatrix3x3::getIdentity(), ray.to);
            // Reports through addSingleResult, so this hit competes with those already found on
            // other objects.
            btCollisionWorld::rayTestSingle(fromT, toT, const_cast<btCollisionObject*>(o),
                                            o->getCollisionShape(), o->getWorldTransform(),
                                            closest);
        }
        // Written for a miss as well, so no result of an earlier call is left in the caller's
        // span.
        hits[r] = closest.hit();
    }
}

}  // namespace sky
