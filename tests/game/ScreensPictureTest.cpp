// The level's screens as a player sees them, drawn on the GPU with no display (SDL's
// offscreen driver): the pause screen, the finish screen with the level and the time, the
// stuck offer and the desktop's advert card, each over a tiny level. The pictures are kept
// in the test's folder for a person to look at; the checks find each screen's panel, its
// light lettering and its buttons' colours where the layout puts them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/CommandLine.h"
#include "app/GameHost.h"
#include "game/FlowScenes.h"
#include "game/LevelCourse.h"
#include "game/Mirrors.h"
#include "platform/ads/DesktopAdvertSdk.h"
#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Image.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/Renderer.h"
#include "scene/RavoSceneController.h"
#include "services/AdmobService.h"
#include "support/GraphicsDrivers.h"
#include "support/OffscreenGl.h"
#include "support/PictureHost.h"
#include "support/PixelProbe.h"
#include "support/TestSupport.h"
#include "vehicle/RavoVehicleController.h"

namespace sky {
namespace {

using test::meanAround;
using test::Rgb;

constexpr int kW = 1280, kH = 720;

class ScreensPicture : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = test::tempDir(std::string("screens-picture-") +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::string error;
        ASSERT_TRUE(test::startPictureHost(host_, kW, kH, dir_, error)) << error;
        Engine& e = host_.engine();
        adverts_ = &e.addSystem<DesktopAdvertSdk>(e);
        e.scenes().add("Level3", 3, [this](Engine& engine) {
            LevelCourseOptions level;
            level.length = 40.0f;
            return BuildLevelCourse(engine, 3, level, &level_);
        });
        ASSERT_TRUE(e.loadSceneNow("Level3"));
        frames(90);  // the advert has loaded, the camera has settled
    }
    void frames(int n) { test::runFrames(host_.engine(), n, 1.0f / 60.0f); }
    Image shot(const std::string& name) {
        Image img = host_.renderer().readPixels();
        const std::string path = dir_ + "/" + name + ".png";
        std::string error;
        EXPECT_TRUE(WritePng(path, img, &error)) << error;
        std::printf("picture: %s\n", path.c_str());
        return img;
    }
    /// A point of the 1920 x 1080 layout, from the middle of the screen, in pixels.
    static Vec2 at(float x, float y) {
        const float s = static_cast<float>(kH) / 1080.0f;
        return Vec2(kW * 0.5f + x * s, kH * 0.5f + y * s);
    }
    /// The brightest patch along a row of the layout: lettering shows as near white.
    static float brightestAlong(const Image& img, float y, float from, float to) {
        float best = 0.0f;
        for (float x = from; x <= to; x += 4.0f)
            best = std::max(best, meanAround(img, at(x, y)).luma());
        return best;
    }
    RavoSceneController& c() { return *level_.controller; }

    // Mesa's run-time shader code keeps blocks no suppression names.
    test::LeakCheckPause leakCheckPause_;  // outlives the host and its window
    GameHost host_;
    DesktopAdvertSdk* adverts_ = nullptr;
    LevelCourse level_;
    std::string dir_;
};

TEST_F(ScreensPicture, ThePauseScreen) {
    c().Mobile_Pause(false);
    frames(30);
    const Image img = shot("pause");
    test::expectColour(meanAround(img, at(-330.0f, -400.0f)), 0.09f, 0.11f, 0.17f, "the panel");
    EXPECT_GT(brightestAlong(img, 385.0f, -150.0f, 150.0f), 200.0f) << "the title";
    test::expectColour(meanAround(img, at(-230.0f, 200.0f)), 0.2f, 0.65f, 0.3f, "resume");
    test::expectColour(meanAround(img, at(-230.0f, 80.0f)), 0.95f, 0.55f, 0.15f, "restart");
    test::expectColour(meanAround(img, at(-230.0f, -40.0f)), 0.25f, 0.45f, 0.85f, "menu");
    EXPECT_GT(brightestAlong(img, 200.0f, -120.0f, 120.0f), 200.0f) << "the resume caption";
}

TEST_F(ScreensPicture, TheFinishScreenWithTheLevelAndTheTime) {
    c().Mobile_Pause(true);
    frames(30);
    const Image img = shot("finish");
    test::expectColour(meanAround(img, at(-330.0f, -210.0f)), 0.09f, 0.11f, 0.17f, "the panel");
    EXPECT_GT(brightestAlong(img, 385.0f, -250.0f, 250.0f), 200.0f) << "the title";
    // Thinner lettering than the title's: bright against the panel, if not white.
    EXPECT_GT(brightestAlong(img, 305.0f, -100.0f, 100.0f), 130.0f) << "the level";
    EXPECT_GT(brightestAlong(img, 240.0f, -150.0f, 150.0f), 150.0f) << "the time";
    test::expectColour(meanAround(img, at(-230.0f, 110.0f)), 0.2f, 0.65f, 0.3f, "next");
    test::expectColour(meanAround(img, at(-230.0f, -130.0f)), 0.25f, 0.45f, 0.85f, "menu");
    EXPECT_EQ(c().finishLevelText->text(), "LEVEL 3");
    EXPECT_EQ(c().finishTimeText->text().rfind("TIME  0:01.", 0), 0u) << c().finishTimeText->text();
}

TEST_F(ScreensPicture, TheStuckOffer) {
    // The offer as the car's stuck report raises it, with the car's own reports held back
    // so that this one is the one followed (at most every 1.5 s, never in the first 3 s).
    level_.car->_sceneController.reset();
    for (int i = 0; i < 400 && !c().stuck; ++i) {
        c().SetStuck(true);
        frames(1);
    }
    ASSERT_TRUE(c().stuck);
    frames(2);
    const Image img = shot("stuck");
    // Hung from the top of the screen, below the speed panel: its words and its restart
    // button.
    test::expectColour(meanAround(img, at(130.0f - 100.0f, 271.0f)), 0.95f, 0.55f, 0.15f,
                       "restart");
    EXPECT_GT(brightestAlong(img, 271.0f, -240.0f, -60.0f), 140.0f) << "its words";
    test::expectColour(meanAround(img, at(-270.0f, 300.0f)), 0.09f, 0.11f, 0.17f, "its panel");
}

TEST_F(ScreensPicture, TheAdvertCard) {
    AdmobService& ads = *c().admob;
    ads.timer = AdmobService::adShowRate;
    ASSERT_TRUE(ads.CanShowInterstitial());
    c().Mobile_Restart();
    frames(12);
    ASSERT_NE(adverts_->card(), nullptr);
    const Image img = shot("advert");
    test::expectColour(meanAround(img, at(-500.0f, -150.0f)), 0.96f, 0.62f, 0.12f, "the card");
    test::expectColour(meanAround(img, at(-900.0f, 0.0f)), 0.02f, 0.02f, 0.05f, "the cover");
    EXPECT_GT(brightestAlong(img, 300.0f, -250.0f, 250.0f), 200.0f) << "its label";
    test::expectColour(meanAround(img, at(-200.0f, -280.0f)), 0.10f, 0.11f, 0.16f,
                       "the close button");
    EXPECT_GT(brightestAlong(img, -280.0f, -150.0f, 150.0f), 200.0f) << "its caption";
}

TEST_F(ScreensPicture, TheRearViewMirrorShowsWhatIsBehindTheCar) {
    // Behind the car a magenta wall, and further to the car's left a yellow post; ahead, in
    // the chase camera's view, a green wall the mirror must not show.
    Engine& e = host_.engine();
    auto block = [&](const char* name, Vec3 at, Vec3 size, Color colour) {
        GameObject& o = e.createObject(name);
        o.transform().setPosition(at);
        o.addComponent<MeshFilter>(CreateCubeMesh(size));
        auto m = std::make_shared<Material>("Unlit");
        m->setColor(colour);
        o.addComponent<MeshRenderer>().setSharedMaterial(m);
    };
    const Vec3 car = level_.car->transform().position();
    block("behind", car + Vec3(0.0f, 1.5f, -14.0f), Vec3(3.0f, 3.0f, 0.5f), Color(1, 0, 1, 1));
    block("behind left", car + Vec3(-5.0f, 1.5f, -14.0f), Vec3(1.5f, 3.0f, 0.5f),
          Color(1, 1, 0, 1));
    block("ahead", car + Vec3(0.0f, 1.5f, 25.0f), Vec3(8.0f, 3.0f, 0.5f), Color(0, 1, 0, 1));
    frames(2);
    Transform* holder = level_.car->transform().find("Mirrors");
    ASSERT_NE(holder, nullptr);
    const Mirrors& mirrors = *holder->gameObject().getComponent<Mirrors>();
    ASSERT_EQ(mirrors.camerasArray.size(), 1u) << "the car's model has no mirror glass";
    ASSERT_TRUE(mirrors.camerasArray[0]->activeInHierarchy());
    ASSERT_TRUE(mirrors.rearViewStrip->activeInHierarchy());
    const Image img = shot("rear-view");
    const Image picture = host_.renderer().readTexture(
        *mirrors.camerasArray[0]->getComponent<Camera>()->targetTexture);
    std::string error;
    EXPECT_TRUE(WritePng(dir_ + "/rear-view-picture.png", picture, &error)) << error;

    // The strip, top right beside the pause button: the wall in its middle; the post on its
    // left, as a mirror shows the car's left; never the green ahead.
    const float x0 = 590.0f, y0 = 450.0f;
    test::expectColour(meanAround(img, at(x0, y0)), 1.0f, 0.0f, 1.0f, "the wall behind");
    test::expectColour(meanAround(img, at(x0 - 98.0f, y0)), 1.0f, 1.0f, 0.0f,
                       "the post on the left");
    int green = 0;
    for (float x = x0 - 190.0f; x <= x0 + 190.0f; x += 10.0f)
        for (float y = y0 - 45.0f; y <= y0 + 45.0f; y += 10.0f) {
            const Rgb c = meanAround(img, at(x, y));
            if (c.g > 180.0f && c.r < 80.0f && c.b < 80.0f) ++green;
        }
    EXPECT_EQ(green, 0) << "the mirror shows nothing of what is ahead";
    // The camera's own picture is not mirrored: there the post is on the right.
    const Vec2 middle(picture.width * 0.5f, picture.height * 0.5f);
    const Vec2 right(picture.width * (0.5f + 0.21f), picture.height * 0.5f);
    test::expectColour(meanAround(picture, middle), 1.0f, 0.0f, 1.0f, "the picture's middle");
    test::expectColour(meanAround(picture, right), 1.0f, 1.0f, 0.0f, "the picture's right");
}

}  // namespace
}  // namespace sky
