#include "platform/physics/WheelSolver.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsRay.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"

namespace sky {

using phys::toBt;
using phys::toGlm;

namespace {

// The nearest solid surface along the suspension, skipping the wheel's own body and triggers.
// Boxes and spheres are tested exactly as the broadphase offers them.
struct SuspensionRay : btCollisionWorld::ClosestRayResultCallback {
    const btCollisionObject* self;
    int child = -1;
    SuspensionRay(const btVector3& from, const btVector3& to, const btCollisionObject* s)
        : ClosestRayResultCallback(from, to), self(s) {
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == self || !o->hasContactResponse()) return false;
        if (!ClosestRayResultCallback::needsCollision(proxy)) return false;
        btScalar fraction = 1.0f;
        btVector3 normal;
        int part = -1;
        auto* me = const_cast<SuspensionRay*>(this);
        switch (phys::exactRayTest(o, m_rayFromWorld, m_rayToWorld, fraction, normal, part)) {
            case phys::ExactRay::NotHandled:
                return true;
            case phys::ExactRay::Miss:
                return false;
            case phys::ExactRay::Hit:
                me->take(o, part, fraction, normal);
                return false;
        }
        return true;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        const int part = (r.m_localShapeInfo && r.m_localShapeInfo->m_shapePart == -1)
                             ? r.m_localShapeInfo->m_triangleIndex
                             : -1;
        const btVector3 normal =
            normalInWorld
                ? r.m_hitNormalLocal
                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        take(r.m_collisionObject, part, r.m_hitFraction, normal);
        return m_closestHitFraction;
    }
    void take(const btCollisionObject* o, int part, btScalar fraction, const btVector3& normal) {
        if (fraction > m_closestHitFraction) return;
        child = part;
        m_closestHitFraction = fraction;
        m_collisionObject = o;
        m_hitNormalWorld = normal;
        m_hitPointWorld.setInterpolate3(m_rayFromWorld, m_rayToWorld, fraction);
    }
};

float sign(float v) {
    return v < 0.0f ? -1.0f : 1.0f;
}

// A friction curve with its divisions done once per step: the spin loop below evaluates it
// thirty times per wheel per step.
struct PreparedCurve {
    float e, invE, a, invSpan, ev, av;
    explicit PreparedCurve(const WheelFrictionCurve& c)
        : e(std::max(c.extremumSlip, 1e-4f)),
          invE(1.0f / e),
          a(std::max(c.asymptoteSlip, e + 1e-4f)),
          invSpan(1.0f / (a - e)),
          ev(c.extremumValue),
          av(c.asymptoteValue) {}
    // The same shape as WheelFrictionCurve::evaluate.
    void evaluate(float slip, float& value, float& slope) const {
        const float s = std::fabs(slip);
        if (s <= e) {
            const float u = 1.0f - s * invE;
            value = ev * (1.0f - u * u);
            slope = 2.0f * ev * u * invE;
        } else if (s >= a) {
            value = av;
            slope = 0.0f;
        } else {
            const float t = (s - e) * invSpan;
            value = ev + (av - ev) * t * t * (3.0f - 2.0f * t);
            slope = (av - ev) * 6.0f * t * (1.0f - t) * invSpan;
        }
    }
};

}  // namespace

void WheelSolver::shareSprungMass(Rigidbody& body) {
    std::vector<WheelCollider*>& wheels = body.wheels_;
    const std::size_t n = wheels.size();
    if (n == 0) return;
    // The sharing only changes with the mass, the centre of mass or where wheels are
    // mounted; skip the solve while none of them moved.
    std::vector<float> key = {body.mass(), body.centerOfMass().x, body.centerOfMass().y,
                              body.centerOfMass().z};
    std::vector<const void*> mounts;
    key.reserve(4 + 3 * n);
    mounts.reserve(2 * n);
    for (WheelCollider* w : wheels) {
        const Vec3& p = w->transform().localPosition();
        key.insert(key.end(), {p.x, p.y, p.z});
        mounts.push_back(w);
        mounts.push_back(w->transform().parent());
    }
    if (key == body.sprungKey_ && mounts == body.sprungMounts_) return;
    body.sprungKey_ = std::move(key);
    body.sprungMounts_ = std::move(mounts);
    const float m = body.mass();
    // Wheel positions in the body's frame relative to the centre of mass (x right, z forward).
    const Transform& t = body.transform();
    const Vec3 com = body.centerOfMass() * t.lossyScale();
    std::vector<float> x(n), z(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Vec3 local =
            glm::inverse(t.rotation()) * (wheels[i]->transform().position() - t.position());
        x[i] = local.x - com.x;
        z[i] = local.z - com.z;
    }
    // Least-squares sharing: w = A^T (A A^T)^-1 b with rows (1, x, z) and b = (m, 0, 0): the
    // smallest set of loads whose sum is the mass and whose moments about the centre vanish.
    double s[3][3] = {};
    for (std::size_t i = 0; i < n; ++i) {
        const double r[3] = {1.0, x[i], z[i]};
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) s[a][b] += r[a] * r[b];
    }
    const double det = s[0][0] * (s[1][1] * s[2][2] - s[1][2] * s[2][1]) -
                       s[0][1] * (s[1][0] * s[2][2] - s[1][2] * s[2][0]) +
                       s[0][2] * (s[1][0] * s[2][1] - s[1][1] * s[2][0]);
    std::vector<float> w(n, m / static_cast<float>(n));
    if (std::fabs(det) > 1e-9) {
        // First column of the inverse is all that b = (m, 0, 0) needs.
        const double c0 = (s[1][1] * s[2][2] - s[1][2] * s[2][1]) / det;
        const double c1 = -(s[1][0] * s[2][2] - s[1][2] * s[2][0]) / det;
        const double c2 = (s[1][0] * s[2][1] - s[1][1] * s[2][0]) / det;
        double sum = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            const double v = m * (c0 + c1 * x[i] + c2 * z[i]);
            w[i] = static_cast<float>(std::max(v, 0.0));
            sum += w[i];
        }
        if (sum > 0.0)
            for (float& v : w) v = static_cast<float>(v * m / sum);
        else
            std::fill(w.begin(), w.end(), m / static_cast<float>(n));
    }
    for (std::size_t i = 0; i < n; ++i) wheels[i]->sprungMass_ = w[i];
}

void WheelSolver::solve(PhysicsWorld& world, Rigidbody& body, float dt) {
    btRigidBody* rb = body.bulletBody();
    if (!rb) return;
    shareSprungMass(body);
    const Vec3 g = world.gravity();
    const float gLen = glm::length(g);
    const Vec3 gDir = gLen > 0.0f ? g / gLen : Vec3(0.0f);
    const float speed = glm::length(body.velocity());
    const int steps =
        speed < body.substepSpeedThreshold() ? body.substepsBelow() : body.substepsAbove();
    const float h = dt / static_cast<float>(steps);
    btDiscreteDynamicsWorld& bw = world.bulletWorld();
    int wheelCount = 0;
    for (WheelCollider* w : body.wheels_) wheelCount += w->isActiveAndEnabled() ? 1 : 0;

    for (WheelCollider* w : body.wheels_) {
        if (!w->isActiveAndEnabled()) continue;
        const Transform& mount = w->transform();
        const Quat mountRot = mount.rotation();
        const Vec3 up = mountRot * kWorldUp;
        const Vec3 mountPos = mount.position();
        const Vec3 forward = mountRot * (AngleAxis(w->steerAngle_, kWorldUp) * kWorldForward);
        const float r = w->radius_;
        const float travel = w->travel_;
        const float inertia = std::max(0.5f * w->mass_ * r * r, 1e-4f);

        const btVector3 from = toBt(mountPos);
        const btVector3 to = toBt(mountPos - up * (travel + r));
        SuspensionRay ray(from, to, rb);
        bw.rayTest(from, to, ray);

        if (!ray.hasHit()) {
            // In the air: the suspension hangs out, and the wheel spins under its own torques.
            w->grounded_ = false;
            w->compression_ = 0.0f;
            w->hit_ = WheelHit{};
            for (int k = 0; k < steps; ++k) {
                float omega =
                    (w->omega_ * inertia / h + w->motorTorque_) / (inertia / h + w->dampingRate_);
                const float brake = w->brakeTorque_ * h / inertia;
                omega = std::fabs(omega) <= brake ? 0.0f : omega - sign(omega) * brake;
                w->omega_ = omega;
                w->spin_ += omega * h;
            }
            w->spin_ = std::fmod(w->spin_, 6.2831853f);
            continue;
        }

        const float hitDistance = ray.m_closestHitFraction * (travel + r);
        const float extension = std::clamp(hitDistance - r, 0.0f, travel);
        const float compression = travel - extension;
        Vec3 normal = toGlm(ray.m_hitNormalWorld);
        if (glm::dot(normal, up) < 0.0f) normal = -normal;
        const Vec3 point = toGlm(ray.m_hitPointWorld);
        Collider* ground = world.colliderOf(ray.m_collisionObject, ray.child);
        Rigidbody* groundBody = ground ? ground->attachedRigidbody() : nullptr;
        if (groundBody == &body) groundBody = nullptr;

        // Relative velocity of the tyre's patch against the ground.
        Vec3 v = body.getPointVelocity(point);
        if (groundBody) v -= groundBody->getPointVelocity(point);

        // Suspension: the sprung mass rests at the target position; spring and damper act on
        // the difference; the ground can only push.
        const float sprung = w->sprungMass_;
        const float target = w->spring_.targetPosition * travel;
        // The damper works on how fast the strut closes: the patch's speed towards the ground
        // (along the ground's normal, stretched to the strut's length), never its speed along
        // the strut itself. A body pitched by a degree at 200 km/h moves along its tilted
        // struts at about 1 m/s; counted as closing, that lifted a squatting car off its
        // wheels, and the lift fed on the pitch it made.
        const float upAlongNormal = std::max(glm::dot(up, normal), 0.25f);
        const float compressionSpeed = -glm::dot(v, normal) / upAlongNormal;
        const float weight = sprung * gLen * std::max(0.0f, glm::dot(up, -gDir));
        float load = weight + w->spring_.spring * (compression - target) +
                     w->spring_.damper * compressionSpeed;
        load = std::max(load, 0.0f);

        // Tyre frame on the ground.
        Vec3 fwd = forward - normal * glm::dot(forward, normal);
        const float fl = glm::length(fwd);
        fwd = fl > 1e-5f ? fwd / fl : glm::normalize(glm::cross(mountRot * kWorldRight, normal));
        const Vec3 side = glm::cross(normal, fwd);
        const float vLong = glm::dot(v, fwd);
        const float vLat = glm::dot(v, side);
        const float denom = std::max(std::fabs(vLong), kSlipSpeedFloor);

        const WheelFrictionCurve& fc = w->forward_;
        const WheelFrictionCurve& sc = w->sideways_;
        const float fxLimit = std::max(fc.extremumValue * fc.stiffness * load, 0.0f);
        const float fyLimit = std::max(sc.extremumValue * sc.stiffness * load, 0.0f);

        // Sideways: slip angle against the curve.
        const float slipAngle = std::atan2(vLat, std::max(std::fabs(vLong), 1e-3f));
        const float fyModel = -sign(vLat) * sc.evaluate(slipAngle) * sc.stiffness * load;

        // Wheel spin over the sub-steps, the tyre's reaction linearised at each one so the
        // spin settles rather than rings when the load is high.
        float fxSum = 0.0f;
        float slip = 0.0f;
        bool held = false;
        const PreparedCurve forwardCurve(fc);
        const float grip = fc.stiffness * load;
        const float invDenom = 1.0f / denom;
        const float inertiaPerStep = inertia / h;
        const float reaction = r * r * grip * invDenom;  // spin torque per unit curve slope
        float curve = 0.0f, curveSlope = 0.0f;
        float omega = w->omega_;
        float spin = w->spin_;
        slip = (omega * r - vLong) * invDenom;
        forwardCurve.evaluate(slip, curve, curveSlope);
        for (int k = 0; k < steps; ++k) {
            const float fx0 = sign(slip) * curve * grip;
            const float k2 = std::max(curveSlope, 0.0f) * reaction;
            const float a = inertiaPerStep + k2;
            const float inv = 1.0f / (a + w->dampingRate_);
            float next = (omega * a + w->motorTorque_ - r * fx0) * inv;
            const float brake = w->brakeTorque_ * inv;
            held = std::fabs(next) <= brake;
            next = held ? 0.0f : next - sign(next) * brake;
            omega = next;
            spin += next * h;
            slip = (next * r - vLong) * invDenom;
            forwardCurve.evaluate(slip, curve, curveSlope);
            fxSum += sign(slip) * curve * grip;
        }
        w->omega_ = omega;
        w->spin_ = std::fmod(spin, 6.2831853f);
        float fx = fxSum / static_cast<float>(steps);

        // Near standstill the curves cannot hold a parked car (the slip they need is a creep);
        // there the tyre gives the force that stops the patch this step, up to its grip.
        const Vec3 gTangent = g - normal * glm::dot(g, normal);
        // How much a force at the patch changes the patch's speed, counting the turn it gives
        // the body; the wheels push together, so each gets its share of the body.
        const btVector3 rel = toBt(point) - rb->getCenterOfMassPosition();
        const btMatrix3x3& invI = rb->getInvInertiaTensorWorld();
        auto patchMass = [&](const Vec3& d) {
            const btVector3 c = rel.cross(toBt(d));
            const float k = rb->getInvMass() + c.dot(invI * c);
            return k > 0.0f ? 1.0f / (k * static_cast<float>(wheelCount)) : 0.0f;
        };
        const float slow = std::clamp(std::hypot(vLong, vLat) / kSlipSpeedFloor, 0.0f, 1.0f);
        // The force that stops the patch also carries this wheel's share of gravity, or a
        // parked car would creep at the speed that balances it.
        const Vec3 pushAlong = gTangent * sprung;
        const float stopY = -patchMass(side) * vLat / dt - glm::dot(pushAlong, side);
        const float availY = fyLimit + (std::fabs(fyModel) - fyLimit) * slow;
        float fy = std::clamp(stopY, -availY, availY);
        if (held) {
            const float stopX = -patchMass(fwd) * vLong / dt - glm::dot(pushAlong, fwd);
            float availX = fxLimit + (std::fabs(fx) - fxLimit) * slow;
            availX = std::min(availX, w->brakeTorque_ / r);
            fx = std::clamp(stopX, -availX, availX);
        }

        // Friction ellipse: both directions share one grip.
        if (fxLimit > 0.0f && fyLimit > 0.0f) {
            const float e = (fx / fxLimit) * (fx / fxLimit) + (fy / fyLimit) * (fy / fyLimit);
            if (e > 1.0f) {
                const float s = 1.0f / std::sqrt(e);
                fx *= s;
                fy *= s;
            }
        } else {
            fx = fy = 0.0f;
        }

        const Vec3 appPoint = mountPos - up * (travel * (1.0f - w->spring_.targetPosition) + r) +
                              up * w->forceAppPoint_;
        // The ground pushes along its normal; everything along the ground is the tyre's.
        // (Along the strut instead, a rolling body's tilted struts would push it out of
        // every bend.)
        const Vec3 force = normal * load + fwd * fx + side * fy;
        body.addForceAtPosition(force, appPoint);
        if (groundBody && !groundBody->isKinematic()) groundBody->addForceAtPosition(-force, point);

        w->grounded_ = true;
        w->compression_ = compression;
        w->hit_.point = point;
        w->hit_.normal = normal;
        w->hit_.forwardDir = fwd;
        w->hit_.sidewaysDir = side;
        w->hit_.force = load;
        w->hit_.forwardSlip = (w->omega_ * r - vLong) / denom;
        w->hit_.sidewaysSlip = slipAngle;
        w->hit_.collider = ground;
    }
}

}  // namespace sky
