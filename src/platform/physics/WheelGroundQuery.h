#pragma once
// The ground under one body's wheels: the nearest solid surface along each suspension ray,
// leaving out the body itself and whatever takes no contacts. Physics layer only.
//
// A ray test of the whole world walks the broadphase and, for a triangle-mesh ground, the
// mesh's tree, for every wheel every step, although a wheel moves a few centimetres a step. Here
// one broadphase query per body finds what is near all its wheels, and each static triangle
// mesh keeps the few triangles around the body until the rays leave the box they were gathered
// for (the mesh moved, or anything static was rebound, also starts again). Every ray is still
// tested against every triangle or shape it could touch, by the tests the whole-world ray test
// makes (Bullet's own for shapes, its triangle test step for step for kept triangles), so the
// answer is the one it gives.
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletCollisionCommon.h>

#include <cstdint>
#include <span>
#include <vector>

namespace sky {

class WheelGroundQuery {
public:
    struct Ray {
        btVector3 from, to;
    };
    struct Hit {
        const btCollisionObject* object = nullptr;  ///< null: nothing along the ray
        int child = -1;             ///< compound child or -1 (a triangle mesh reports -1)
        btScalar fraction = 1.0f;   ///< of the way from `from` to `to`
        btVector3 normal{0, 0, 0};  ///< world, as the ray test reports it
        btVector3 point{0, 0, 0};
    };

    /// The nearest hit along each ray (hits.size() == rays.size()). `self` is left out.
    /// `staticVersion` changes whenever static objects are added, removed, moved or rebuilt;
    /// `motion` is how far the body moves in a step, so the kept triangles reach ahead of it.
    void cast(btCollisionWorld& world, std::uint64_t staticVersion, const btCollisionObject* self,
              const btVector3& motion, std::span<const Ray> rays, std::span<Hit> hits);

    /// The same answer for one ray from Bullet's ray test of the whole world.
    static Hit castThroughWorld(btCollisionWorld& world, const btCollisionObject* self,
                                const Ray& ray);

    /// Triangle lists gathered so far (tests: the lists are kept between steps).
    std::uint64_t gathers() const { return gathers_; }

    /// Above this many triangles around a body a mesh is ray-tested whole instead.
    static constexpr std::size_t kMostTriangles = 256;

private:
    // A kept triangle with what the ray test works out of it first: its normal (as the two
    // edges' cross product, and as a unit vector), its plane's offset along that normal and
    // the edge tolerance, which grows with its size.
    struct Triangle {
        btVector3 v[3];
        btVector3 normal, unit;
        btScalar offset, tolerance;
        btVector3 lo, hi;
        int part, index;
    };
    // The triangles of one static mesh that touch `lo`..`hi` (world).
    struct Patch {
        const btCollisionObject* object = nullptr;
        const btCollisionShape* shape = nullptr;
        btTransform placed, toLocal;
        std::uint64_t version = 0;
        std::uint64_t gather = 0;  // which gathering filled it
        btVector3 lo, hi;
        bool whole = false;  // too many triangles: test the mesh whole
        std::vector<Triangle> triangles;
    };

    /// Where the ray from..to (the mesh's frame) crosses the triangle nearer than `nearest`:
    /// Bullet's triangle ray test step for step, on the kept figures. The normal faces the
    /// ray's start.
    static bool hitTriangle(const Triangle& t, const btVector3& from, const btVector3& to,
                            btScalar nearest, btScalar& fraction, btVector3& normal);
    Patch& patchFor(const btCollisionObject* o, std::uint64_t version, const btVector3& lo,
                    const btVector3& hi, const btVector3& motion);

    std::vector<const btCollisionObject*> near_;  // this step's candidates
    std::vector<std::size_t> patchOf_;            // each candidate's patch, or none
    // Per ray, the kept triangles of one mesh around it, the one it hit last first: a wheel
    // mostly stays on one triangle, and the nearer hit makes the rest fail early.
    struct RayTriangles {
        const btCollisionObject* object = nullptr;
        std::uint64_t gather = 0;            // the patch's gathering it was listed from
        btVector3 lo{0, 0, 0}, hi{0, 0, 0};  // the box it covers, in the mesh's frame
        std::vector<std::uint32_t> slots;
    };
    std::vector<RayTriangles> rayTriangles_;
    std::vector<Patch> patches_;
    std::uint64_t gathers_ = 0;
};

}  // namespace sky
