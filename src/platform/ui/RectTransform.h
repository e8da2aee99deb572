#pragma once
// The rectangle of a UI element, placed inside its parent's rectangle by anchors and a pivot.
//
// The anchors are fractions of the parent rectangle (0,0 bottom-left, 1,1 top-right). When
// both anchors coincide the element has a fixed size (sizeDelta) and sits at
// anchoredPosition from that anchor point; when they differ the element stretches with its
// parent and sizeDelta is what it has beyond the anchored span. The pivot (fractions of the
// element itself) is the point that anchoredPosition places and that scale and rotation of
// the object's Transform turn about.
//
// The rectangle writes the x and y of its Transform's local position; the Transform keeps z,
// rotation, scale and the hierarchy. Setters lay the element and its descendants out at
// once; the UI system also lays every canvas out each frame, which picks up elements that
// were re-parented or loaded from a file.
//
// Screen points are pixels with the origin at the bottom-left corner and y up, the same
// space the world coordinates of an overlay canvas use.
#include <array>

#include "platform/core/Component.h"
#include "platform/core/MathUtil.h"

namespace sky {

/// An axis-aligned rectangle: min corner and size.
struct UiRect {
    Vec2 min{0.0f};
    Vec2 size{0.0f};

    Vec2 max() const { return min + size; }
    Vec2 center() const { return min + size * 0.5f; }
    float width() const { return size.x; }
    float height() const { return size.y; }
    bool contains(const Vec2& p) const {
        return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
    }
    bool operator==(const UiRect&) const = default;
};

class RectTransform : public Component {
public:
    const Vec2& anchorMin() const { return anchorMin_; }
    const Vec2& anchorMax() const { return anchorMax_; }
    const Vec2& pivot() const { return pivot_; }
    const Vec2& anchoredPosition() const { return anchoredPosition_; }
    const Vec2& sizeDelta() const { return sizeDelta_; }
    void setAnchorMin(const Vec2& v);
    void setAnchorMax(const Vec2& v);
    /// Both anchors at one point.
    void setAnchors(const Vec2& min, const Vec2& max);
    void setPivot(const Vec2& v);
    void setAnchoredPosition(const Vec2& v);
    void setSizeDelta(const Vec2& v);

    /// Lower-left corner relative to the lower-left anchor.
    Vec2 offsetMin() const { return anchoredPosition_ - sizeDelta_ * pivot_; }
    /// Upper-right corner relative to the upper-right anchor.
    Vec2 offsetMax() const { return anchoredPosition_ + sizeDelta_ * (Vec2(1.0f) - pivot_); }
    void setOffsetMin(const Vec2& v);
    void setOffsetMax(const Vec2& v);

    /// Anchors, pivot and placement in one call; offsets relative to the anchors.
    void setLayout(const Vec2& anchorMin, const Vec2& anchorMax, const Vec2& pivot,
                   const Vec2& anchoredPosition, const Vec2& sizeDelta);
    /// Fills the parent with the given margins (left, bottom) and (right, top) inward.
    void stretch(const Vec2& marginMin = Vec2(0.0f), const Vec2& marginMax = Vec2(0.0f));

    /// The rectangle in the element's own local space (the pivot is at the origin).
    const UiRect& rect() const { return rect_; }

    /// Corners in world space: bottom-left, top-left, top-right, bottom-right.
    std::array<Vec3, 4> worldCorners() const;
    /// Axis-aligned bounds of the world corners in screen pixels.
    UiRect screenRect() const;
    /// The point where the screen ray through `screen` meets the element's plane, in the
    /// element's local space. False when the element is seen edge-on.
    bool screenPointToLocal(const Vec2& screen, Vec2& local) const;
    /// Local point (z = 0 on the element's plane) to screen pixels.
    Vec2 localToScreenPoint(const Vec2& local) const;
    /// The screen point lies inside the rectangle.
    bool containsScreenPoint(const Vec2& screen) const;

    /// Recomputes the rectangle from the parent's and writes the local position; with
    /// `recurse` every descendant follows.
    void layout(bool recurse = true);
    /// The nearest ancestor's rectangle (null at a canvas root).
    RectTransform* parentRect() const;

    void onAwake() override { layout(); }

    template <class V>
    void fields(V& v) {
        v("anchorMin", anchorMin_);
        v("anchorMax", anchorMax_);
        v("pivot", pivot_);
        v("anchoredPosition", anchoredPosition_);
        v("sizeDelta", sizeDelta_);
    }

private:
    void layoutWithParent(const RectTransform* parent, bool recurse);

    Vec2 anchorMin_{0.5f};
    Vec2 anchorMax_{0.5f};
    Vec2 pivot_{0.5f};
    Vec2 anchoredPosition_{0.0f};
    Vec2 sizeDelta_{100.0f, 100.0f};
    UiRect rect_{Vec2(-50.0f), Vec2(100.0f)};
};

}  // namespace sky
