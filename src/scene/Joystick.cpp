#include "scene/Joystick.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/UiSystem.h"

namespace sky {

RectTransform* Joystick::rect() {
    if (!_rectTransform) _rectTransform.reset(getComponent<RectTransform>());
    return _rectTransform.get();
}

void Joystick::SetAxis(Vec2 axis) {
    if (!std::isfinite(axis.x) || !std::isfinite(axis.y)) axis = Vec2(0.0f);
    const float length = glm::length(axis);
    _axis = length > 1.0f ? axis / length : axis;
    UpdateJoystickGraphic();
    joystickHorizontal = _axis.x;
    joystickVertical = _axis.y;
}

void Joystick::UpdateJoystickGraphic() {
    RectTransform* knob = _joystickGraphic.get();
    RectTransform* own = rect();
    if (!knob || !own) return;
    const Vec2 size = own->rect().size;
    const Vec2 at = _axis * std::max(size.x, size.y) * 0.5f;
    knob->transform().setLocalPosition(Vec3(at.x, at.y, 0.0f));
}

bool Joystick::axisAt(const PointerEventData& e, Vec2& axis) {
    RectTransform* own = rect();
    if (!own) return false;
    Vec2 local;
    if (!own->screenPointToLocal(e.position, local)) return false;
    const Vec2 half = own->rect().size * 0.5f;
    if (half.x <= 0.0f || half.y <= 0.0f) return false;
    axis = Vec2(local.x / half.x, local.y / half.y);
    return true;
}

void Joystick::onBeginDrag(PointerEventData& e) {
    if (!isActiveAndEnabled()) return;
    if (e.system) e.system->setSelectedGameObject(&gameObject(), &e);
    Vec2 axis;
    if (axisAt(e, axis)) SetAxis(axis);
    _isDragging = true;
    dragPointer_ = e.pointerId;
}

void Joystick::onDrag(PointerEventData& e) {
    Vec2 axis;
    if (axisAt(e, axis)) SetAxis(axis);
}

void Joystick::onEndDrag(PointerEventData&) {
    _isDragging = false;
}

void Joystick::onDeselect(PointerEventData* cause) {
    // The selection is one for the whole screen: a second finger starting on the other
    // stick takes it, and this stick's own finger is still down.
    if (cause && _isDragging && cause->pointerId != dragPointer_) return;
    _isDragging = false;
}

void Joystick::onLateUpdate() {
    if (_isDragging || glm::dot(_axis, _axis) < 1e-10f) return;
    // A slow frame must not throw the stick through the centre to the other side (at 10
    // frames a second the plain step would overshoot and it would swing for ever).
    const float keep = std::max(0.0f, 1.0f - engine().time().deltaTime * 25.0f);
    Vec2 a = _axis * keep;
    if (glm::dot(a, a) <= 0.1f) a = Vec2(0.0f);
    SetAxis(a);
}

}  // namespace sky
