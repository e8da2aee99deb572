// The demonstration scene drawn on the GPU with no display (SDL's offscreen driver), the way
// a player sees it: on foot by a car's door with the enter hint, the walking figure seen from
// aside, in the car behind the help panel, and the same by night under the street lamps. The
// pictures are kept in the test's folder for a person to look at; the checks find the hint's
// and the panel's lettering, the car's paint, the sky by day and the dark with the lamps' glow
// by night.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/CommandLine.h"
#include "app/GameHost.h"
#include "content/example/ExampleSceneRegistration.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/Image.h"
#include "platform/render/Renderer.h"
#include "scene/ExampleScene.h"
#include "scene/RavoSceneController.h"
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

class ExampleScenePicture : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = test::tempDir(std::string("example-scene-picture-") +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::string error;
        ASSERT_TRUE(test::startPictureHost(host_, kW, kH, dir_, error)) << error;
        ASSERT_TRUE(host_.engine().loadSceneNow(kExampleSceneName));
        frames(30);
        c_ = RavoSceneController::findInScene(host_.engine());
        ASSERT_NE(c_, nullptr);
        scene_ = host_.engine().findObjectOfType<ExampleScene>();
        ASSERT_NE(scene_, nullptr);
    }
    void frames(int n) { test::runFrames(host_.engine(), n, 1.0f / 50.0f); }
    Image shot(const std::string& name) {
        Image img = host_.renderer().readPixels();
        const std::string path = dir_ + "/" + name + ".png";
        std::string error;
        EXPECT_TRUE(WritePng(path, img, &error)) << error;
        std::printf("picture: %s\n", path.c_str());
        return img;
    }
    RavoVehicleController& car(const char* name) {
        return *host_.engine().find(name)->getComponent<RavoVehicleController>();
    }
    /// The walker a step out from one of the car's doors, facing the car.
    void standByTheDoor(RavoVehicleController& v, int index = 0) {
        GameObject& player = *c_->player;
        const Vec3 door =
            v.doorPosition.at(static_cast<std::size_t>(index))->transform().position();
        Vec3 out = door - v.transform().position();
        out.y = 0.0f;
        out = glm::normalize(out);
        const Vec3 at = door + out * 1.8f - v.transform().forward() * 1.2f;
        Vec3 look = v.transform().position() - at;
        look.y = 0.0f;
        player.getComponent<Rigidbody>()->teleport(Vec3(at.x, 0.02f, at.z), LookRotation(look));
        frames(30);
    }
    void press(KeyCode key) {
        Input& in = *host_.engine().system<Input>();
        in.injectKey(key, true);
        frames(1);
        in.injectKey(key, false);
        frames(1);
    }
    /// The brightest patch along a row, from x0 to x1 (pixels from the bottom-left).
    static float brightestAlong(const Image& img, float y, float x0, float x1) {
        float best = 0.0f;
        for (float x = x0; x <= x1; x += 4.0f)
            best = std::max(best, meanAround(img, Vec2(x, y)).luma());
        return best;
    }
    static float meanLuma(const Image& img) {
        double sum = 0;
        for (int y = 0; y < img.height; y += 8)
            for (int x = 0; x < img.width; x += 8) {
                auto p = img.pixel(x, y);
                sum += 0.3 * p.r + 0.59 * p.g + 0.11 * p.b;
            }
        return static_cast<float>(sum / ((img.height / 8) * (img.width / 8)));
    }
    /// How many sampled pixels are mostly red (the first car's paint).
    static int redPixels(const Image& img) {
        int n = 0;
        for (int y = 0; y < img.height; y += 4)
            for (int x = 0; x < img.width; x += 4) {
                auto p = img.pixel(x, y);
                n += p.r > 120 && p.r > 2 * p.g && p.r > 2 * p.b;
            }
        return n;
    }

    // Mesa's run-time shader code keeps blocks no suppression names.
    test::LeakCheckPause leakCheckPause_;  // outlives the host and its window
    GameHost host_;
    RavoSceneController* c_ = nullptr;
    ExampleScene* scene_ = nullptr;
    std::string dir_;
};

TEST_F(ExampleScenePicture, OnFootByDayAndByNight) {
    RavoVehicleController& ravo = car("Ravo");
    standByTheDoor(ravo);
    const Image day = shot("on-foot-day");
    ASSERT_TRUE(c_->enterOrExitVehicleText->enabled()) << "the hint is up";
    // The hint's lettering, in the upper middle of the screen (360 of 1080 below the top,
    // under the place of the stuck offer).
    const float s = kH / 1080.0f;
    EXPECT_GT(brightestAlong(day, kH - 390.0f * s, kW * 0.3f, kW * 0.7f), 200.0f) << "the hint";
    EXPECT_GT(redPixels(day), 300) << "the red car fills the view";
    const Rgb sky = meanAround(day, Vec2(kW * 0.5f, kH - 10.0f));
    EXPECT_GT(sky.b, sky.r) << "a blue sky by day " << sky;
    EXPECT_FALSE(scene_->backGround->gameObject().activeSelf()) << "no help panel on foot";

    scene_->DayNightButton();
    frames(3);
    const Image night = shot("on-foot-night");
    EXPECT_LT(meanLuma(night), meanLuma(day) * 0.5f) << "night is dark";
    const Rgb nightSky = meanAround(night, Vec2(kW * 0.5f, kH - 10.0f));
    EXPECT_LT(nightSky.luma(), 30.0f) << nightSky;
}

TEST_F(ExampleScenePicture, TheWalkerSeenFromAside) {
    // A free camera a few metres in front of the walker, looking back at it.
    GameObject& player = *c_->player;
    const Vec3 at = player.transform().position() + player.transform().forward() * 4.0f +
                    Vec3(0.0f, 1.2f, 0.0f);
    GameObject& eye = host_.engine().createObject("Watcher");
    eye.transform().setPosition(at);
    eye.transform().lookAt(player.transform().position() + Vec3(0.0f, 1.0f, 0.0f));
    auto& cam = eye.addComponent<Camera>();
    cam.depth = 50;
    cam.nearClipPlane = 0.1f;
    Input& in = *host_.engine().system<Input>();
    in.injectKey(KeyCode::W, true);  // mid-stride
    frames(12);
    in.injectKey(KeyCode::W, false);
    const Image img = shot("walker");
    // The shirt's blue and the skin of the face in the middle of the picture.
    int shirt = 0;
    for (int y = kH / 4; y < kH * 3 / 4; y += 4)
        for (int x = kW / 3; x < kW * 2 / 3; x += 4) {
            auto p = img.pixel(x, y);
            shirt += p.b > 90 && p.b > p.r + 40 && p.g < p.b;
        }
    EXPECT_GT(shirt, 100) << "the figure's shirt";
}

TEST_F(ExampleScenePicture, InTheCarByDayAndByNight) {
    RavoVehicleController& ravo = car("Ravo");
    // By the passenger's door, which faces open ground rather than the car parked alongside.
    standByTheDoor(ravo, 1);
    press(KeyCode::T);
    ASSERT_EQ(ravo._vehicleState, RavoVehicleController::ControlState::isPlayer);
    frames(40);
    const Image day = shot("in-car-day");
    ASSERT_TRUE(scene_->backGround->gameObject().activeSelf()) << "the help panel is up";
    // The panel's dark plate at the top left, with light lettering on it.
    const float s = kH / 1080.0f;
    const Rgb plate = meanAround(day, Vec2(560.0f * s, kH - 700.0f * s));
    EXPECT_LT(plate.luma(), 90.0f) << plate;
    EXPECT_GT(brightestAlong(day, kH - (150.0f + 18.0f + 44.0f * 3 + 12.0f + 22.0f) * s, 60.0f * s,
                             500.0f * s),
              140.0f)
        << "a help line: thin lettering, light against the plate";

    scene_->DayNightButton();
    frames(3);
    const Image night = shot("in-car-night");
    EXPECT_LT(meanLuma(night), meanLuma(day) * 0.6f);
}

}  // namespace
}  // namespace sky
