#pragma once
// A slider: a value between minValue and maxValue set by pressing or dragging along the
// slider, shown by a fill rectangle and a handle whose anchors follow the value.
//
// Every change of the value calls onValueChanged (setValueWithoutNotify does not);
// onDragEnded runs once when a drag of the slider ends.
#include "platform/core/Ref.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace sky {

class Slider : public Selectable,
               public InitializePotentialDragHandler,
               public BeginDragHandler,
               public DragHandler,
               public EndDragHandler,
               public MoveHandler {
public:
    enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    Direction direction = Direction::LeftToRight;

    UiEvent<float> onValueChanged;
    UiEvent<float> onDragEnded;
    float keyStep = 0.1f;  ///< share of the range one arrow press or d-pad push moves

    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    void setMinValue(float v);
    void setMaxValue(float v);
    bool wholeNumbers() const { return wholeNumbers_; }
    void setWholeNumbers(bool on);

    float value() const { return value_; }
    /// Clamped to the range (and rounded with whole numbers); reports a change.
    void setValue(float v);
    void setValueWithoutNotify(float v);
    /// 0 at minValue, 1 at maxValue.
    float normalizedValue() const;
    void setNormalizedValue(float t);

    void onPointerDown(PointerEventData& e) override;
    void onInitializePotentialDrag(PointerEventData& e) override;
    void onBeginDrag(PointerEventData& e) override;
    void onDrag(PointerEventData& e) override;
    void onEndDrag(PointerEventData& e) override;
    /// A focus move along the slider steps its value by `keyStep` of its range (a whole
    /// number at least with whole numbers) and ends like a drag, so what a drag's end keeps
    /// is kept; a move across it moves the focus on.
    bool onMove(MoveDirection direction) override;

    void onEnable() override;

    template <class V>
    void fields(V& v) {
        Selectable::fields(v);
        v("minValue", min_);
        v("maxValue", max_);
        v("wholeNumbers", wholeNumbers_);
        v("value", value_);
        v("direction", direction);
        v("fillRect", fillRect);
        v("handleRect", handleRect);
    }

private:
    void set(float v, bool notify);
    float clampValue(float v) const;
    void updateVisuals();
    int axis() const;
    bool reversed() const;
    /// Moves the value to the pointer; false when the pointer is off the slider's plane.
    bool followPointer(const PointerEventData& e);
    RectTransform* clickRect() const;

    float min_ = 0.0f;
    float max_ = 1.0f;
    bool wholeNumbers_ = false;
    float value_ = 0.0f;
    /// Where on the handle it was grabbed, so it does not jump under the finger.
    Vec2 grabOffset_{0.0f};
    bool dragging_ = false;
};

}  // namespace sky
