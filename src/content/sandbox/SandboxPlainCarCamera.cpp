#include "content/sandbox/SandboxPlainCarCamera.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Transform.h"
#include "platform/physics/Rigidbody.h"
#include "vehicle/presentation/VehicleDrawPose.h"

namespace sky {

bool SandboxPlainCarCamera::carPose(Vec3& position, Vec3& flatForward) const {
    const Rigidbody* body = target.get();
    if (!body) return false;
    const Transform& car = body->transform();
    const VehicleDrawPose drawn(car, body);
    position = drawn.drawn(car.position());
    Vec3 f = drawn.drawn(car.rotation()) * kWorldForward;
    f.y = 0.0f;
    const float len = glm::length(f);
    // Nose straight up or down (a tumble): keep the old heading rather than spin.
    flatForward = len < 0.2f ? heading_ : f / len;
    return true;
}

void SandboxPlainCarCamera::snap() {
    Vec3 carPos, forward;
    if (!carPose(carPos, forward)) return;
    heading_ = forward;
    placed_ = false;
    place(carPos, 0.0f);
}

void SandboxPlainCarCamera::onLateUpdate() {
    Vec3 carPos, forward;
    if (!carPose(carPos, forward)) return;
    const float dt = engine().time().deltaTime;
    // Exponential approach: the same feel at any frame rate, and no overshoot.
    const Vec3 h = heading_ + (forward - heading_) * (1.0f - std::exp(-kHeadingRate * dt));
    const float len = glm::length(h);
    // A half-turn in one frame (reversing past the camera) would pass through zero.
    heading_ = len > 1e-3f ? h / len : forward;
    place(carPos, dt);
}

void SandboxPlainCarCamera::place(const Vec3& carPosition, float dt) {
    const Vec3 wanted = carPosition - heading_ * kDistance + kWorldUp * kHeight;
    Transform& t = transform();
    Vec3 pos = wanted;
    if (placed_) pos = t.position() + (wanted - t.position()) * (1.0f - std::exp(-kCloseRate * dt));
    placed_ = true;
    Vec3 look = carPosition + kWorldUp * kLookHeight - pos;
    if (glm::length(look) < 1e-3f) look = heading_;
    t.setPositionAndRotation(pos, LookRotation(look));
}

}  // namespace sky
