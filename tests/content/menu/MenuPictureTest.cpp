// The front of the game as a player sees it, drawn on the GPU with no display (SDL's
// offscreen driver) at a 16:9 laptop, a 20:9 phone and a 4:3 tablet: the main menu's four
// panels over the car on its stage, the rating prompt and the game-completed scene. The
// pictures are kept in the test's folder for a person to look at; the checks find each
// panel's buttons and tiles in their colours where the layout puts them on every screen
// shape, so a panel that slid off a narrow screen or lost its colours fails.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/CommandLine.h"
#include "app/GameHost.h"
#include "game/MenuManager.h"
#include "platform/core/Engine.h"
#include "platform/render/Image.h"
#include "platform/render/Renderer.h"
#include "support/GraphicsDrivers.h"
#include "support/OffscreenGl.h"
#include "support/PictureHost.h"
#include "support/PixelProbe.h"
#include "support/TestSupport.h"

namespace sky {
namespace {

using test::meanAround;
using test::Rgb;

struct ScreenShape {
    int width, height;
    const char* name;
};

class MenuPicture : public ::testing::TestWithParam<ScreenShape> {
protected:
    void SetUp() override {
        const ScreenShape s = GetParam();
        dir_ = test::tempDir(std::string("menu-picture-") + s.name);
        std::string error;
        ASSERT_TRUE(test::startPictureHost(host_, s.width, s.height, dir_, error)) << error;
    }
    Engine& engine() { return host_.engine(); }
    void frames(int n) { test::runFrames(engine(), n, 1.0f / 60.0f); }
    Image shot(const std::string& name) {
        Image img = host_.renderer().readPixels();
        const std::string path = dir_ + "/" + name + ".png";
        std::string error;
        EXPECT_TRUE(WritePng(path, img, &error)) << error;
        std::printf("picture: %s\n", path.c_str());
        return img;
    }
    /// A point of the 1080-unit-high layout, from the middle of the screen (or, with
    /// `fromLeft`, from the left edge), in pixels.
    Vec2 at(float x, float y, bool fromLeft = false) const {
        const ScreenShape s = GetParam();
        const float k = static_cast<float>(s.height) / 1080.0f;
        const float originX = fromLeft ? 0.0f : s.width * 0.5f;
        return Vec2(originX + x * k, s.height * 0.5f + y * k);
    }

    // Mesa's run-time shader code keeps blocks no suppression names.
    test::LeakCheckPause leakCheckPause_;  // outlives the host and its window
    GameHost host_;
    std::string dir_;
};

TEST_P(MenuPicture, EveryPanelOfTheMenuAndBothEndScenes) {
    ASSERT_TRUE(engine().loadSceneNow("MainMenuScene"));
    frames(45);
    MenuManager* menu = engine().findObjectOfType<MenuManager>();
    ASSERT_NE(menu, nullptr);

    Image main = shot("main");
    // PLAY (orange) above LEVELS (blue) in the left column; the music switch top right.
    test::expectColour(meanAround(main, at(300, 40, true)), 1.0f, 0.6f, 0.1f, "PLAY");
    test::expectColour(meanAround(main, at(300, -120, true)), 0.2f, 0.45f, 0.92f, "LEVELS");
    test::expectColour(meanAround(main, at(300, -400, true)), 0.2f, 0.45f, 0.92f, "SETTINGS");

    menu->ShowLevelSelect();
    frames(45);
    Image levels = shot("levels");
    // A fresh player: level 1 in the middle on its tile, the live play button below it.
    const Rgb tile = meanAround(levels, at(-260, 110));
    test::expectColour(tile, 0.17f, 0.25f, 0.45f, "middle level tile");
    test::expectColour(meanAround(levels, at(-100, -200)), 1.0f, 0.6f, 0.1f, "play button");

    menu->ShowMainMenu();
    menu->ShowSettings();
    frames(20);
    Image settings = shot("settings");
    test::expectColour(meanAround(settings, at(-170, 120)), 0.17f, 0.25f, 0.45f, "steering choice");
    test::expectColour(meanAround(settings, at(170, 120)), 0.17f, 0.25f, 0.45f, "tilt choice");

    menu->ShowMainMenu();
    menu->ShowPaint();
    frames(20);
    Image paint = shot("paint");
    // The swatches in the order of the colour table: 0 first, 7 below it.
    test::expectColour(meanAround(paint, at(-390, -60)), 80 / 255.0f, 250 / 255.0f, 67 / 255.0f,
                       "swatch 0");
    test::expectColour(meanAround(paint, at(-390, -190)), 1.0f, 63 / 255.0f, 61 / 255.0f,
                       "swatch 7");
    test::expectColour(meanAround(paint, at(390, -190)), 114 / 255.0f, 159 / 255.0f, 0.0f,
                       "swatch 13");

    ASSERT_TRUE(engine().loadSceneNow("RateScene"));
    frames(30);
    Image rate = shot("rate");
    test::expectColour(meanAround(rate, at(-80, -215)), 1.0f, 0.6f, 0.1f, "RATE NOW");
    test::expectColour(meanAround(rate, at(445, -215)), 0.2f, 0.45f, 0.92f, "CONTINUE");
    test::expectColour(meanAround(rate, at(0, 20)), 1.0f, 0.6f, 0.1f, "the middle star");

    ASSERT_TRUE(engine().loadSceneNow("GameCompletedScene"));
    frames(30);
    Image done = shot("completed");
    test::expectColour(meanAround(done, at(-180, -225)), 0.2f, 0.72f, 0.38f, "MAIN MENU");
    test::expectColour(meanAround(done, at(0, 70)), 1.0f, 0.6f, 0.1f, "the star");
}

INSTANTIATE_TEST_SUITE_P(Screens, MenuPicture,
                         ::testing::Values(ScreenShape{1280, 720, "1280x720"},
                                           ScreenShape{2400, 1080, "2400x1080"},
                                           ScreenShape{1440, 1080, "1440x1080"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sky
