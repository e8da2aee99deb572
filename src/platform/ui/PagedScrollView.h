#pragma once
// A scroll view made of pages: the children of its content are the pages, laid side by side
// one page pitch apart. The view follows the pointer while dragged and, when let go, glides to
// a whole page (the nearest one, or with fast swipes the next one in the swipe's direction).
// GoToScreen glides to a page asked for by code; a page that does not exist is ignored.
//
// The content is the rectangle that moves: the view sets its anchored position along the
// scroll axis (and its length), so that the current page's centre sits at the centre of the
// content's parent rectangle (the viewport). A page p shown at rest puts the content exactly
// p pitches from page 0, so game code can read the page back from the content's offsets.
//
// onValueChanged fires on every movement of the content, with the position along the pages
// from 0 (first page) to 1 (last page) on the scroll axis.
#include <array>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiEvent.h"

namespace sky {

enum class PageLayout { Horizontal = 0, VerticalUp = 1, VerticalDown = 2 };
constexpr std::array<std::string_view, 3> enumNames(PageLayout) {
    return {"Horizontal", "VerticalUp", "VerticalDown"};
}

class PagedScrollView : public Component,
                        public InitializePotentialDragHandler,
                        public BeginDragHandler,
                        public DragHandler,
                        public EndDragHandler,
                        public MoveHandler {
public:
    Ref<RectTransform> content;
    /// Horizontal: page 0 at the left. VerticalUp: page 0 at the bottom, later pages above it.
    /// VerticalDown: page 0 at the top.
    PageLayout layout = PageLayout::Horizontal;
    float pageSize = 0.0f;         ///< canvas units between page centres; 0 = the viewport's length
    float pageStep = 1.0f;         ///< factor on the page size
    float transitionSpeed = 7.5f;  ///< 1/s: share of the remaining way covered per second
    bool useFastSwipe = false;
    float fastSwipeThreshold = 100.0f;      ///< canvas units dragged for a fast swipe
    float swipeVelocityThreshold = 100.0f;  ///< canvas units per second at release
    /// On being enabled again, jump straight to the page instead of gliding.
    bool jumpOnEnable = false;
    /// On being enabled again, go back to StartingScreen.
    bool restartOnEnable = false;
    /// The page shown when the pages are first laid out (out of range: the nearest page).
    int StartingScreen = 0;
    /// The pages: the content's children, in order.
    std::vector<Ref<GameObject>> ChildObjects;

    UiEvent<Vec2> onValueChanged;
    /// The page nearest to the view changed.
    UiEvent<int> onPageChanged;

    /// Glides to `page`; ignored when it is not between 0 and pageCount() - 1.
    void GoToScreen(int page);
    void NextScreen();
    void PreviousScreen();

    int pageCount() const { return static_cast<int>(ChildObjects.size()); }
    /// The page nearest to the view now.
    int currentPage() const;
    /// Where the view is going (or rests).
    int targetPage() const { return target_; }
    /// Fractional page under the view's centre.
    float scrollPosition() const { return scroll_; }
    bool isDragging() const { return dragging_; }
    bool isMoving() const;
    /// Takes the content's children as the pages (again) and lays them out.
    void collectPages();

    void onAwake() override;
    void onStart() override;
    void onEnable() override;
    void onDisable() override;
    void onUpdate() override;

    void onInitializePotentialDrag(PointerEventData& e) override;
    void onBeginDrag(PointerEventData& e) override;
    void onDrag(PointerEventData& e) override;
    void onEndDrag(PointerEventData& e) override;
    /// With the focus on the view or a widget inside it, a move along the pages turns one
    /// page towards where the arrow points (right, or up on the screen); a move across them
    /// moves the focus on.
    bool onMove(MoveDirection direction) override;

    template <class V>
    void fields(V& v) {
        v("content", content);
        v("layout", layout);
        v("pageSize", pageSize);
        v("pageStep", pageStep);
        v("transitionSpeed", transitionSpeed);
        v("useFastSwipe", useFastSwipe);
        v("fastSwipeThreshold", fastSwipeThreshold);
        v("swipeVelocityThreshold", swipeVelocityThreshold);
        v("jumpOnEnable", jumpOnEnable);
        v("restartOnEnable", restartOnEnable);
        v("StartingScreen", StartingScreen);
    }

private:
    int axis() const { return layout == PageLayout::Horizontal ? 0 : 1; }
    float pitch() const;
    /// Content units from the content's min edge to the centre of page i.
    float pageCentre(int i, float pitch) const;
    /// Places the pages and sizes the content; true when the geometry can be used.
    bool placePages();
    /// Moves the content to fractional page `scroll` and reports the movement.
    void moveTo(float scroll);
    /// Content movement along the axis (parent units) for one page forward.
    float unitsPerPage() const;
    int clampPage(int page) const;
    double now() const;

    float scroll_ = 0.0f;
    int target_ = 0;
    int lastPage_ = -1;
    bool laidOut_ = false;
    bool dragging_ = false;
    bool started_ = false;
    bool requested_ = false;  // GoToScreen was called
    float dragStartScroll_ = 0.0f;
    float dragDistance_ = 0.0f;  // parent units, signed along the axis
    float velocity_ = 0.0f;      // parent units per second, smoothed
    double lastDragTime_ = 0.0;
    float placedPitch_ = -1.0f;
    int placedCount_ = -1;
};

}  // namespace sky
