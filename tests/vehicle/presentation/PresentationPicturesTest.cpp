// The game's own car (its model, lamps, smoke, dust and marks) drawn on the GPU with no
// display (SDL's offscreen driver, desktop OpenGL): braking at night with its lamps lighting
// the road, handbrake turns on asphalt and on gravel leaving marks and dust, the car after
// three hard crashes (dents and smoke), and the dashboard through the car's own cab camera,
// its needles where the speed and revs put them. Each picture is checked where the camera
// puts things and kept (SKYWAY_PICTURE_DIR) for a person to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <memory>

#include "content/sandbox/SandboxCourseLook.h"
#include "platform/app/Window.h"
#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/Image.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/ParticleSystem.h"
#include "support/OffscreenGl.h"
#include "support/PixelProbe.h"
#include "support/TestSupport.h"
#include "vehicle/CarRig.h"
#include "vehicle/presentation/PresentationCar.h"
#include "vehicle/presentation/VehicleCameraRig.h"
#include "vehicle/presentation/VehicleLights.h"

namespace sky {
namespace {

using test::CarRig;
using test::meanAround;
using test::PresentationCar;
using test::Rgb;

class PicturesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        window_ = test::openOffscreenWindow(1280, 720, false, error);
        ASSERT_TRUE(window_) << error;
    }
    void TearDown() override {
        rig_.reset();  // GPU copies go while their context is still there
        window_.reset();
    }

    CarRig& build(DriveSceneOptions options) {
        rig_ = std::make_unique<CarRig>(std::move(options));
        AddSandboxCourseLook(rig_->engine);
        GameObject& o = rig_->engine.createObject("PictureCamera");
        camera_ = &o.addComponent<Camera>();
        return *rig_;
    }
    /// From now on every frame is drawn.
    void film(bool night) {
        const glm::ivec2 size = window_->drawableSize();
        renderer_ = &rig_->engine.addSystem<GlRenderer>(size.x, size.y);
        ASSERT_TRUE(renderer_->ok()) << renderer_->error();
        if (night) {
            RenderSettings& s = renderer_->settings();
            s.skyZenith = Color(0.005f, 0.006f, 0.015f, 1);
            s.skyHorizon = Color(0.02f, 0.025f, 0.04f, 1);
            s.skyGround = Color(0.005f, 0.005f, 0.005f, 1);
            s.ambientIntensity = 0.35f;
            s.fog = false;
            s.sunDisc = false;
        } else {
            AddSandboxSun(rig_->engine);
        }
    }
    void aim(const Vec3& from, const Vec3& at, float near = 0.3f) {
        camera_->transform().setPosition(from);
        camera_->transform().lookAt(at);
        camera_->nearClipPlane = near;
    }
    Image shoot(const std::string& name) {
        rig_->frames(1);
        Image img = renderer_->readPixels();
        const char* keep = std::getenv("SKYWAY_PICTURE_DIR");
        const std::string path =
            (keep && *keep ? std::string(keep) : test::tempDir("car-pictures")) + "/" + name +
            ".png";
        std::string error;
        EXPECT_TRUE(WritePng(path, img, &error)) << error;
        std::cout << "picture: " << path << "\n";
        return img;
    }
    Rgb at(const Image& img, const Vec3& world) const {
        const Vec3 p = camera_->worldToScreenPoint(
            world,
            Vec2(static_cast<float>(renderer_->width()), static_cast<float>(renderer_->height())));
        EXPECT_GT(p.z, 0) << "behind the camera";
        EXPECT_TRUE(p.x >= 3 && p.y >= 3 && p.x < renderer_->width() - 3 &&
                    p.y < renderer_->height() - 3)
            << "off the picture: " << p.x << ", " << p.y;
        return meanAround(img, Vec2(p));
    }
    // Where a point riding with the car was drawn: the picture shows the car at its pose
    // between physics steps, while its transform holds the last step's.
    Vec3 drawn(const Vec3& world) const {
        const Rigidbody& b = rig_->body();
        const float alpha = PhysicsWorld::interpolationAlpha(rig_->engine.time());
        const Transform& t = rig_->car().transform();
        return b.interpolatedPosition(alpha) +
               b.interpolatedRotation(alpha) *
                   (glm::inverse(t.rotation()) * (world - t.position()));
    }
    // The middle of the newest `count` segments of a wheel's trail.
    std::vector<Vec3> markPoints(int wheel, int count) {
        RavoVehicleController& car = rig_->car();
        const Mesh& m = *car.wheelRecord(wheel)->rendSKDmarks->getComponent<MeshFilter>()->mesh();
        const int N = m.vertexCount();
        const int v = car.currentIndexes.at(wheel);
        std::vector<Vec3> out;
        for (int k = 1; k <= count; ++k) {
            const int a = ((v - 2 * k + 1) % N + N) % N, b = ((v - 2 * k) % N + N) % N;
            const Vec3& pa = m.vertices()[static_cast<std::size_t>(a)];
            const Vec3& pb = m.vertices()[static_cast<std::size_t>(b)];
            if (pa == Vec3(0.0f) && pb == Vec3(0.0f)) break;  // never written: the trail's start
            out.push_back((pa + pb) * 0.5f);
        }
        return out;
    }
    float meanLuma(const Image& img, const std::vector<Vec3>& points) const {
        float sum = 0;
        for (const Vec3& p : points) sum += at(img, p).luma();
        return points.empty() ? 0.0f : sum / static_cast<float>(points.size());
    }

    PresentationCar made;
    // Mesa's software rasteriser keeps blocks from code it generates at run time, which
    // no suppression can name; our own code here is leak-checked by the headless tests.
    test::LeakCheckPause leakCheckPause_;  // outlives the window
    std::unique_ptr<Window> window_;
    std::unique_ptr<CarRig> rig_;
    GlRenderer* renderer_ = nullptr;
    Camera* camera_ = nullptr;
};

TEST_F(PicturesTest, BrakingAtNightTheLampsLightTheRoad) {
    CarRig& rig = build(test::prefabCarScene(made, [](const TestCourse& c, Vec3& p, float& h) {
        p = c.highSpeedStart;
        h = 0.0f;
    }));
    ASSERT_TRUE(rig.built);
    RavoVehicleController& car = rig.car();
    VehicleLights::MainLightsRequest(car);
    VehicleLights::MainLightsRequest(car);  // high beam
    VehicleLights::HeadlightsRequest(car);
    rig.launch(50.0f);
    rig.drive(-1.0f, 0.0f, 0.3f);
    ASSERT_TRUE(car.isBraking);
    film(true);
    const Transform& t = car.transform();
    aim(t.transformPoint(Vec3(-2.5f, 4.5f, -9.0f)), t.transformPoint(Vec3(0.0f, 0.0f, 9.0f)));
    rig.setInputs(-1.0f, 0.0f);
    const Image lit = shoot("night-braking");
    // The left tail lamp's glass, where its light source sits, seen from behind and left.
    const Rgb brake = at(lit, drawn(made.brakeLight[1]->transform().position()));
    EXPECT_GT(brake.r, 150) << "brake glass " << brake;
    EXPECT_GT(brake.r, 3 * brake.g) << "brake glass " << brake;
    const float ground = -t.position().y;
    const Vec3 ahead = t.transformPoint(Vec3(0.0f, ground, 10.0f));
    const Vec3 aside = t.transformPoint(Vec3(-12.0f, ground, 12.0f));
    const Rgb roadLit = at(lit, ahead);
    const Rgb roadDark = at(lit, aside);
    EXPECT_GT(roadLit.luma(), roadDark.luma() + 25) << roadLit << " vs " << roadDark;

    // The same road with the lamps switched off.
    VehicleLights::MainLightsRequest(car);
    VehicleLights::HeadlightsRequest(car);
    const Image dark = shoot("night-lights-off");
    EXPECT_GT(roadLit.luma(), at(dark, ahead).luma() + 20) << "the lamps did the lighting";
}

TEST_F(PicturesTest, AHandbrakeTurnOnAsphaltLeavesDarkMarks) {
    CarRig& rig = build(test::prefabCarScene(made, [](const TestCourse& c, Vec3& p, float& h) {
        p = c.skidPadCenter + Vec3(-8.0f, 0.0f, -25.0f);
        h = 0.0f;
    }));
    ASSERT_TRUE(rig.built);
    RavoVehicleController& car = rig.car();
    // Into the bend first: the game's car holds all four wheels on its handbrake, so it is
    // the turn the car is already making that swings it round once they lock.
    rig.launch(60.0f);
    rig.drive(0.3f, 1.0f, 0.5f);
    car.handBrakeTrue = true;
    rig.drive(0.0f, 1.0f, 1.2f);
    car.handBrakeTrue = false;
    rig.drive(-1.0f, 0.0f, 0.3f);
    // The newest part of the trail: the slide itself.
    const std::vector<Vec3> marks = markPoints(2, 16);
    ASSERT_EQ(marks.size(), 16u);
    Vec3 centre(0.0f);
    for (const Vec3& p : marks) centre += p / static_cast<float>(marks.size());
    film(false);
    aim(centre + Vec3(-6.0f, 11.0f, -9.0f), centre);
    const Image img = shoot("handbrake-asphalt");
    const float road = at(img, centre + Vec3(-2.5f, 0.0f, -1.0f)).luma();
    const float laid = meanLuma(img, marks);
    EXPECT_LT(laid, road - 12) << "marks " << laid << " road " << road;
}

TEST_F(PicturesTest, AHandbrakeTurnOnGravelLeavesBrownFurrowsAndDust) {
    CarRig& rig = build(test::prefabCarScene(made, [](const TestCourse& c, Vec3& p, float& h) {
        p = c.gravelCenter + Vec3(-3.0f, 0.0f, -17.0f);
        h = 0.0f;
    }));
    ASSERT_TRUE(rig.built);
    RavoVehicleController& car = rig.car();
    rig.launch(40.0f);
    rig.drive(0.3f, 0.0f, 0.4f);
    car.handBrakeTrue = true;
    rig.drive(0.0f, 1.0f, 0.9f);
    int dust = 0;
    for (const SceneRef& r : car._groundParticles.at(0).wheelDustList)
        dust += r->getComponent<ParticleSystem>()->particleCount();
    EXPECT_GE(dust, 4) << "the wheels threw dust";
    const std::vector<Vec3> marks = markPoints(3, 20);
    Vec3 centre(0.0f);
    for (const Vec3& p : marks) centre += p / static_cast<float>(marks.size());
    film(false);
    const Transform& t = car.transform();
    aim(t.transformPoint(Vec3(-7.0f, 4.5f, -6.0f)), centre + Vec3(0.0f, 0.5f, 0.0f));
    const Image img = shoot("handbrake-gravel");
    const Rgb gravel = at(img, rig.scene.course.gravelCenter + Vec3(-6.0f, 0.0f, -12.0f));
    const float laid = meanLuma(img, marks);
    EXPECT_LT(laid, gravel.luma() - 10) << "furrows " << laid << " gravel " << gravel;
    EXPECT_GT(gravel.r, gravel.b + 20) << "the gravel looks like gravel " << gravel;
}

TEST_F(PicturesTest, AfterThreeHardCrashesTheNoseIsDentedAndSmokes) {
    CarRig& rig = build(test::prefabCarScene(
        made,
        [](const TestCourse& c, Vec3& p, float& h) {
            p = c.wallCenter + Vec3(0.0f, -2.0f, -20.0f);
            h = 0.0f;
        },
        // A fragile car: three crashes at town speed take it below a third of its life.
        [](RavoVehicleController& c) { c._damage.damageSupported = 55.0f; }));
    ASSERT_TRUE(rig.built);
    RavoVehicleController& car = rig.car();
    const TestCourse& course = rig.scene.course;
    const std::vector<Vec3> before = made.shell->getComponent<MeshFilter>()->mesh()->vertices();
    const float headings[3] = {0.0f, 20.0f, -20.0f};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Quat heading = AngleAxis(headings[i], kWorldUp);
        const Vec3 start = course.wallCenter +
                           Vec3(-2.0f + 2.0f * static_cast<float>(i), -1.6f, 0.0f) -
                           heading * Vec3(0.0f, 0.0f, 12.0f);
        rig.body().teleport(start, heading);
        rig.body().setAngularVelocity(Vec3(0.0f));
        const float life = car.vehicleLife;
        rig.launch(50.0f);
        ASSERT_TRUE(rig.driveUntil(0.0f, 0.0f, 4.0f, [&] { return car.vehicleLife < life; }));
        rig.drive(0.0f, 0.0f, 0.6f);
    }
    EXPECT_LT(car.vehicleLife / car._damage.damageSupported, 0.3f);
    // Back off the wall, so the nose shows, while the smoke builds up.
    rig.drive(-1.0f, 0.0f, 1.4f);
    EXPECT_GT(made.engineSmoke->particleCount(), 20);
    int dented = 0;
    const auto& after = made.shell->getComponent<MeshFilter>()->mesh()->vertices();
    for (std::size_t i = 0; i < before.size(); ++i)
        if (glm::distance(before[i], after[i]) > 0.02f) ++dented;
    EXPECT_GT(dented, 30);
    film(false);
    const Transform& t = car.transform();
    aim(t.transformPoint(Vec3(-4.0f, 2.2f, 3.2f)), t.transformPoint(Vec3(0.0f, 0.7f, 1.2f)));
    const Image img = shoot("three-crashes");
    // The red paint of the flank is still where it was.
    const Rgb flank = at(img, drawn(t.transformPoint(Vec3(-0.89f, 0.55f, -0.8f))));
    EXPECT_GT(flank.r, 2 * flank.g) << flank;
    // And the nose close up, from ahead and to the left, for a person to look at.
    aim(t.transformPoint(Vec3(-1.6f, 1.3f, 4.6f)), t.transformPoint(Vec3(0.0f, 0.55f, 1.9f)));
    shoot("three-crashes-nose");
}

TEST_F(PicturesTest, TheDashboardFromTheCab) {
    CarRig& rig = build(test::prefabCarScene(made, [](const TestCourse& c, Vec3& p, float& h) {
        p = c.highSpeedStart;
        h = 0.0f;
    }));
    ASSERT_TRUE(rig.built);
    RavoVehicleController& car = rig.car();
    rig.launch(70.0f);
    // A steady speed, so the smoothed needles have caught up with it.
    for (int i = 0; i < 150; ++i) rig.drive(car.KMh < 75.0f ? 0.6f : 0.1f, 0.0f, 0.02f);
    // Through the car's own cab camera: the driver's seat, looking ahead.
    while (car.indexCamera != 2) car.nextCamera();
    ASSERT_TRUE(car._cameras.cameras[2].internalCamera);
    camera_->gameObject().setActive(false);
    film(false);
    rig.frames(3);
    camera_ = VehicleCameraRig::currentCamera(car);
    ASSERT_NE(camera_, nullptr);
    ASSERT_EQ(camera_->gameObject().name(), "CabCamera");
    const Image img = shoot("dashboard");

    // Each needle is drawn where the car's speed and revs turn it: its tip orange, lit over
    // the dial, and the dial dark-ish where the needle rests at zero. The camera rides with
    // the car, so points on the car are where the car stands in its simulation.
    const float top = static_cast<float>(car._vehicleTorque.maxVelocityKMh);
    const float topRpm = static_cast<float>(car._vehicleSettings.maxVehicleRPM);
    EXPECT_NEAR(car.speedFactorSpeedometerModel2, car.KMh / top, 0.02f);
    ASSERT_GT(car.KMh, 60.0f);
    const Transform& dash = made.dashboard->transform();
    struct Needle {
        const char* what;
        GameObject* needle;
        Vec3 rest;
        float turned;  ///< degrees from rest, as the dial should read
        float length;  ///< m, where along the needle to look
    };
    const SpeedometerModel2& m2 = car._speedometer._speedometerModel2;
    const Needle needles[] = {
        {"speed", made.speedNeedle, car.speedPointerStartRotation,
         -car.KMh / top * 270.0f * m2.speedPointerRotationFactor, 0.032f},
        {"revs", made.rpmNeedle, car.rpmPointerStartRotation,
         -car._vehicleSettings.vehicleRPMValue / topRpm * 270.0f * m2.RPMPointerRotationFactor,
         0.032f},
    };
    for (const Needle& n : needles) {
        SCOPED_TRACE(n.what);
        const Vec3 pivot = n.needle->transform().localPosition();
        auto tipAt = [&](float turned) {
            const Quat r = QuatFromEuler(n.rest + Vec3(0.0f, 0.0f, turned));
            return dash.transformPoint(pivot + r * Vec3(0.0f, n.length, -0.003f));
        };
        const Rgb tip = at(img, tipAt(n.turned));
        EXPECT_GT(tip.r, 150) << "tip " << tip;
        EXPECT_GT(tip.r, tip.b + 80) << "tip " << tip;
        // A quarter of the sweep away from the reading there is dial, not needle.
        const Rgb off = at(img, tipAt(n.turned + (n.turned < -135.0f ? 70.0f : -70.0f)));
        EXPECT_LT(off.r - off.b, tip.r - tip.b - 60) << "dial " << off << " vs tip " << tip;
    }
}

}  // namespace
}  // namespace sky
