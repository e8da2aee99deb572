#include "platform/physics/WheelSolver.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/physics/WheelSpin.h"

namespace sky {

using phys::toBt;
using phys::toGlm;

namespace {

float sign(float v) {
    return v < 0.0f ? -1.0f : 1.0f;
}

// The visual wheel's angle kept within one turn (a step turns it by less than a turn).
float wrapTurn(float radians) {
    constexpr float kTurn = 6.2831853f;
    return std::fabs(radians) < kTurn ? radians : std::fmod(radians, kTurn);
}

}  // namespace

void WheelSolver::shareSprungMass(Rigidbody& body) {
    std::vector<WheelCollider*>& wheels = body.wheels_;
    const std::size_t n = wheels.size();
    if (n == 0) return;
    // The sharing only changes with the mass, the centre of mass or where wheels are
    // mounted; skip the solve while none of them moved (compared in place: no allocation).
    const Vec3 bodyCom = body.centerOfMass();
    std::vector<float>& key = body.sprungKey_;
    std::vector<const void*>& mounts = body.sprungMounts_;
    bool same = key.size() == 4 + 3 * n && mounts.size() == 2 * n && key[0] == body.mass() &&
                key[1] == bodyCom.x && key[2] == bodyCom.y && key[3] == bodyCom.z;
    for (std::size_t i = 0; same && i < n; ++i) {
        const Transform& t = wheels[i]->transform();
        const Vec3& p = t.localPosition();
        same = key[4 + 3 * i] == p.x && key[5 + 3 * i] == p.y && key[6 + 3 * i] == p.z &&
               mounts[2 * i] == wheels[i] && mounts[2 * i + 1] == t.parent();
    }
    if (same) return;
    key.resize(4 + 3 * n);
    mounts.resize(2 * n);
    key[0] = body.mass();
    key[1] = bodyCom.x;
    key[2] = bodyCom.y;
    key[3] = bodyCom.z;
    for (std::size_t i = 0; i < n; ++i) {
        const Transform& t = wheels[i]->transform();
        const Vec3& p = t.localPosition();
        key[4 + 3 * i] = p.x;
        key[5 + 3 * i] = p.y;
        key[6 + 3 * i] = p.z;
        mounts[2 * i] = wheels[i];
        mounts[2 * i + 1] = t.parent();
    }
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
    if (!body.wheelState_) body.wheelState_ = std::make_unique<WheelBodyState>();
    WheelBodyState& state = *body.wheelState_;
    const Vec3 g = world.gravity();
    const float gLen = glm::length(g);
    const Vec3 gDir = gLen > 0.0f ? g / gLen : Vec3(0.0f);
    const Vec3 bodyVelocity = body.velocity();
    const float speed = glm::length(bodyVelocity);
    const int steps =
        speed < body.substepSpeedThreshold() ? body.substepsBelow() : body.substepsAbove();

    // Every wheel's mount and suspension ray first, so one ground query serves them all.
    state.mounts.clear();
    state.rays.clear();
    for (WheelCollider* w : body.wheels_) {
        if (!w->isActiveAndEnabled()) continue;
        WheelBodyState::Mount& m = state.mounts.emplace_back();
        m.wheel = w;
        w->mountPose(m.position, m.rotation);
        m.up = m.rotation * kWorldUp;
        // (Unsteered, the turn about the mount's up axis is none at all.)
        m.forward =
            m.rotation * (w->steerAngle_ == 0.0f ? kWorldForward : w->steerTurn() * kWorldForward);
        state.rays.push_back(
            {toBt(m.position), toBt(m.position - m.up * (w->travel_ + w->radius_))});
    }
    const int wheelCount = static_cast<int>(state.mounts.size());
    state.hits.resize(state.rays.size());
    state.ground.cast(world.bulletWorld(), world.staticVersion(), rb, toBt(bodyVelocity * dt),
                      state.rays, state.hits);

    for (int i = 0; i < wheelCount; ++i) {
        const WheelBodyState::Mount& mnt = state.mounts[static_cast<std::size_t>(i)];
        const WheelGroundQuery::Hit& ray = state.hits[static_cast<std::size_t>(i)];
        WheelCollider* w = mnt.wheel;
        const Quat& mountRot = mnt.rotation;
        const Vec3& up = mnt.up;
        const Vec3& mountPos = mnt.position;
        const Vec3& forward = mnt.forward;
        const float r = w->radius_;
        const float travel = w->travel_;
        const float inertia = std::max(0.5f * w->mass_ * r * r, 1e-4f);

        WheelSpinInputs spinIn;
        spinIn.omega = w->omega_;
        spinIn.inertia = inertia;
        spinIn.radius = r;
        spinIn.damping = w->dampingRate_;
        spinIn.motor = w->motorTorque_;
        spinIn.brake = w->brakeTorque_;

        if (!ray.object) {
            // In the air: the suspension hangs out, and the wheel spins under its own torques.
            w->grounded_ = false;
            w->compression_ = 0.0f;
            w->hit_ = WheelHit{};
            const WheelSpinResult spun = integrateWheelSpin(spinIn, dt, steps);
            w->omega_ = spun.omega;
            w->spin_ = wrapTurn(w->spin_ + spun.turned);
            continue;
        }

        const float hitDistance = ray.fraction * (travel + r);
        const float extension = std::clamp(hitDistance - r, 0.0f, travel);
        const float compression = travel - extension;
        Vec3 normal = toGlm(ray.normal);
        if (glm::dot(normal, up) < 0.0f) normal = -normal;
        const Vec3 point = toGlm(ray.point);
        Collider* ground = world.colliderOf(ray.object, ray.child);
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

        // Wheel spin over the sub-steps against the tyre's forward force.
        const TyreCurve& forwardCurve = w->forwardTyreCurve();
        spinIn.groundSpeed = vLong;
        spinIn.slipScale = denom;
        spinIn.grip = fc.stiffness * load;
        spinIn.curve = &forwardCurve;
        const WheelSpinResult spun = integrateWheelSpin(spinIn, dt, steps);
        const bool held = spun.held;
        w->omega_ = spun.omega;
        w->spin_ = wrapTurn(w->spin_ + spun.turned);
        float fx = spun.force;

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
