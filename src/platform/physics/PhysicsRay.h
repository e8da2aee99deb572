#pragma once
// Exact ray hits on boxes and spheres. Bullet casts rays at convex shapes iteratively, and on
// a ground box hundreds of metres long its answer wanders by centimetres from one step to the
// next, which a wheel feels as a rough road. Boxes and spheres have closed forms; other
// convex shapes keep Bullet's answer. Physics layer only.
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>

namespace sky::phys {

/// The shape a ray hit and its world transform: the child of a compound when the hit names
/// one.
inline const btCollisionShape* hitShape(const btCollisionObject* o, int child, btTransform& world) {
    const btCollisionShape* s = o->getCollisionShape();
    world = o->getWorldTransform();
    if (s->isCompound() && child >= 0) {
        const auto* c = static_cast<const btCompoundShape*>(s);
        if (child < c->getNumChildShapes()) {
            world = world * c->getChildTransform(child);
            return c->getChildShape(child);
        }
    }
    return s;
}

/// Replaces `fraction` and `normal` (world) with the exact entry of the ray from..to into a
/// box or sphere. False (nothing changed) for other shapes, or when the ray starts inside.
inline bool exactRayHit(const btCollisionShape* shape, const btTransform& world,
                        const btVector3& from, const btVector3& to, btScalar& fraction,
                        btVector3& normal) {
    const btTransform inv = world.inverse();
    const btVector3 o = inv * from;
    const btVector3 d = inv * to - o;
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
        const btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
        btScalar enter = 0.0f, leave = 1.0f;
        int axis = -1;
        btScalar side = 0.0f;
        for (int i = 0; i < 3; ++i) {
            if (btFabs(d[i]) < 1e-12f) {
                if (o[i] < -h[i] || o[i] > h[i]) return false;
                continue;
            }
            btScalar t0 = (-h[i] - o[i]) / d[i];
            btScalar t1 = (h[i] - o[i]) / d[i];
            btScalar s = -1.0f;
            if (t0 > t1) {
                std::swap(t0, t1);
                s = 1.0f;
            }
            if (t0 > enter || axis < 0) {
                if (t0 > enter) {
                    enter = t0;
                    axis = i;
                    side = s;
                } else if (axis < 0 && t0 >= 0.0f) {
                    axis = i;
                    side = s;
                }
            }
            leave = std::min(leave, t1);
            if (enter > leave) return false;
        }
        if (axis < 0 || enter <= 0.0f) return false;  // starts inside
        btVector3 n(0, 0, 0);
        n[axis] = side;
        fraction = enter;
        normal = world.getBasis() * n;
        return true;
    }
    if (shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
        const btScalar r = static_cast<const btSphereShape*>(shape)->getRadius();
        const btScalar a = d.dot(d);
        const btScalar b = 2.0f * o.dot(d);
        const btScalar c = o.dot(o) - r * r;
        const btScalar disc = b * b - 4.0f * a * c;
        if (a <= 0.0f || disc < 0.0f || c <= 0.0f) return false;
        const btScalar t = (-b - btSqrt(disc)) / (2.0f * a);
        if (t < 0.0f || t > 1.0f) return false;
        fraction = t;
        normal = world.getBasis() * (o + d * t).normalized();
        return true;
    }
    return false;
}

/// Outcome of an exact ray test on a whole collision object.
enum class ExactRay { NotHandled, Miss, Hit };

/// Tests a ray against an object made only of boxes and spheres (alone or as children of a
/// compound) without Bullet's iterative cast; anything else is NotHandled.
inline ExactRay exactRayTest(const btCollisionObject* o, const btVector3& from, const btVector3& to,
                             btScalar& fraction, btVector3& normal, int& child) {
    auto simple = [](const btCollisionShape* s) {
        return s->getShapeType() == BOX_SHAPE_PROXYTYPE ||
               s->getShapeType() == SPHERE_SHAPE_PROXYTYPE;
    };
    const btCollisionShape* shape = o->getCollisionShape();
    if (simple(shape)) {
        child = -1;
        return exactRayHit(shape, o->getWorldTransform(), from, to, fraction, normal)
                   ? ExactRay::Hit
                   : ExactRay::Miss;
    }
    if (!shape->isCompound()) return ExactRay::NotHandled;
    const auto* c = static_cast<const btCompoundShape*>(shape);
    for (int i = 0; i < c->getNumChildShapes(); ++i)
        if (!simple(c->getChildShape(i))) return ExactRay::NotHandled;
    bool any = false;
    btScalar best = 1.0f;
    for (int i = 0; i < c->getNumChildShapes(); ++i) {
        btScalar f = 1.0f;
        btVector3 n;
        if (exactRayHit(c->getChildShape(i), o->getWorldTransform() * c->getChildTransform(i), from,
                        to, f, n) &&
            f <= best) {
            best = f;
            normal = n;
            child = i;
            any = true;
        }
    }
    if (!any) return ExactRay::Miss;
    fraction = best;
    return ExactRay::Hit;
}

}  // namespace sky::phys
