#pragma once
// The scene's physics: a Bullet world stepped once per engine physics step, after every
// component's physics-step hook. It owns the bodies' and colliders' Bullet objects, drives
// the physics wheels, writes poses back to transforms and reports contacts and triggers.
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Time.h"
#include "platform/physics/Collision.h"
#include "platform/physics/RaycastHit.h"

class btBroadphaseInterface;
class btCollisionConfiguration;
class btCollisionDispatcher;
class btCollisionObject;
class btConstraintSolver;
class btDiscreteDynamicsWorld;

namespace sky {

class Collider;
class Component;
class Rigidbody;
class WheelCollider;

class PhysicsWorld : public EngineSystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    Vec3 gravity() const { return gravity_; }
    void setGravity(const Vec3& g);

    /// Every hit along the ray up to maxDistance, nearest first. Triggers are included only
    /// when asked.
    std::vector<RaycastHit> raycastAll(const Vec3& origin, const Vec3& direction,
                                       float maxDistance = std::numeric_limits<float>::infinity(),
                                       bool includeTriggers = false);
    /// The nearest hit; false when there is none.
    bool raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                 float maxDistance = std::numeric_limits<float>::infinity(),
                 bool includeTriggers = false);
    /// Every collider whose shape touches the sphere, each once.
    std::vector<Collider*> overlapSphere(const Vec3& center, float radius,
                                         bool includeTriggers = false);

    /// Number of physics steps simulated so far.
    std::uint64_t stepCount() const { return steps_; }
    /// Fraction of the fixed step the engine's game clock has run past the last physics
    /// step (0..1), the alpha to draw interpolated bodies with.
    static float interpolationAlpha(const Time& time);

    /// The Bullet world (physics layer and benchmarks only).
    btDiscreteDynamicsWorld& bulletWorld() { return *world_; }

    /// While drawing, bodies with interpolation on stand at their pose between the last two
    /// steps (the frame's share of the fixed step); they are put back before the next
    /// frame's game code runs. On by default. The world must be added to the engine before
    /// the renderer for the drawing to see it.
    bool interpolatesForDrawing() const { return drawInterpolated_; }
    void setInterpolatesForDrawing(bool on) { drawInterpolated_ = on; }

    // EngineSystem
    void onPhysicsStep(Engine& engine, float step) override;
    void onRender(Engine& engine) override;
    void onEndOfFrame(Engine& engine) override;
    void onSceneUnloaded(Engine& engine) override;

    /// One step without an engine around it (benchmarks, tools).
    void step(float dt);

    /// Changes whenever a static collider is placed in the world, taken out of it, moved or
    /// rebuilt (what the wheels keep of the ground starts again then).
    std::uint64_t staticVersion() const { return staticVersion_; }

private:
    friend class Collider;
    friend class Rigidbody;
    friend class WheelCollider;
    friend class WheelSolver;

    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void addBody(Rigidbody& b);
    void removeBody(Rigidbody& b);
    void addWheel(WheelCollider& w);
    void removeWheel(WheelCollider& w);
    void markBindingsDirty() { bindingsDirty_ = true; }

    void flushBindings();
    void bindCollider(Collider& c);
    void unbindCollider(Collider& c);
    void syncStatics();
    void dispatchContacts(float dt);
    /// Swept test of a fast body's shapes from its pose before the step to its pose after,
    /// for a body that moved farther than its smallest half-extent (a slower one still
    /// overlaps whatever it reached, which the contacts resolve); a hit moves it back to
    /// where it first touched. True when it was moved.
    bool sweepFastBody(Rigidbody& b);
    Collider* colliderOf(const btCollisionObject* o, int childIndex) const;

    std::unique_ptr<btCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;

    std::vector<Collider*> colliders_;
    std::vector<Rigidbody*> bodies_;
    std::vector<WheelCollider*> wheels_;
    // Touching pairs of the last step (collider pointers, ordered, sorted) for
    // enter/stay/exit, and the lists the notices are worked out in: all keep their room
    // from step to step, so a step with contacts allocates nothing once they have grown.
    using ColliderPair = std::pair<Collider*, Collider*>;
    struct PairContacts {
        ColliderPair pair{nullptr, nullptr};
        std::vector<ContactPoint> points;  // seen from the first collider of the pair
        Vec3 impulse{0.0f};                // on the first collider
    };
    std::vector<ColliderPair> touching_, triggering_;
    std::vector<ColliderPair> touchingNow_, triggeringNow_, touchingBefore_, triggeringBefore_;
    std::vector<PairContacts> contactPairs_;
    std::vector<Component*> receivers_;
    Collision noticeA_, noticeB_;
    template <class F>
    void forEachReceiver(Collider& c, F&& f);
    void seenFrom(Collision& col, Collider& self, Collider& other, const PairContacts& pc,
                  bool flip);
    Vec3 gravity_{0.0f, -9.81f, 0.0f};
    std::uint64_t steps_ = 0;
    std::uint64_t staticVersion_ = 0;
    bool bindingsDirty_ = true;
    bool drawInterpolated_ = true;
    std::vector<Rigidbody*> drawnInterpolated_;  // bodies moved for drawing this frame
};

}  // namespace sky
