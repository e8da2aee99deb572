/*
 * Turns anchors, pivot, anchored position and size delta into a local rectangle and a local
 * position on the Transform. Setters store their values and then run the layout, which reads the
 * parent's finished rectangle and works down through the descendants, so parents come before
 * children. The screen queries combine the stored rectangle with the Transform's pose and so
 * reflect the last layout.
 */
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace sky {

void RectTransform::setAnchorMin(const Vec2& v) {
    anchorMin_ = v;
    layout();
}

void RectTransform::setAnchorMax(const Vec2& v) {
    anchorMax_ = v;
    layout();
}

void RectTransform::setAnchors(const Vec2& min, const Vec2& max) {
    anchorMin_ = min;
    anchorMax_ = max;
    layout();
}

void RectTransform::setPivot(const Vec2& v) {
    pivot_ = v;
    layout();
}

void RectTransform::setAnchoredPosition(const Vec2& v) {
    anchoredPosition_ = v;
    // Moving keeps the size, so the children's local placement cannot change.
    layout(false);
}

void RectTransform::setSizeDelta(const Vec2& v) {
    sizeDelta_ = v;
    layout();
}

// Moves the lower-left corner while offsetMax holds still. With pivot 0.5, size 100 and position
// 0, offsetMin is -50; setting it to -30 gives size 80 and position 10, and offsetMax is still 50.
void RectTransform::setOffsetMin(const Vec2& v) {
    Vec2 shift = v - offsetMin();
    sizeDelta_ -= shift;
    anchoredPosition_ += shift * (Vec2(1.0f) - pivot_);
    layout();
}

void RectTransform::setOffsetMax(const Vec2& v) {
    // The shift has to be taken before the size changes, because offsetMax() is derived from it.
    // Moving the position by the pivot's share of the shift keeps offsetMin where it was.
    Vec2 shift = v - offsetMax();
    sizeDelta_ += shift;
    anchoredPosition_ += shift * pivot_;
    layout();
}

void RectTransform::setLayout(const Vec2& aMin, const Vec2& aMax, const Vec2& pivot,
                              const Vec2& anchoredPosition, const Vec2& sizeDelta) {
    anchorMin_ = aMin;
    anchorMax_ = aMax;
    pivot_ = pivot;
    anchoredPosition_ = anchoredPosition;
    sizeDelta_ = sizeDelta;
    layout();
}

void RectTransform::stretch(const Vec2& marginMin, const Vec2& marginMax) {
    anchorMin_ = Vec2(0.0f);
    anchorMax_ = Vec2(1.0f);
    // Margins of 10 and 20 give a size delta of -30; with pivot 0.5 the position becomes -5, so
    // the offsets are 10 and -20.
    sizeDelta_ = -(marginMin + marginMax);
    // offsetMin = anchoredPosition - sizeDelta * pivot must come out as marginMin.
    anchoredPosition_ = marginMin + sizeDelta_ * pivot_;
    layout();
}

// Asks the direct parent only: a plain Transform in between gives null, even with a rectangle
// further up.
RectTransform* RectTransform::parentRect() const {
    Transform* p = transform().parent();
    return p ? p->gameObject().getComponent<RectTransform>() : nullptr;
}

void RectTransform::layout(bool recurse) {
    layoutWithParent(parentRect(), recurse);
}

void RectTransform::layoutWithParent(const RectTransform* parent, bool recurse) {
    // Without a parent the span is taken of nothing, so the size is sizeDelta and the position is
    // anchoredPosition.
    Vec2 parentMin(0.0f), parentSize(0.0f);
    if (parent) {
        parentMin = parent->rect_.min;
        parentSize = parent->rect_.size;
    }
    const Vec2 span = anchorMax_ - anchorMin_;
    const Vec2 size = parentSize * span + sizeDelta_;
    // Puts the pivot at the local origin. For a parent from -200 to 200, anchors 0.25 and 0.75,
    // pivot 0.5 and size delta 20, the size is 220, min is -110 and the anchor point is 0.
    rect_ = {-pivot_ * size, size};
    const Vec2 anchorPoint = parentMin + parentSize * (anchorMin_ + span * pivot_);
    const Vec2 local = anchorPoint + anchoredPosition_;
    Transform& t = transform();
    const Vec3& current = t.localPosition();
    if (current.x != local.x || current.y != local.y)
        t.setLocalPosition(Vec3(local.x, local.y, current.z));
    if (!recurse) return;
    // Children without a rectangle still carry rectangles further down; those lay out as
    // canvas roots would (relative to nothing), since a plain Transform has no size.
    std::vector<Transform*> stack(t.children().rbegin(), t.children().rend());
    // Kept in step with the stack: the rectangle to lay each entry out against. Filling in reverse
    // makes children come off in their own order.
    std::vector<const RectTransform*> parents(stack.size(), this);
    while (!stack.empty()) {
        Transform* c = stack.back();
        const RectTransform* p = parents.back();
        stack.pop_back();
        parents.pop_back();
        if (auto* rt = c->gameObject().getComponent<RectTransform>()) {
            // This call handles the child's whole subtree, so the loop must not descend into it as
            // well.
            rt->layoutWithParent(p, true);
            continue;
        }
        for (auto it = c->children().rbegin(); it != c->children().rend(); ++it) {
            stack.push_back(*it);
            parents.push_back(nullptr);
        }
    }
}

std::array<Vec3, 4> RectTransform::worldCorners() const {
    const Transform& t = transform();
    const Vec2 lo = rect_.min, hi = rect_.max();
    return {t.transformPoint(Vec3(lo.x, lo.y, 0.0f)), t.transformPoint(Vec3(lo.x, hi.y, 0.0f)),
            t.transformPoint(Vec3(hi.x, hi.y, 0.0f)), t.transformPoint(Vec3(hi.x, lo.y, 0.0f))};
}

UiRect RectTransform::screenRect() const {
    auto c = worldCorners();
    Vec2 lo(c[0]), hi(c[0]);
    for (const Vec3& p : c) {
        lo = glm::min(lo, Vec2(p));
        hi = glm::max(hi, Vec2(p));
    }
    return {lo, hi - lo};
}

bool RectTransform::screenPointToLocal(const Vec2& screen, Vec2& local) const {
    // An overlay canvas looks down +Z at the screen: intersect that ray with the element's
    // plane, then undo the element's pose.
    const Transform& t = transform();
    const Vec3 origin = t.position();
    const Vec3 normal = t.rotation() * kWorldForward;
    // An edge-on plane has no single crossing with the ray, and the division below needs a usable
    // normal.z.
    if (std::fabs(normal.z) < 1e-6f) return false;
    const float z =
        origin.z - (normal.x * (screen.x - origin.x) + normal.y * (screen.y - origin.y)) / normal.z;
    const Vec3 p = t.inverseTransformPoint(Vec3(screen.x, screen.y, z));
    // On either failure `local` is left unwritten.
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    local = Vec2(p);
    return true;
}

Vec2 RectTransform::localToScreenPoint(const Vec2& local) const {
    return Vec2(transform().transformPoint(Vec3(local, 0.0f)));
}

bool RectTransform::containsScreenPoint(const Vec2& screen) const {
    Vec2 local;
    // Testing in local space hits a rotated element by its true shape, not its screen bounds.
    return screenPointToLocal(screen, local) && rect_.contains(local);
}

}  // namespace sky
