// The course seen through each of the car's cameras, drawn on the GPU with no display (SDL's
// offscreen driver): the car is driven off the start line, then every camera in turn is
// switched to, given a second to settle and photographed, the cab once more with the head
// out of the window. Each picture must show what that camera is for: the car's paint where
// the outside cameras put the car, the bonnet under the bonnet camera, the road ahead and
// the sky above from inside. SKYWAY_PICTURE_DIR keeps the pictures for a person to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <set>
#include <string>

#include "content/sandbox/SandboxCarVisual.h"
#include "content/sandbox/SandboxScene.h"
#include "platform/app/Window.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/Image.h"
#include "support/OffscreenGl.h"
#include "support/PixelProbe.h"
#include "support/TestSupport.h"
#include "vehicle/RavoVehicleController.h"
#include "vehicle/presentation/VehicleCameraRig.h"

namespace sky {
namespace {

using test::meanAround;
using test::Rgb;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

class CameraScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        window_ = test::openOffscreenWindow(kWidth, kHeight, false, error);
        ASSERT_TRUE(window_) << error;
        engine_ = std::make_unique<Engine>();
        // The physics world before the renderer, so the picture shows the bodies between
        // physics steps, as the game draws them.
        engine_->addSystem<PhysicsWorld>();
        engine_->addSystem<Input>();
        const glm::ivec2 size = window_->drawableSize();
        renderer_ = &engine_->addSystem<GlRenderer>(size.x, size.y);
        ASSERT_TRUE(renderer_->ok()) << renderer_->error();
        SandboxSceneOptions options;
        options.script = [this](double) { return controls_; };
        engine_->scenes().add(kSandboxSceneName, kSandboxBuildIndex, [this, options](Engine& e) {
            return BuildSandboxScene(e, options, &scene_);
        });
    }
    void TearDown() override {
        engine_.reset();  // GPU copies go while their context is still there
        window_.reset();
    }

    void frames(int n) {
        test::runFrames(*engine_, n);
    }

    Camera& current() const {
        Camera* c = VehicleCameraRig::currentCamera(*scene_.vehicle);
        EXPECT_NE(c, nullptr);
        return *c;
    }
    /// The pixel `world` is drawn at through the car's current camera; fails the test when it
    /// is off the picture.
    Vec2 screen(const Vec3& world) const {
        const Vec3 p =
            current().worldToScreenPoint(world, Vec2(renderer_->width(), renderer_->height()));
        EXPECT_GT(p.z, 0) << "behind the camera";
        EXPECT_TRUE(p.x >= 3 && p.y >= 3 && p.x < renderer_->width() - 3 &&
                    p.y < renderer_->height() - 3)
            << "off the picture: " << p.x << ", " << p.y;
        return Vec2(p);
    }
    Rgb at(const Image& img, const Vec3& world) const {
        return meanAround(img, screen(world));
    }

    Image photograph(const std::string& name) const {
        const Image img = renderer_->readPixels();
        const char* keep = std::getenv("SKYWAY_PICTURE_DIR");
        const std::string path =
            (keep && *keep ? std::string(keep) : test::tempDir("camera-pictures")) + "/camera-" +
            name + ".png";
        std::string error;
        EXPECT_TRUE(WritePng(path, img, &error)) << error;
        std::cout << "picture: " << path << "\n";
        std::set<std::uint32_t> colours;
        for (std::size_t i = 0; i < img.rgba.size(); i += 4 * 89)
            colours.insert(img.rgba[i] << 16 | img.rgba[i + 1] << 8 | img.rgba[i + 2]);
        EXPECT_GT(colours.size(), 100u) << name << ": a blank or flat picture";
        return img;
    }

    void expectPaint(const Rgb& paint, const std::string& what) const {
        EXPECT_GT(paint.r, 90) << what << " " << paint;
        EXPECT_GT(paint.r, 2.5f * paint.g) << what << " " << paint;
    }
    void expectGrazedPaint(const Rgb& paint, const std::string& what) const {
        EXPECT_GT(paint.r, 120) << what << " " << paint;
        EXPECT_GT(paint.r, 1.6f * paint.g) << what << " " << paint;
        EXPECT_GT(paint.r, 1.3f * paint.b) << what << " " << paint;
    }
    void expectSky(const Image& img, const std::string& what) const {
        const Transform& cam = current().transform();
        const Rgb sky = at(img, cam.position() + cam.rotation() * Vec3(0, 0.35f, 1) * 300.0f);
        EXPECT_GT(sky.b, 150) << what << " sky " << sky;
        EXPECT_GT(sky.b, sky.r + 30) << what << " sky " << sky;
    }
    /// The road at `spot` (in the car's frame, brought down to the ground): grey.
    void expectRoad(const Image& img, const Transform& car, const Vec3& spot,
                    const std::string& what) const {
        const Vec3 p = car.transformPoint(spot);
        const Rgb road = at(img, Vec3(p.x, scene_.course.groundTop, p.z));
        EXPECT_GT(road.luma(), 35) << what << " road " << road;
        EXPECT_LT(road.luma(), 150) << what << " road " << road;
        EXPECT_NEAR(road.r, road.g, 14) << what << " road " << road;
    }

    // Mesa's software rasteriser keeps blocks for the shader variants it generates at run
    // time, which no suppression can name; our own code here is leak-checked by the
    // headless camera tests.
    test::LeakCheckPause leakCheckPause_;  // outlives the window
    std::unique_ptr<Window> window_;
    std::unique_ptr<Engine> engine_;
    GlRenderer* renderer_ = nullptr;
    SandboxScene scene_;
    SandboxControls controls_;
};

TEST_F(CameraScreenshotTest, EveryCameraOfTheCarShowsWhatItIsFor) {
    ASSERT_TRUE(engine_->loadSceneNow(kSandboxSceneName));
    ASSERT_NE(scene_.vehicle, nullptr);
    RavoVehicleController& car = *scene_.vehicle;
    ASSERT_EQ(car._cameras.cameras.size(), 5u);
    // Only the car's cameras: any other the scene puts up is switched off.
    auto listed = [&](const Camera* c) {
        for (const CameraTypeClass& e : car._cameras.cameras)
            if (e._camera.get() == &c->gameObject()) return true;
        return false;
    };
    for (Camera* c : engine_->findObjectsOfType<Camera>())
        if (!listed(c)) c->gameObject().setActive(false);

    controls_.vertical = 0.35f;  // a gentle drive off the line
    frames(150);
    const Transform& carPose = car.transform();
    const SandboxCarVisual& visual = *scene_.visual;
    // The middle of the car's painted tail, lit by the sun: the back of the painted box,
    // which sits at hullCentre in the hull's frame (the model's hull is not centred on its
    // origin).
    const Vec3 tail =
        visual.hull->transformPoint(visual.hullCentre + Vec3(0, 0, -visual.hullSize.z * 0.5f));

    const char* names[] = {"chase", "far-chase", "cab", "orbit", "bonnet"};
    for (int i = 0; i < 5; ++i) {
        if (i > 0) car.nextCamera();
        frames(60);
        ASSERT_EQ(car.indexCamera, i);
        ASSERT_EQ(Camera::current(*engine_), &current()) << names[i] << " is not the one drawn";
        const Image img = photograph(names[i]);
        switch (i) {
            case 0:
            case 1:
                expectPaint(at(img, tail), names[i]);
                expectRoad(img, carPose, Vec3(0, 0, 25), names[i]);
                expectSky(img, names[i]);
                break;
            case 2:
                expectRoad(img, carPose, Vec3(0, 0, 12), names[i]);
                expectSky(img, names[i]);
                break;
            case 3:
                // Riding on the car, it is drawn with the car's pose of the frame, as the
                // points below are.
                expectPaint(at(img, carPose.transformPoint(Vec3(0.3f, 0.6f, -2.1f))), names[i]);
                expectRoad(img, carPose, Vec3(2.5f, 0, 1), names[i]);
                expectSky(img, names[i]);
                break;
            case 4:
                // The bonnet's front edge, below the picture's middle, and the road past it.
                // Seen this flat, glossy paint mirrors much of the sky: still red first, but
                // paler and bluer than the paint seen square on.
                expectGrazedPaint(at(img, carPose.transformPoint(Vec3(0.0f, 0.75f, 2.0f))),
                                  names[i]);
                expectRoad(img, carPose, Vec3(0, 0, 15), names[i]);
                expectSky(img, names[i]);
                break;
        }
    }

    // Back to the cab, looking back along the car's left flank: the head is out of the
    // window, and the flank runs away from beside the camera.
    while (car.indexCamera != 2) car.nextCamera();
    controls_.vertical = 0.0f;
    controls_.mouseX = -1.0f;
    frames(20);
    controls_.mouseX = 0.0f;
    frames(40);
    EXPECT_FALSE(car.changeDistance) << "the head is out, the world unmuffled";
    const Image img = photograph("cab-leaning-out");
    expectPaint(at(img, carPose.transformPoint(Vec3(-0.79f, 0.55f, -1.9f))), "cab leaning out");
}

}  // namespace
}  // namespace sky
