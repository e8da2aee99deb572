#include "content/sandbox/SandboxChaseCamera.h"

#include <cmath>

#include "content/sandbox/SandboxPose.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace sky {

bool SandboxChaseCamera::targetPose(Vec3& position, Vec3& flatForward) const {
    GameObject* car = target.get();
    if (!car) return false;
    Quat rotation;
    if (const auto* body = car->getComponent<Rigidbody>()) {
        SandboxPose pose = SandboxDrawPose(*body);
        position = pose.position;
        rotation = pose.rotation;
    } else {
        position = car->transform().position();
        rotation = car->transform().rotation();
    }
    Vec3 f = rotation * kWorldForward;
    f.y = 0.0f;
    const float len = glm::length(f);
    // Nose straight up or down (a loop, a tumble): keep the old heading rather than spin.
    if (len < 0.2f) {
        flatForward = heading_;
    } else {
        flatForward = f / len;
    }
    return true;
}

void SandboxChaseCamera::snap() {
    Vec3 carPos, forward;
    if (!targetPose(carPos, forward)) return;
    heading_ = forward;
    placed_ = false;
    place(carPos, 0.0f);
}

void SandboxChaseCamera::onLateUpdate() {
    Vec3 carPos, forward;
    if (!targetPose(carPos, forward)) return;
    const float dt = engine().time().deltaTime;
    // Exponential approach: the same feel at any frame rate, and no overshoot.
    const float k = 1.0f - std::exp(-headingSharpness * dt);
    Vec3 h = heading_ + (forward - heading_) * k;
    const float len = glm::length(h);
    // A half-turn in one frame (reversing past the camera) would pass through zero.
    heading_ = len > 1e-3f ? h / len : forward;
    place(carPos, dt);
}

void SandboxChaseCamera::place(const Vec3& carPosition, float dt) {
    const Vec3 wanted = carPosition - heading_ * distance + kWorldUp * height;
    Transform& t = transform();
    Vec3 pos = wanted;
    if (placed_) {
        const float k = 1.0f - std::exp(-positionSharpness * dt);
        pos = t.position() + (wanted - t.position()) * k;
    }
    placed_ = true;
    const Vec3 aim = carPosition + kWorldUp * lookHeight;
    Vec3 look = aim - pos;
    if (glm::length(look) < 1e-3f) look = heading_;
    t.setPositionAndRotation(pos, LookRotation(look));
}

}  // namespace sky
