#include "scene/FlyCamera.h"

#include "platform/core/Engine.h"
#include "platform/input/Input.h"

namespace sky {

// The game never captures the mouse pointer, so leaving the camera has no lock to release.
void FlyCamera::onEnable() {
    _angles = transform().eulerAngles();
}

void FlyCamera::onUpdate() {
    const Input* in = engine().system<Input>();
    if (!in) return;
    _angles.x -= in->getAxis("Mouse Y") * mouseSpeed;
    _angles.y += in->getAxis("Mouse X") * mouseSpeed;
    transform().setEulerAngles(_angles);
    const float s = in->getKey(KeyCode::LeftShift) ? fastSpeed : speed;
    transform().setPosition(transform().position() +
                            s * (in->getAxis("Horizontal") * transform().right() +
                                 in->getAxis("Vertical") * transform().forward()));
}

}  // namespace sky
