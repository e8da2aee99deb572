#include "platform/ui/PagedScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace sky {
namespace {

// Closer than this (canvas units) the glide ends on the page exactly.
constexpr float kSettleDistance = 0.25f;

}  // namespace

double PagedScrollView::now() const {
    return engine().time().realtimeSinceStartup;
}

int PagedScrollView::clampPage(int page) const {
    return std::clamp(page, 0, std::max(pageCount() - 1, 0));
}

int PagedScrollView::currentPage() const {
    if (pageCount() == 0) return 0;
    return clampPage(static_cast<int>(std::lround(scroll_)));
}

bool PagedScrollView::isMoving() const {
    return dragging_ || (laidOut_ && scroll_ != static_cast<float>(target_));
}

void PagedScrollView::collectPages() {
    ChildObjects.clear();
    if (RectTransform* c = content.get())
        for (Transform* child : c->transform().children())
            ChildObjects.emplace_back(&child->gameObject());
    placedCount_ = -1;
    target_ = clampPage(target_);
    if (laidOut_)
        moveTo(std::clamp(scroll_, 0.0f, static_cast<float>(std::max(pageCount() - 1, 0))));
}

void PagedScrollView::onAwake() {
    collectPages();
}

float PagedScrollView::pitch() const {
    float size = pageSize;
    if (!(size > 0.0f)) {
        const RectTransform* c = content.get();
        const RectTransform* viewport = c ? c->parentRect() : nullptr;
        size = viewport ? viewport->rect().size[axis()] : 0.0f;
    }
    const float p = size * pageStep;
    return std::isfinite(p) && p > 0.0f ? p : 0.0f;
}

float PagedScrollView::pageCentre(int i, float p) const {
    const float n = static_cast<float>(pageCount());
    const float fi = static_cast<float>(i);
    return layout == PageLayout::VerticalDown ? (n - fi - 0.5f) * p : (fi + 0.5f) * p;
}

float PagedScrollView::unitsPerPage() const {
    const RectTransform* c = content.get();
    const float s = c ? c->transform().localScale()[axis()] : 1.0f;
    const float step = s * pitch();
    return layout == PageLayout::VerticalDown ? step : -step;
}

bool PagedScrollView::placePages() {
    RectTransform* c = content.get();
    const float p = pitch();
    if (!c || p <= 0.0f) return false;
    const int n = pageCount();
    if (p == placedPitch_ && n == placedCount_) return true;
    const int a = axis();
    // The content is as long as its pages.
    Vec2 size = c->sizeDelta();
    const float span = c->anchorMax()[a] - c->anchorMin()[a];
    const RectTransform* viewport = c->parentRect();
    const float parentLength = viewport ? viewport->rect().size[a] : 0.0f;
    size[a] = static_cast<float>(n) * p - parentLength * span;
    c->setSizeDelta(size);
    for (int i = 0; i < n; ++i) {
        GameObject* page = ChildObjects[static_cast<std::size_t>(i)].get();
        RectTransform* rt = page ? page->getComponent<RectTransform>() : nullptr;
        if (!rt) continue;
        Vec2 lo = rt->anchorMin(), hi = rt->anchorMax();
        Vec2 pageSizeDelta = rt->sizeDelta();
        if (lo[a] != hi[a]) pageSizeDelta[a] = p;  // a page stretched along the axis fills its slot
        lo[a] = hi[a] = 0.0f;
        Vec2 pos = rt->anchoredPosition();
        // Centre the page's rectangle on its slot, whatever its pivot.
        pos[a] = pageCentre(i, p) - (0.5f - rt->pivot()[a]) * pageSizeDelta[a];
        rt->setLayout(lo, hi, rt->pivot(), pos, pageSizeDelta);
    }
    placedPitch_ = p;
    placedCount_ = n;
    return true;
}

void PagedScrollView::moveTo(float scroll) {
    RectTransform* c = content.get();
    if (!c || !std::isfinite(scroll)) return;
    const int a = axis();
    const float p = pitch();
    const float last = static_cast<float>(std::max(pageCount() - 1, 0));
    scroll = std::clamp(scroll, 0.0f, last);
    // Where the centre of fractional page `scroll` is in content units, and where the
    // content must be so that it sits on the viewport's centre.
    const float n = static_cast<float>(pageCount());
    const float centre =
        layout == PageLayout::VerticalDown ? (n - scroll - 0.5f) * p : (scroll + 0.5f) * p;
    const RectTransform* viewport = c->parentRect();
    const float viewCentre = viewport ? viewport->rect().center()[a] : 0.0f;
    const float s = c->transform().localScale()[a];
    const float local = c->transform().localPosition()[a];
    Vec2 pos = c->anchoredPosition();
    const float wanted = viewCentre - s * (c->rect().min[a] + centre);
    pos[a] += wanted - local;
    const bool moved = scroll != scroll_ || pos != c->anchoredPosition() || !laidOut_;
    scroll_ = scroll;
    if (pos != c->anchoredPosition()) c->setAnchoredPosition(pos);
    if (!moved) return;
    Vec2 normalized(0.0f);
    normalized[a] = last > 0.0f ? scroll_ / last : 0.0f;
    onValueChanged.invoke(normalized);
    const int page = currentPage();
    if (page != lastPage_) {
        // The first placement shows the start page; that is no change of page.
        const bool first = lastPage_ < 0;
        lastPage_ = page;
        if (!first) onPageChanged.invoke(page);
    }
}

void PagedScrollView::GoToScreen(int page) {
    if (page < 0 || page >= pageCount()) return;
    target_ = page;
    // Before the first layout the view starts at StartingScreen and glides on from there.
    requested_ = true;
}

void PagedScrollView::NextScreen() {
    GoToScreen(target_ + 1);
}
void PagedScrollView::PreviousScreen() {
    GoToScreen(target_ - 1);
}

void PagedScrollView::onStart() {
    started_ = true;
    if (!placePages()) return;
    laidOut_ = true;
    const int start = clampPage(StartingScreen);
    // A GoToScreen from an earlier wake-up keeps its page; otherwise the view rests at start.
    if (!requested_) target_ = start;
    moveTo(static_cast<float>(start));
}

void PagedScrollView::onEnable() {
    if (!started_) return;  // the first enable is handled by onStart
    if (restartOnEnable) target_ = clampPage(StartingScreen);
    if (jumpOnEnable && laidOut_) moveTo(static_cast<float>(target_));
}

void PagedScrollView::onDisable() {
    // A drag cut short by the view switching off ends on a whole page.
    if (dragging_) {
        dragging_ = false;
        target_ = currentPage();
    }
}

void PagedScrollView::onUpdate() {
    if (!placePages()) return;
    if (!laidOut_) {
        // Pages that only got their size after start-up (a viewport laid out late).
        laidOut_ = true;
        if (!requested_) target_ = clampPage(StartingScreen);
        moveTo(static_cast<float>(clampPage(StartingScreen)));
    } else if (placedPitch_ != pitch()) {
        moveTo(scroll_);
    }
    if (dragging_ || pageCount() == 0) return;
    const float goal = static_cast<float>(clampPage(target_));
    if (scroll_ == goal) return;
    const float dt = engine().time().unscaledDeltaTime;
    float next = scroll_ + (goal - scroll_) * Clamp01(transitionSpeed * dt);
    if (std::fabs(next - goal) * std::fabs(unitsPerPage()) < kSettleDistance) next = goal;
    moveTo(next);
}

void PagedScrollView::onInitializePotentialDrag(PointerEventData&) {
    velocity_ = 0.0f;
}

void PagedScrollView::onBeginDrag(PointerEventData&) {
    if (!laidOut_ || pageCount() == 0) return;
    dragging_ = true;
    dragStartScroll_ = scroll_;
    dragDistance_ = 0.0f;
    velocity_ = 0.0f;
    lastDragTime_ = now();
}

void PagedScrollView::onDrag(PointerEventData& e) {
    if (!dragging_) return;
    RectTransform* c = content.get();
    const RectTransform* viewport = c ? c->parentRect() : nullptr;
    if (!viewport) return;
    Vec2 from, to;
    if (!viewport->screenPointToLocal(e.position - e.delta, from) ||
        !viewport->screenPointToLocal(e.position, to))
        return;
    const float d = (to - from)[axis()];
    const float perPage = unitsPerPage();
    if (perPage == 0.0f) return;
    dragDistance_ += d;
    const double t = now();
    const double dt = t - lastDragTime_;
    lastDragTime_ = t;
    if (dt > 1e-6) velocity_ = Lerp(velocity_, static_cast<float>(d / dt), 0.5f);
    moveTo(scroll_ + d / perPage);
}

void PagedScrollView::onEndDrag(PointerEventData&) {
    if (!dragging_) return;
    dragging_ = false;
    int page = currentPage();
    if (useFastSwipe && std::fabs(dragDistance_) >= fastSwipeThreshold &&
        std::fabs(velocity_) >= swipeVelocityThreshold) {
        // A quick flick turns one page in its direction, however little it moved the view.
        const float pages = dragDistance_ / unitsPerPage();
        const int start = clampPage(static_cast<int>(std::lround(dragStartScroll_)));
        page = clampPage(start + (pages > 0.0f ? 1 : -1));
    }
    target_ = page;
}

bool PagedScrollView::onMove(MoveDirection d) {
    const bool horizontal = d == MoveDirection::Left || d == MoveDirection::Right;
    if (horizontal != (axis() == 0) || pageCount() == 0) return false;
    // Pages further on lie right (Horizontal), above (VerticalUp) or below (VerticalDown).
    const bool towardsLater = layout == PageLayout::VerticalDown
                                  ? d == MoveDirection::Down
                                  : d == MoveDirection::Right || d == MoveDirection::Up;
    if (towardsLater)
        NextScreen();
    else
        PreviousScreen();
    return true;
}

}  // namespace sky
