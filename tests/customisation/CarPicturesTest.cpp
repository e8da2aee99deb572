// The paint and the text seen on the GPU with no display (SDL's offscreen driver): the car
// of a level in the player's stored swatch with the player's text on its right-hand door,
// and the paint panel's fourteen car pictures rendered from the model while a menu's UI and
// sun are up. The pictures are kept in SKYWAY_PICTURE_DIR for a person to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

#include "app/GameSetup.h"
#include "content/CarPrefab.h"
#include "customisation/CarColor.h"
#include "customisation/CarPaintPictures.h"
#include "customisation/CarText.h"
#include "customisation/FormatTextHolder.h"
#include "platform/app/Window.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/PrefsStore.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/Light.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/Texture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiSystem.h"
#include "support/OffscreenGl.h"
#include "support/PixelProbe.h"
#include "support/TestSupport.h"

namespace sky {
namespace {

using test::meanAround;
using test::Rgb;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

class CarPicturesTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerAllComponentsOnce();
        CarPaintPictures::reset();
        FormatTextHolder::Reset();
        std::string error;
        window_ = test::openOffscreenWindow(kWidth, kHeight, false, error);
        ASSERT_TRUE(window_) << error;
        store_ = std::make_unique<PrefsStore>(test::tempDir("car-pictures") + "/prefs.json");
        engine_ = std::make_unique<Engine>();
        engine_->setPrefs(store_.get());
        engine_->addSystem<PhysicsWorld>();
        ui_ = &engine_->addSystem<UiSystem>();
        const glm::ivec2 size = window_->drawableSize();
        renderer_ = &engine_->addSystem<GlRenderer>(size.x, size.y);
        ASSERT_TRUE(renderer_->ok()) << renderer_->error();
        ui_->setScreenSize(Vec2(static_cast<float>(size.x), static_cast<float>(size.y)));
        ui_->setBatchSink([this](const Batch2D& b) { renderer_->submit2D(b); });
    }
    void TearDown() override {
        engine_.reset();
        window_.reset();
        CarPaintPictures::reset();
        FormatTextHolder::Reset();
    }

    void save(const Image& img, const std::string& name) {
        const char* keep = std::getenv("SKYWAY_PICTURE_DIR");
        const std::string path =
            (keep && *keep ? std::string(keep) : test::tempDir("car-pictures")) + "/" + name +
            ".png";
        std::string error;
        EXPECT_TRUE(WritePng(path, img, &error)) << error;
        std::cout << "picture: " << path << "\n";
    }

    /// A grey yard in the sun with a camera.
    void buildYard() {
        Engine& e = *engine_;
        Engine::BuildScope scope(e);
        GameObject& ground = e.createObject("Ground");
        ground.transform().setPosition(Vec3(0, -0.5f, 0));
        ground.addComponent<BoxCollider>().setSize(Vec3(80, 1, 80));
        GameObject& surface = e.createObject("GroundSurface");
        surface.addComponent<MeshFilter>(CreatePlaneMesh(Vec2(80.0f)));
        auto m = std::make_shared<Material>();
        m->setColor(Color(0.42f, 0.42f, 0.43f, 1));
        surface.addComponent<MeshRenderer>().setSharedMaterial(m);
        GameObject& sun = e.createObject("Sun");
        sun.transform().setRotation(LookRotation(glm::normalize(Vec3(-0.6f, -0.7f, 0.2f))));
        auto& light = sun.addComponent<Light>();
        light.type = LightType::Directional;
        light.intensity = 1.1f;
        light.shadows = LightShadows::Soft;
        GameObject& cam = e.createObject("Camera");
        camera_ = &cam.addComponent<Camera>();
        camera_->fieldOfView = 35;
        camera_->nearClipPlane = 0.1f;
    }

    Image shoot(GameObject& car, const Vec3& from, const Vec3& at) {
        camera_->transform().setPositionAndRotation(
            car.transform().transformPoint(from),
            LookRotation(car.transform().transformPoint(at) -
                         car.transform().transformPoint(from)));
        test::runFrames(*engine_, 2);
        return renderer_->readPixels();
    }

    /// Pixels near white in a box of the picture (top-left origin).
    static int whitePixels(const Image& img, Vec2 centre, int half) {
        int n = 0;
        const int cy = img.height - 1 - static_cast<int>(centre.y);
        for (int y = cy - half; y <= cy + half; ++y)
            for (int x = static_cast<int>(centre.x) - half; x <= static_cast<int>(centre.x) + half;
                 ++x) {
                const auto p = img.pixel(x, y);
                if (p.r > 185 && p.g > 185 && p.b > 185) ++n;
            }
        return n;
    }

    test::LeakCheckPause leakCheckPause_;  // outlives the window
    std::unique_ptr<Window> window_;
    std::unique_ptr<PrefsStore> store_;
    std::unique_ptr<Engine> engine_;
    UiSystem* ui_ = nullptr;
    GlRenderer* renderer_ = nullptr;
    Camera* camera_ = nullptr;
};

TEST_F(CarPicturesTest, TheLevelsCarWearsTheStoredPaintAndTheTypedText) {
    CarColor::SaveColor(*engine_, CarColor::swatches()[9], 9);
    CarText::SaveText(*engine_, "CAFÉ CRÈME BRÛLÉE");
    buildYard();
    CarSpawn spawn;
    spawn.position = Vec3(0, 0.05f, 0);
    GameObject* car = spawnCar(*engine_, spawn);
    ASSERT_TRUE(car);
    test::runFrames(*engine_, 60);  // settle on the springs

    // From the right, square on to the decal on the door.
    const Vec3 eye(5.0f, 0.85f, 0.05f);
    const Vec3 decal(0.93f, 0.52f, 0.05f);
    const Image side = shoot(*car, eye, Vec3(0.0f, 0.55f, 0.05f));
    save(side, "car-swatch9-text");
    const Vec2 screen(renderer_->width(), renderer_->height());
    auto onScreen = [&](const Vec3& local) {
        return Vec2(camera_->worldToScreenPoint(car->transform().transformPoint(local), screen));
    };
    // The swatch's blue (47, 103, 255) on the door, away from the text.
    const Rgb door = meanAround(side, onScreen(Vec3(0.93f, 0.72f, 1.0f)));
    EXPECT_GT(door.b, door.r + 60) << "door " << door;
    EXPECT_GT(door.b, door.g + 25) << "door " << door;
    // The text: white letters across the door where the decal is.
    const int lettered = whitePixels(side, onScreen(decal), 60);
    EXPECT_GT(lettered, 150) << "white pixels around the decal";

    // The same car without text shows bare paint there.
    CarText::SaveText(*engine_, "");
    FormatTextHolder::Reset();
    engine_->destroyImmediate(*car);
    car = spawnCar(*engine_, spawn);
    ASSERT_TRUE(car);
    test::runFrames(*engine_, 60);
    const Image bare = shoot(*car, eye, Vec3(0.0f, 0.55f, 0.05f));
    save(bare, "car-swatch9-no-text");
    EXPECT_LT(whitePixels(bare, onScreen(decal), 60), lettered / 5);
}

TEST_F(CarPicturesTest, TheFourteenPicturesShowTheCarInEachSwatchWithoutTheMenuOverIt) {
    buildYard();
    // A menu's UI covering the whole screen in red, and the menu's own sun.
    GameObject* canvasObject = nullptr;
    {
        Engine::BuildScope scope(*engine_);
        canvasObject = &engine_->createObject("MenuCanvas");
        canvasObject->addComponent<Canvas>();
        GameObject& cover = engine_->createObject("Cover", &canvasObject->transform());
        auto& rect = cover.addComponent<RectTransform>();
        rect.setAnchorMin(Vec2(0.0f));
        rect.setAnchorMax(Vec2(1.0f));
        cover.addComponent<UiImage>().color = Color(1.0f, 0.0f, 0.0f, 1.0f);
    }
    test::runFrames(*engine_, 1);
    const Image menu = renderer_->readPixels();
    ASSERT_GT(menu.pixel(10, 10).r, 240) << "the menu's UI is up";

    std::array<Sprite, CarPaintPictures::kCount> pictures;
    std::string why;
    ASSERT_TRUE(CarPaintPictures::render(*engine_, pictures, &why)) << why;
    EXPECT_TRUE(canvasObject->getComponent<Canvas>()->enabled()) << "the UI is put back";
    EXPECT_EQ(engine_->find("CarPaintStudio"), nullptr) << "the studio is gone";

    // A contact sheet of all fourteen, for a person to look at.
    Image sheet;
    sheet.width = CarPaintPictures::kWidth * 2;
    sheet.height = CarPaintPictures::kHeight * 7;
    sheet.rgba.resize(static_cast<std::size_t>(sheet.width) * sheet.height * 4);
    const auto swatches = CarColor::swatches();
    for (int i = 0; i < CarPaintPictures::kCount; ++i) {
        SCOPED_TRACE(i);
        const Texture& t = *pictures[static_cast<std::size_t>(i)].texture;
        ASSERT_EQ(t.width(), CarPaintPictures::kWidth);
        ASSERT_EQ(t.height(), CarPaintPictures::kHeight);
        // Texture rows run upwards; the sheet's downwards.
        Image one;
        one.width = t.width();
        one.height = t.height();
        one.rgba.resize(t.pixels().size());
        for (int y = 0; y < t.height(); ++y)
            for (int x = 0; x < t.width(); ++x)
                for (int k = 0; k < 4; ++k) {
                    const std::uint8_t v =
                        t.pixels()[(static_cast<std::size_t>(t.height() - 1 - y) * t.width() + x) *
                                       4 +
                                   k];
                    one.rgba[(static_cast<std::size_t>(y) * one.width + x) * 4 + k] = v;
                    sheet.rgba[(static_cast<std::size_t>(y + (i / 2) * one.height) * sheet.width +
                                x + (i % 2) * one.width) *
                                   4 +
                               k] = v;
                }
        // No red cover: the corner is the studio's backdrop.
        const auto corner = one.pixel(4, 4);
        EXPECT_LT(corner.r, 80) << "corner " << int(corner.r);
        EXPECT_LT(std::abs(int(corner.b) - 61), 25) << "corner " << int(corner.b);
        // The middle of the picture is the car's flank in the swatch: its strongest
        // channel is the swatch's.
        const Rgb flank = meanAround(one, Vec2(one.width * 0.5f, one.height * 0.5f));
        const Color want = swatches[static_cast<std::size_t>(i)];
        const float got[3] = {flank.r, flank.g, flank.b};
        const float wanted[3] = {want.r, want.g, want.b};
        int gotMax = 0, wantedMax = 0;
        for (int k = 1; k < 3; ++k) {
            if (got[k] > got[gotMax]) gotMax = k;
            if (wanted[k] > wanted[wantedMax]) wantedMax = k;
        }
        // Near-ties in the swatch (a yellow's red and green) may come out either way.
        float runnerUp = 0.0f;
        for (int k = 0; k < 3; ++k)
            if (k != wantedMax) runnerUp = std::max(runnerUp, wanted[k]);
        if (wanted[wantedMax] - runnerUp > 0.1f) {
            EXPECT_EQ(gotMax, wantedMax) << "flank " << flank;
        }
    }
    save(sheet, "car-paint-pictures");

    // The frame after shows the menu again.
    test::runFrames(*engine_, 1);
    EXPECT_GT(renderer_->readPixels().pixel(10, 10).r, 240);
}

}  // namespace
}  // namespace sky
