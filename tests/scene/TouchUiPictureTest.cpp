// The touch controls drawn on the GPU with no display (SDL's offscreen driver), the way a
// player sees them: the game started with --touch on the preview scene, at a 16:9, a 20:9
// and a 4:3 window, on desktop OpenGL and on OpenGL ES. The pedals, the steering arrows and
// the pause sign are found in their colours exactly where the layout puts them for that
// window, so nothing is stretched or pushed off the screen.
#include <gtest/gtest.h>

#include <string>

#include "app/CommandLine.h"
#include "app/GameHost.h"
#include "platform/app/Window.h"
#include "platform/render/Image.h"
#include "support/GraphicsDrivers.h"
#include "support/OffscreenGl.h"
#include "support/PixelProbe.h"
#include "support/TestSupport.h"

namespace sky {
namespace {

using test::meanAround;
using test::Rgb;

struct Picture {
    const char* name;
    int width;
    int height;
    bool gles;
};

class TouchUiPicture : public ::testing::TestWithParam<Picture> {
protected:
    void SetUp() override { test::useOffscreenVideo(); }

    // Mesa's software rasteriser keeps a few blocks for the shaders it generates at run
    // time, which no suppression can name; the headless tests check our own memory.
    test::LeakCheckPause leakCheckPause_;
};

TEST_P(TouchUiPicture, TheControlsAreDrawnWhereTheLayoutPutsThem) {
    const Picture& p = GetParam();
    const std::string dir = test::tempDir(std::string("touch-picture-") + p.name);
    Options o;
    o.scene = "touch-ui-preview";
    o.touch = true;
    o.display.width = p.width;
    o.display.height = p.height;
    o.display.gles = p.gles;
    o.frames = 5;
    o.screenshot = dir + "/shot.png";
    o.prefs = dir + "/prefs.json";
    o.noSound = true;
    Image shot;
    {
        GameHost host;
        std::string error;
        ASSERT_TRUE(host.start(o, error)) << error;
        test::keepGraphicsDriversLoaded();
        ASSERT_NE(host.window(), nullptr);
        ASSERT_EQ(host.window()->isGles(), p.gles);
        ASSERT_EQ(host.run(), 0);
        ASSERT_TRUE(ReadPng(*o.screenshot, shot, &error)) << error;
    }
    ASSERT_EQ(shot.width, p.width);
    ASSERT_EQ(shot.height, p.height);

    // The layout is in units of a 1080-high screen, anchored to the screen's corners.
    const float s = static_cast<float>(p.height) / 1080.0f;
    const float w = static_cast<float>(p.width);
    const float h = static_cast<float>(p.height);
    auto fromRight = [&](float x, float y) { return Vec2(w - x * s, y * s); };
    auto fromLeft = [&](float x, float y) { return Vec2(x * s, y * s); };
    auto fromTopRight = [&](float x, float y) { return Vec2(w - x * s, h - y * s); };

    const Rgb gas = meanAround(shot, fromRight(165.0f - 60.0f, 210.0f - 30.0f));
    EXPECT_GT(gas.g, gas.r + 40.0f) << "the gas pedal is green: " << gas;
    EXPECT_GT(gas.g, gas.b + 40.0f) << gas;
    const Rgb brake = meanAround(shot, fromRight(400.0f - 65.0f, 165.0f - 10.0f));
    EXPECT_GT(brake.r, brake.g + 40.0f) << "the brake pedal is red: " << brake;
    EXPECT_GT(brake.r, brake.b + 40.0f) << brake;

    // The steering arrows are white on their faint discs, which stand out from the road.
    const Rgb leftArrow = meanAround(shot, fromLeft(165.0f, 165.0f));
    const Rgb rightArrow = meanAround(shot, fromLeft(425.0f, 165.0f));
    const Rgb disc = meanAround(shot, fromLeft(165.0f, 165.0f + 90.0f));
    const Rgb road = meanAround(shot, fromLeft(620.0f, 100.0f));
    EXPECT_GT(leftArrow.luma(), 235.0f) << leftArrow;
    EXPECT_GT(rightArrow.luma(), 235.0f) << rightArrow;
    EXPECT_GT(disc.luma(), road.luma() + 30.0f) << "disc " << disc << ", road " << road;
    EXPECT_LT(disc.luma(), leftArrow.luma() - 30.0f) << disc;

    // The pause sign: two white bars with the dark button between them.
    const Rgb barLeft = meanAround(shot, fromTopRight(85.0f + 11.0f, 85.0f));
    const Rgb barRight = meanAround(shot, fromTopRight(85.0f - 11.0f, 85.0f));
    const Rgb between = meanAround(shot, fromTopRight(85.0f, 85.0f));
    EXPECT_GT(barLeft.luma(), 200.0f) << barLeft;
    EXPECT_GT(barRight.luma(), 200.0f) << barRight;
    EXPECT_LT(between.luma(), barLeft.luma() - 80.0f) << between;
}

INSTANTIATE_TEST_SUITE_P(Windows, TouchUiPicture,
                         ::testing::Values(Picture{"Gl1280x720", 1280, 720, false},
                                           Picture{"Gl2400x1080", 2400, 1080, false},
                                           Picture{"Gl1440x1080", 1440, 1080, false},
                                           Picture{"Gles1280x720", 1280, 720, true},
                                           Picture{"Gles2400x1080", 2400, 1080, true},
                                           Picture{"Gles1440x1080", 1440, 1080, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sky
