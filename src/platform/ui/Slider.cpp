/*
 * Maps pointer positions and focus moves to a value in the range, and the value back to the
 * anchors of the fill and handle. Input ends up in set(), which clamps, stores, moves the visuals
 * and then notifies. The link between the two sides is a share from 0 to 1 along one axis, flipped
 * for reversed directions. A press fixes the grab offset that the drag after it uses.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"

namespace sky {

int Slider::axis() const {
    return direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1;
}

bool Slider::reversed() const {
    return direction == Direction::RightToLeft || direction == Direction::TopToBottom;
}

float Slider::clampValue(float v) const {
    if (!std::isfinite(v)) v = min_;
    // min_ may be larger than max_, so the bounds are sorted first.
    const float lo = std::min(min_, max_), hi = std::max(min_, max_);
    v = std::clamp(v, lo, hi);
    // Rounding can leave a fractional range, hence the second clamp: in 0.5 to 3.5, a value of 3.5
    // rounds to 4 and comes back to 3.
    if (wholeNumbers_) v = std::clamp(RoundHalfEven(v), std::ceil(lo), std::floor(hi));
    return v;
}

// The value goes through set() again, so raising the minimum of a 0 to 1 slider to 0.5 lifts a
// value of 0.2 to 0.5 and reports it.
void Slider::setMinValue(float v) {
    if (!std::isfinite(v) || v == min_) return;
    min_ = v;
    set(value_, true);
    updateVisuals();
}

void Slider::setMaxValue(float v) {
    if (!std::isfinite(v) || v == max_) return;
    max_ = v;
    set(value_, true);
    updateVisuals();
}

void Slider::setWholeNumbers(bool on) {
    if (on == wholeNumbers_) return;
    wholeNumbers_ = on;
    set(value_, true);
    updateVisuals();
}

void Slider::setValue(float v) {
    set(v, true);
}
void Slider::setValueWithoutNotify(float v) {
    set(v, false);
}

void Slider::set(float v, bool notify) {
    const float c = clampValue(v);
    const bool change = c != value_;
    value_ = c;
    // Runs even without a change of value, and before the listeners, which then find the handle in
    // place.
    updateVisuals();
    if (change && notify) onValueChanged.invoke(value_);
}

float Slider::normalizedValue() const {
    if (min_ == max_) return 0.0f;
    return InverseLerp(min_, max_, value_);
}

void Slider::setNormalizedValue(float t) {
    setValue(LerpUnclamped(min_, max_, Clamp01(t)));
}

RectTransform* Slider::clickRect() const {
    // The handle (or fill) moves inside its parent, the slide area: measure there.
    if (RectTransform* h = handleRect.get())
        if (RectTransform* p = h->parentRect()) return p;
    if (RectTransform* f = fillRect.get())
        if (RectTransform* p = f->parentRect()) return p;
    return getComponent<RectTransform>();
}

void Slider::updateVisuals() {
    const float t = normalizedValue();
    const int a = axis();
    if (RectTransform* f = fillRect.get()) {
        Vec2 lo = f->anchorMin(), hi = f->anchorMax();
        // Only the anchors along the slider's axis change. At a share of 0.3 the fill spans 0 to
        // 0.3, or 0.7 to 1 when reversed, with the handle at 0.3 or 0.7.
        lo[a] = reversed() ? 1.0f - t : 0.0f;
        hi[a] = reversed() ? 1.0f : t;
        f->setAnchors(lo, hi);
    }
    if (RectTransform* h = handleRect.get()) {
        Vec2 lo = h->anchorMin(), hi = h->anchorMax();
        lo[a] = hi[a] = reversed() ? 1.0f - t : t;
        h->setAnchors(lo, hi);
    }
}

bool Slider::followPointer(const PointerEventData& e) {
    RectTransform* area = clickRect();
    if (!area) return false;
    Vec2 local;
    if (!area->screenPointToLocal(e.position, local)) return false;
    const UiRect& r = area->rect();
    const int a = axis();
    if (!(r.size[a] > 0.0f)) return false;
    // In an area from -100 to 100, a pointer at 50 with a grab offset of 10 gives 0.7, or 0.3 when
    // reversed. Shares beyond the ends are clamped by setNormalizedValue.
    float t = (local[a] - grabOffset_[a] - r.min[a]) / r.size[a];
    if (reversed()) t = 1.0f - t;
    setNormalizedValue(t);
    return true;
}

void Slider::onPointerDown(PointerEventData& e) {
    Selectable::onPointerDown(e);
    if (!isInteractable()) return;
    grabOffset_ = Vec2(0.0f);
    // Grabbing the handle keeps it where it was grabbed; anywhere else jumps to the pointer.
    if (RectTransform* h = handleRect.get())
        if (h->containsScreenPoint(e.position)) {
            Vec2 local;
            if (h->screenPointToLocal(e.position, local)) grabOffset_ = local - h->rect().center();
            return;
        }
    followPointer(e);
}

void Slider::onInitializePotentialDrag(PointerEventData& e) {
    // A slider follows the finger from the first pixel.
    e.useDragThreshold = false;
}

void Slider::onBeginDrag(PointerEventData&) {
    // Decided once at the start: a drag begun while not interactable stays without effect to its
    // end.
    dragging_ = isInteractable();
}

void Slider::onDrag(PointerEventData& e) {
    if (!dragging_ || !isInteractable()) return;
    followPointer(e);
}

void Slider::onEndDrag(PointerEventData&) {
    if (!dragging_) return;
    dragging_ = false;
    onDragEnded.invoke(value_);
}

void Slider::onEnable() {
    Selectable::onEnable();
    // Values set by a scene file have not been checked yet.
    value_ = clampValue(value_);
    updateVisuals();
}

bool Slider::onMove(MoveDirection d) {
    const bool horizontal = d == MoveDirection::Left || d == MoveDirection::Right;
    // False hands the move back so that focus can travel; true means the slider has used it.
    if (horizontal != (axis() == 0)) return false;
    if (!isInteractable()) return true;  // a dimmed slider keeps the focus but does not move
    const bool towardsMax = (d == MoveDirection::Right || d == MoveDirection::Up) != reversed();
    float step = std::fabs(max_ - min_) * keyStep;
    // With whole numbers a range of 0 to 3 would step by 0.3, which rounds to 0, so the step is at
    // least 1.
    if (wholeNumbers_) step = std::max(1.0f, std::round(step));
    if (!(step > 0.0f)) return true;
    // With min 10 and max 0, moving towards the maximum has to subtract.
    setValue(value_ + (towardsMax == (max_ >= min_) ? step : -step));
    onDragEnded.invoke(value_);
    return true;
}

}  // namespace sky
