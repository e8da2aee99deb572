#pragma once
// An on-screen stick: dragging inside its rectangle deflects it (length at most 1), and
// once the finger lets go it springs back to the centre within a few frames. The knob
// graphic, when there is one, follows the deflection.
#include "platform/core/Component.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Ref.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectTransform.h"

namespace sky {

class Joystick : public Component,
                 public BeginDragHandler,
                 public DragHandler,
                 public EndDragHandler,
                 public DeselectHandler {
public:
    Ref<RectTransform> _joystickGraphic;  ///< the knob; optional
    Vec2 _axis{0.0f};                     ///< deflection, length at most 1
    bool _isDragging = false;
    float joystickVertical = 0;         ///< _axis.y
    float joystickHorizontal = 0;       ///< _axis.x
    Ref<RectTransform> _rectTransform;  ///< its own rectangle, fetched on first use

    void SetAxis(Vec2 axis);
    void UpdateJoystickGraphic();

    void onBeginDrag(PointerEventData& e) override;
    void onDrag(PointerEventData& e) override;
    void onEndDrag(PointerEventData& e) override;
    void onDeselect(PointerEventData* cause) override;
    void onLateUpdate() override;

    template <class V>
    void fields(V& v) {
        v("_joystickGraphic", _joystickGraphic);
    }

private:
    RectTransform* rect();
    int dragPointer_ = 0;  ///< the finger that drags the stick
    /// The deflection the pointer asks for; false when it is off the stick's plane.
    bool axisAt(const PointerEventData& e, Vec2& axis);
};

}  // namespace sky
