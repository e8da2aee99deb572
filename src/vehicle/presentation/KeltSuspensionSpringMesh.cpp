#include "vehicle/presentation/KeltSuspensionSpringMesh.h"

#include "platform/core/Transform.h"

namespace sky {

void KeltSuspensionSpringMesh::onUpdate() {
    WheelCollider* wheel = _wheelCollider.get();
    GameObject* spring = _springMesh.get();
    if (!wheel || !spring) return;
    if (_sizeAdjustment < 0.01f) _sizeAdjustment = 0.01f;
    Vec3 position;
    Quat rotation;
    wheel->GetWorldPose(position, rotation);
    const Vec3 target = position + (rotation * kWorldRight) * _springPointOffset;
    Transform& t = spring->transform();
    // A spring stands nearly upright, where world up gives no roll to keep: the wheel
    // mount's forward axis does, so the spring never spins about its own length.
    if (lookAt) t.lookAt(target, wheel->transform().forward());
    Vec3 scale = t.localScale();
    scale.z = glm::distance(t.position(), target) * _sizeAdjustment;
    t.setLocalScale(scale);
}

}  // namespace sky
