// Layout of anchored rectangles on phone and desktop screens, canvas scaling, and the
// conversions between screen points and an element's own space.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "UiTestScene.h"

namespace sky {
namespace {

using test::UiScene;

struct LayoutCase {
    const char* name;
    Vec2 screen;
    int element;  // which element of the fixture below
    Vec2 min;     // expected screen rectangle, pixels
    Vec2 size;
};

// The four elements: a button in the top-right corner, a panel filling the canvas with
// margins, a strip along the bottom edge, and a small box on the corner of a half-scaled
// parent. Expected pixels worked out by hand from the canvas scale (2/3, 1, sqrt(1.25)).
const LayoutCase kCases[] = {
    {"corner_720p", {1280, 720}, 0, {1133.333f, 640.0f}, {133.333f, 66.667f}},
    {"corner_1080p", {1920, 1080}, 0, {1700.0f, 960.0f}, {200.0f, 100.0f}},
    {"corner_wide", {2400, 1080}, 0, {2154.033f, 945.836f}, {223.607f, 111.803f}},
    {"margins_720p", {1280, 720}, 1, {6.667f, 13.333f}, {1253.333f, 680.0f}},
    {"margins_1080p", {1920, 1080}, 1, {10.0f, 20.0f}, {1880.0f, 1020.0f}},
    {"margins_wide", {2400, 1080}, 1, {11.180f, 22.361f}, {2355.279f, 1012.918f}},
    {"strip_720p", {1280, 720}, 2, {33.333f, 33.333f}, {1213.333f, 53.333f}},
    {"strip_1080p", {1920, 1080}, 2, {50.0f, 50.0f}, {1820.0f, 80.0f}},
    {"strip_wide", {2400, 1080}, 2, {55.902f, 55.902f}, {2288.197f, 89.443f}},
    {"scaled_parent_720p", {1280, 720}, 3, {706.667f, 426.667f}, {33.333f, 16.667f}},
    {"scaled_parent_1080p", {1920, 1080}, 3, {1060.0f, 640.0f}, {50.0f, 25.0f}},
    {"scaled_parent_wide", {2400, 1080}, 3, {1311.803f, 651.803f}, {55.902f, 27.951f}},
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

class AnchoredLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(AnchoredLayout, ScreenRectangleMatches) {
    const LayoutCase& c = GetParam();
    // Built at one size and then moved to the screen under test, as a rotation or a window
    // resize would do.
    UiScene s(Vec2(800.0f, 600.0f));
    RectTransform* elements[4];
    elements[0] = &s.rect("Corner", nullptr, Vec2(1.0f), Vec2(1.0f), Vec2(-20.0f), Vec2(200, 100));
    {
        GameObject& o = s.engine.createObject("Margins", &s.root());
        auto& rt = o.addComponent<RectTransform>();
        rt.setAnchors(Vec2(0.0f), Vec2(1.0f));
        rt.setOffsetMin(Vec2(10.0f, 20.0f));
        rt.setOffsetMax(Vec2(-30.0f, -40.0f));
        elements[1] = &rt;
    }
    {
        GameObject& o = s.engine.createObject("Strip", &s.root());
        auto& rt = o.addComponent<RectTransform>();
        rt.setLayout(Vec2(0.0f), Vec2(1.0f, 0.0f), Vec2(0.5f, 0.0f), Vec2(0.0f, 50.0f),
                     Vec2(-100.0f, 80.0f));
        elements[2] = &rt;
    }
    {
        RectTransform& parent =
            s.rect("Scaled", nullptr, Vec2(0.5f), Vec2(0.5f), Vec2(0.0f), Vec2(400.0f));
        parent.transform().setLocalScale(Vec3(0.5f, 0.5f, 1.0f));
        elements[3] = &s.rect("Box", &parent.transform(), Vec2(1.0f), Vec2(0.0f), Vec2(0.0f),
                              Vec2(100.0f, 50.0f));
    }
    s.ui.setScreenSize(c.screen);

    const UiRect r = elements[c.element]->screenRect();
    EXPECT_NEAR(r.min.x, c.min.x, 0.01f);
    EXPECT_NEAR(r.min.y, c.min.y, 0.01f);
    EXPECT_NEAR(r.size.x, c.size.x, 0.01f);
    EXPECT_NEAR(r.size.y, c.size.y, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Screens, AnchoredLayout, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CanvasScale, BlendsWidthAndHeightAndRefusesNonsense) {
    EXPECT_FLOAT_EQ(Canvas::scaleFor({1920, 1080}, {1920, 1080}, 0.5f), 1.0f);
    // Twice as wide and half as high stays at 1 with the even blend.
    EXPECT_NEAR(Canvas::scaleFor({3840, 540}, {1920, 1080}, 0.5f), 1.0f, 1e-5f);
    EXPECT_NEAR(Canvas::scaleFor({3840, 540}, {1920, 1080}, 0.0f), 2.0f, 1e-5f);
    EXPECT_NEAR(Canvas::scaleFor({3840, 540}, {1920, 1080}, 1.0f), 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(Canvas::scaleFor({0, 1080}, {1920, 1080}, 0.5f), 1.0f);
    EXPECT_FLOAT_EQ(Canvas::scaleFor({1920, 1080}, {0, 0}, 0.5f), 1.0f);

    test::UiScene s;
    LogCapture log;
    s.ui.setScreenSize(Vec2(0.0f, 720.0f));
    EXPECT_TRUE(log.contains("screen size"));
    EXPECT_EQ(s.ui.screenSize(), Vec2(1920.0f, 1080.0f));
}

TEST(RectGeometry, OffsetsAndCornersAgree) {
    UiScene s;
    RectTransform& rt =
        s.rect("Panel", nullptr, Vec2(0.25f), Vec2(0.0f, 1.0f), Vec2(10, 20), Vec2(300.0f, 200.0f));
    // Pivot at the top-left: the anchored position places that corner.
    EXPECT_EQ(rt.offsetMin(), Vec2(10.0f, -180.0f));
    EXPECT_EQ(rt.offsetMax(), Vec2(310.0f, 20.0f));
    const auto corners = rt.worldCorners();
    EXPECT_NEAR(corners[1].x, 480.0f + 10.0f, 1e-3f);  // top-left
    EXPECT_NEAR(corners[1].y, 270.0f + 20.0f, 1e-3f);
    EXPECT_NEAR(corners[3].x, 480.0f + 310.0f, 1e-3f);  // bottom-right
    EXPECT_NEAR(corners[3].y, 270.0f - 180.0f, 1e-3f);

    // Moving the top edge alone keeps the bottom edge where it was.
    rt.setOffsetMax(Vec2(310.0f, 120.0f));
    EXPECT_EQ(rt.offsetMin(), Vec2(10.0f, -180.0f));
    EXPECT_EQ(rt.sizeDelta(), Vec2(300.0f, 300.0f));
}

TEST(RectGeometry, ScreenPointsConvertThroughScaleAndRotation) {
    UiScene s(Vec2(1280.0f, 720.0f));  // canvas scale 2/3
    RectTransform& wheel =
        s.rect("Wheel", nullptr, Vec2(0.5f), Vec2(0.5f), Vec2(0.0f), Vec2(300.0f));
    wheel.transform().setLocalEulerAngles(Vec3(0.0f, 0.0f, 90.0f));
    wheel.transform().setLocalScale(Vec3(2.0f, 2.0f, 1.0f));
    const Vec2 centre(640.0f, 360.0f);

    Vec2 local;
    ASSERT_TRUE(wheel.screenPointToLocal(centre, local));
    EXPECT_NEAR(local.x, 0.0f, 1e-3f);
    EXPECT_NEAR(local.y, 0.0f, 1e-3f);
    // 40 px right of the centre is 40 / (2/3 * 2) = 30 local units along the turned axis.
    ASSERT_TRUE(wheel.screenPointToLocal(centre + Vec2(40.0f, 0.0f), local));
    EXPECT_NEAR(std::hypot(local.x, local.y), 30.0f, 1e-3f);
    EXPECT_NEAR(std::fabs(local.y), 30.0f, 1e-3f);
    // And back again.
    const Vec2 back = wheel.localToScreenPoint(local);
    EXPECT_NEAR(back.x, 680.0f, 1e-3f);
    EXPECT_NEAR(back.y, 360.0f, 1e-3f);
    // Inside the turned, doubled square (300 units * 2 * 2/3 = 400 px across) but not past it.
    EXPECT_TRUE(wheel.containsScreenPoint(centre + Vec2(195.0f, 195.0f)));
    EXPECT_FALSE(wheel.containsScreenPoint(centre + Vec2(205.0f, 0.0f)));

    // Seen edge-on (turned a quarter about y) there is no plane to hit.
    wheel.transform().setLocalEulerAngles(Vec3(0.0f, 90.0f, 0.0f));
    EXPECT_FALSE(wheel.screenPointToLocal(centre, local));
    EXPECT_FALSE(wheel.containsScreenPoint(centre));
}

}  // namespace
}  // namespace sky
