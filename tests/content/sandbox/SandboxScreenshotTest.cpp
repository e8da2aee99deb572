// The sandbox drawn on the GPU with no display (SDL's offscreen driver), once on desktop
// OpenGL 3.3 core and once on OpenGL ES 3.0 as on a phone: after 120 frames the picture is
// a real one, and the sky, the car (paint and tyres), the road and the two other grounds are
// found where the camera puts them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <set>

#include "content/sandbox/SandboxCarVisual.h"
#include "content/sandbox/SandboxScene.h"
#include "platform/app/Window.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/Image.h"
#include "support/GlEngine.h"
#include "support/OffscreenGl.h"
#include "support/PixelProbe.h"
#include "support/TestSupport.h"

namespace sky {
namespace {

using test::meanAround;
using test::Rgb;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

class SandboxScreenshotTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        ASSERT_EQ(test::openGlEngine(kWidth, kHeight, GetParam(), window_, engine_, renderer_,
                                     [](Engine& e) { e.addSystem<Input>(); }),
                  "");
        ASSERT_EQ(renderer_->isGles(), GetParam());
        engine_->scenes().add(kSandboxSceneName, kSandboxBuildIndex,
                              [this](Engine& e) { return BuildSandboxScene(e, {}, &scene_); });
    }
    void TearDown() override {
        engine_.reset();  // GPU copies go while their context is still there
        window_.reset();
    }

    /// Pixel from the bottom-left; fails the test when the point is off the picture.
    Vec2 screen(const Vec3& world) const {
        const Vec3 p =
            scene_.view()->worldToScreenPoint(world, Vec2(renderer_->width(), renderer_->height()));
        EXPECT_GT(p.z, 0) << "behind the camera";
        EXPECT_TRUE(p.x >= 3 && p.y >= 3 && p.x < renderer_->width() - 3 &&
                    p.y < renderer_->height() - 3)
            << "off the picture: " << p.x << ", " << p.y;
        return Vec2(p);
    }
    bool onPicture(const Vec3& world, float margin) const {
        const Vec3 p =
            scene_.view()->worldToScreenPoint(world, Vec2(renderer_->width(), renderer_->height()));
        return p.z > 0 && p.x >= margin && p.y >= margin && p.x < renderer_->width() - margin &&
               p.y < renderer_->height() - margin;
    }
    /// Mean of the 5 x 5 pixels around where `world` is drawn.
    Rgb at(const Image& img, const Vec3& world) const { return meanAround(img, screen(world)); }
    /// A point of a flat patch (centre, half sizes in x and z) well inside the picture.
    Vec3 visiblePointOf(const Vec3& centre, float halfX, float halfZ) const {
        for (float fz = -0.8f; fz <= 0.81f; fz += 0.1f)
            for (float fx = -0.8f; fx <= 0.81f; fx += 0.1f) {
                const Vec3 p = centre + Vec3(fx * halfX, 0.0f, fz * halfZ);
                if (onPicture(p, 40)) return p;
            }
        ADD_FAILURE() << "no part of the patch at " << centre.x << ", " << centre.z
                      << " is on the picture";
        return centre;
    }
    void save(const Image& img) const {
        // SKYWAY_PICTURE_DIR keeps the pictures for a person to look at.
        const char* keep = std::getenv("SKYWAY_PICTURE_DIR");
        const std::string path =
            (keep && *keep ? std::string(keep) : test::tempDir("sandbox-picture")) +
            (GetParam() ? "/sandbox-gles.png" : "/sandbox-gl.png");
        std::string error;
        EXPECT_TRUE(WritePng(path, img, &error)) << error;
        std::cout << "picture: " << path << "\n";
    }

    // Mesa's software rasteriser keeps a few blocks for the shader variants this scene
    // compiles, from code it generates at run time, which no suppression can name. Our
    // own code in this scene is leak-checked by the headless sandbox tests.
    test::LeakCheckPause leakCheckPause_;  // outlives the window
    std::unique_ptr<Window> window_;
    std::unique_ptr<Engine> engine_;
    GlRenderer* renderer_ = nullptr;
    SandboxScene scene_;
};

TEST_P(SandboxScreenshotTest, After120FramesTheCarRoadGroundsAndSkyAreWhereTheCameraPutsThem) {
    LogCapture log;
    ASSERT_TRUE(engine_->loadSceneNow(kSandboxSceneName));
    test::runFrames(*engine_, 120);
    const Image img = renderer_->readPixels();
    save(img);
    ASSERT_EQ(img.width, renderer_->width());
    ASSERT_EQ(img.height, renderer_->height());
    // A build without generated sounds logs their absence; nothing else may go wrong.
    for (const LogLine& l : log.lines()) {
        if (l.level == LogLevel::Error) {
            EXPECT_NE(l.text.find("sound clip"), std::string::npos) << l.text;
        }
    }

    std::set<std::uint32_t> colours;
    for (std::size_t i = 0; i < img.rgba.size(); i += 4 * 89)
        colours.insert(img.rgba[i] << 16 | img.rgba[i + 1] << 8 | img.rgba[i + 2]);
    EXPECT_GT(colours.size(), 150u) << "a blank or flat picture";
    EXPECT_GT(renderer_->stats().shadowDrawCalls, 0);

    const Transform& cam = scene_.view()->transform();
    Rgb sky = at(img, cam.position() + cam.rotation() * Vec3(0, 0.4f, 1) * 300.0f);
    EXPECT_GT(sky.b, 170) << "sky " << sky;
    EXPECT_GT(sky.b, sky.r + 30) << "sky " << sky;

    // The car, drawn with its model: the painted tail under the rear window, and the window
    // dark over it. (From behind, the body hides the tyres; the car's own picture test
    // looks at them from the side.)
    const Transform& car = scene_.visual->transform();
    const SandboxCarVisual& v = *scene_.visual;
    ASSERT_TRUE(v.model) << "the car is drawn as boxes";
    Rgb paint = at(img, v.hull->transformPoint(v.hullCentre + Vec3(0, 0, -v.hullSize.z * 0.5f)));
    EXPECT_GT(paint.r, 90) << "paint " << paint;
    EXPECT_GT(paint.r, 2.5f * paint.g) << "paint " << paint;
    Rgb window = at(img, car.transformPoint(Vec3(0, 1.18f, -1.72f)));
    EXPECT_LT(window.luma(), 0.6f * paint.luma()) << "rear window " << window << " paint " << paint;
    EXPECT_LT(window.r, 0.4f * paint.r) << "rear window " << window << " paint " << paint;

    // The road ahead of the car: grey, neither green nor tan nor blue.
    Rgb road = at(img, car.transformPoint(Vec3(-3.0f, -car.position().y, 10.0f)));
    EXPECT_GT(road.luma(), 35) << "road " << road;
    EXPECT_LT(road.luma(), 140) << "road " << road;
    EXPECT_NEAR(road.r, road.g, 12) << "road " << road;

    // The gravel patch is tan and the ice patch pale: both plainly not the road.
    Rgb gravel = at(img, visiblePointOf(scene_.course.gravelCenter, 7.5f, 20.0f));
    EXPECT_GT(gravel.r, gravel.b + 25) << "gravel " << gravel;
    EXPECT_GT(gravel.luma(), road.luma() + 20) << "gravel " << gravel << " road " << road;
    Rgb ice = at(img, visiblePointOf(scene_.course.iceCenter, 10.0f, 20.0f));
    EXPECT_GT(ice.luma(), road.luma() + 60) << "ice " << ice << " road " << road;
    EXPECT_GT(ice.b, ice.r) << "ice " << ice;
}

INSTANTIATE_TEST_SUITE_P(Gl, SandboxScreenshotTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return i.param ? "Gles" : "DesktopGl";
                         });

}  // namespace
}  // namespace sky
