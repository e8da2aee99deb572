// The paged scroll view: snapping after a drag, moves asked for by code, the start page, and
// the content offsets a carousel reads its middle entry from.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "UiTestScene.h"
#include "platform/ui/Button.h"
#include "platform/ui/PagedScrollView.h"
#include "platform/ui/RectMask.h"

namespace sky {
namespace {

/// A 400 x 200 viewport at the screen's centre with `pages` pages side by side, each with a
/// button in the middle.
struct PagesFixture {
    test::UiScene s;
    PagedScrollView* view = nullptr;
    RectTransform* content = nullptr;
    std::vector<RectTransform*> pages;
    std::vector<Vec2> values;
    int clicks = 0;
    const Vec2 centre{960.0f, 540.0f};

    explicit PagesFixture(int count, PageLayout layout = PageLayout::Horizontal, int start = 0) {
        Engine::BuildScope scope(s.engine);
        UiImage& viewport = s.image("Levels", nullptr, centre, Vec2(400.0f, 200.0f));
        viewport.gameObject().addComponent<RectMask>();
        GameObject& c = s.engine.createObject("Content", &viewport.transform());
        content = &c.addComponent<RectTransform>();
        content->stretch();
        for (int i = 0; i < count; ++i) {
            UiImage& page = s.image("Page" + std::to_string(i), &c.transform(), Vec2(0.0f),
                                    Vec2(300.0f, 150.0f));
            page.rectTransform().setAnchors(Vec2(0.5f), Vec2(0.5f));
            pages.push_back(&page.rectTransform());
            UiImage& b = s.image("Button", &page.transform(), Vec2(0.0f), Vec2(100.0f, 50.0f));
            auto& rt = b.rectTransform();
            rt.setAnchors(Vec2(0.5f), Vec2(0.5f));
            b.gameObject().addComponent<Button>().onClick.addListener([this] { ++clicks; });
        }
        view = &viewport.gameObject().addComponent<PagedScrollView>();
        view->content.reset(content);
        view->layout = layout;
        view->StartingScreen = start;
        view->onValueChanged.addListener([this](Vec2 v) { values.push_back(v); });
    }
    float pageCentreX(int i) const {
        return pages[static_cast<std::size_t>(i)]->screenRect().center().x;
    }
    void settle(float seconds = 2.0f) { test::runSeconds(s.engine, seconds); }
};

TEST(PagedScroll, StartPageShownAtFirstLayoutAndReleaseSnapsToNearest) {
    PagesFixture f(5, PageLayout::Horizontal, 2);
    EXPECT_EQ(f.view->pageCount(), 5);
    test::runFrames(f.s.engine, 1);
    EXPECT_EQ(f.view->currentPage(), 2);
    EXPECT_NEAR(f.pageCentreX(2), 960.0f, 1e-3f);
    EXPECT_FALSE(f.values.empty());  // the first placement is a movement too
    EXPECT_FLOAT_EQ(f.values.back().x, 0.5f);

    // 0.6 of a page to the left, let go: on to page 3.
    f.s.drag(f.centre, f.centre - Vec2(240.0f, 0.0f));
    EXPECT_NEAR(f.view->scrollPosition(), 2.6f, 1e-3f);
    f.settle();
    EXPECT_EQ(f.view->currentPage(), 3);
    EXPECT_FLOAT_EQ(f.view->scrollPosition(), 3.0f);
    EXPECT_NEAR(f.pageCentreX(3), 960.0f, 1e-3f);
    EXPECT_EQ(f.clicks, 0);  // the drag began on a button and did not click it

    // 0.4 of a page: back where it was.
    f.s.drag(f.centre, f.centre + Vec2(160.0f, 0.0f));
    f.settle();
    EXPECT_EQ(f.view->currentPage(), 3);
    EXPECT_NEAR(f.pageCentreX(3), 960.0f, 1e-3f);

    // Past the last page the view stops at it.
    f.s.drag(f.centre, f.centre - Vec2(2000.0f, 0.0f));
    f.settle();
    EXPECT_EQ(f.view->currentPage(), 4);
    for (const Vec2& v : f.values) {
        EXPECT_GE(v.x, 0.0f);
        EXPECT_LE(v.x, 1.0f);
    }
    // A plain tap on a page's button still clicks it.
    GameObject* hit = f.s.ui.raycast(f.centre);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->name(), "Button");
    EXPECT_EQ(hit->transform().parent()->gameObject().name(), "Page4");
    f.s.tap(f.centre);
    EXPECT_EQ(f.clicks, 1);
}

TEST(PagedScroll, GoToScreenGlidesAndIgnoresPagesThatDoNotExist) {
    PagesFixture f(5);
    test::runFrames(f.s.engine, 1);
    EXPECT_EQ(f.view->currentPage(), 0);
    f.view->GoToScreen(-1);
    f.view->GoToScreen(5);
    test::runFrames(f.s.engine, 5);
    EXPECT_EQ(f.view->targetPage(), 0);
    EXPECT_FLOAT_EQ(f.view->scrollPosition(), 0.0f);

    f.values.clear();
    f.view->GoToScreen(3);
    test::runFrames(f.s.engine, 1);
    // Each frame covers transition speed (7.5/s) times the frame of the way left.
    EXPECT_NEAR(f.view->scrollPosition(), 3.0f * 7.5f / 60.0f, 1e-3f);
    test::runFrames(f.s.engine, 5);
    EXPECT_GT(f.view->scrollPosition(), 1.0f);
    EXPECT_LT(f.view->scrollPosition(), 3.0f);
    f.settle();
    EXPECT_FLOAT_EQ(f.view->scrollPosition(), 3.0f);
    EXPECT_NEAR(f.pageCentreX(3), 960.0f, 1e-3f);
    EXPECT_GT(f.values.size(), 6u);  // reported all the way
    EXPECT_FLOAT_EQ(f.values.back().x, 0.75f);
    const std::size_t atRest = f.values.size();
    test::runFrames(f.s.engine, 10);
    EXPECT_EQ(f.values.size(), atRest);  // nothing moves, nothing is reported
}

TEST(PagedScroll, CarouselOffsetsFollowPagesOfOneHundredUnits) {
    // A column of 60 entries, entry 0 at the bottom, in a viewport one entry high with the
    // content hung from its top edge.
    for (int start : {59, 57, 0, -1}) {
        PagesFixture f(60, PageLayout::VerticalUp, start);
        f.content->gameObject().getComponent<RectTransform>()->setLayout(
            Vec2(0.0f, 1.0f), Vec2(1.0f, 1.0f), Vec2(0.5f, 1.0f), Vec2(0.0f), Vec2(0.0f, 100.0f));
        f.view->pageSize = 100.0f;
        f.content->transform().parent()->gameObject().getComponent<RectTransform>()->setSizeDelta(
            Vec2(400.0f, 100.0f));
        test::runFrames(f.s.engine, 1);
        const int page = start < 0 ? 0 : start;
        EXPECT_EQ(f.view->currentPage(), page) << start;
        EXPECT_NEAR(f.content->offsetMax().y, (59 - page) * 100.0f, 1e-2f) << start;
        EXPECT_NEAR(f.pages[static_cast<std::size_t>(page)]->screenRect().center().y, 540.0f,
                    1e-2f);
    }
}

TEST(PagedScroll, FastSwipeTurnsOnePage) {
    PagesFixture f(5);
    f.view->useFastSwipe = true;
    test::runFrames(f.s.engine, 1);
    // 120 units in two frames: far enough and quick enough, though short of half a page.
    f.s.drag(f.centre, f.centre - Vec2(120.0f, 0.0f), 2);
    f.settle();
    EXPECT_EQ(f.view->currentPage(), 1);
    // The same distance slowly (over two seconds) is no swipe.
    f.s.drag(f.centre, f.centre - Vec2(120.0f, 0.0f), 120);
    f.settle();
    EXPECT_EQ(f.view->currentPage(), 1);
}

}  // namespace
}  // namespace sky
