// The game's car drawn on the GPU with no display (SDL's offscreen driver), on desktop
// OpenGL 3.3 core and on OpenGL ES 3.0: the car as the prefab builds it, at rest on a plain
// ground in the sun, photographed from the front three-quarter, the side and the rear. The
// pictures are kept in SKYWAY_PICTURE_DIR for a person to look at; the test finds the paint,
// the glass, a tyre, the lamps (lit and dark) and the sky where the camera puts them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "content/CarModelNames.h"
#include "content/CarPrefab.h"
#include "platform/app/Window.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/Light.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "support/GlEngine.h"
#include "support/OffscreenGl.h"
#include "support/PixelProbe.h"
#include "support/TestSupport.h"
#include "vehicle/RavoVehicleController.h"

namespace sky {
namespace {

using test::meanAround;
using test::Rgb;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

class CarModelPictureTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        ASSERT_EQ(test::openGlEngine(kWidth, kHeight, GetParam(), window_, engine_, renderer_,
                                     [](Engine& e) { e.addSystem<PhysicsWorld>(); }),
                  "");
    }
    void TearDown() override {
        engine_.reset();
        window_.reset();
    }

    /// A plain grey yard in the afternoon sun with the car resting in the middle of it.
    void buildYard() {
        Engine& e = *engine_;
        if (!ComponentRegistry::global().find("RavoSceneController"))
            registerVehicleComponents(ComponentRegistry::global());
        {
            Engine::BuildScope scope(e);
            GameObject& ground = e.createObject("Ground");
            ground.transform().setPosition(Vec3(0, -0.5f, 0));
            ground.addComponent<BoxCollider>().setSize(Vec3(80, 1, 80));
            GameObject& surface = e.createObject("GroundSurface");
            surface.addComponent<MeshFilter>(CreatePlaneMesh(Vec2(80.0f)));
            auto m = std::make_shared<Material>();
            m->setColor(Color(0.42f, 0.42f, 0.43f, 1));
            m->setFloat("_Glossiness", 0.15f);
            surface.addComponent<MeshRenderer>().setSharedMaterial(m);
            GameObject& sun = e.createObject("Sun");
            sun.transform().setRotation(LookRotation(glm::normalize(Vec3(-0.45f, -0.75f, -0.5f))));
            auto& light = sun.addComponent<Light>();
            light.type = LightType::Directional;
            light.intensity = 1.15f;
            light.color = Color(1.0f, 0.97f, 0.92f, 1);
            light.shadows = LightShadows::Soft;
            GameObject& cam = e.createObject("Camera");
            camera_ = &cam.addComponent<Camera>();
            camera_->fieldOfView = 35;
            camera_->nearClipPlane = 0.1f;
            camera_->clearFlags = CameraClearFlags::Skybox;
        }
        CarSpawn spawn;
        spawn.position = Vec3(0, 0.05f, 0);
        car_ = spawnCar(e, spawn);
        ASSERT_TRUE(car_);
        test::runFrames(e, 90);  // settle on the springs
    }

    Image shoot(const Vec3& from, const Vec3& at, const std::string& name) {
        camera_->transform().setPositionAndRotation(
            car_->transform().transformPoint(from),
            LookRotation(car_->transform().transformPoint(at) -
                         car_->transform().transformPoint(from)));
        test::runFrames(*engine_, 2);
        Image img = renderer_->readPixels();
        const char* keep = std::getenv("SKYWAY_PICTURE_DIR");
        const std::string path =
            (keep && *keep ? std::string(keep) : test::tempDir("car-picture")) + "/car-" + name +
            (GetParam() ? "-gles" : "-gl") + ".png";
        std::string error;
        EXPECT_TRUE(WritePng(path, img, &error)) << error;
        std::cout << "picture: " << path << "\n";
        return img;
    }

    /// Mean colour where a point of the car (in the car's frame) is drawn.
    Rgb at(const Image& img, const Vec3& local) const {
        const Vec3 p = camera_->worldToScreenPoint(car_->transform().transformPoint(local),
                                                   Vec2(renderer_->width(), renderer_->height()));
        EXPECT_GT(p.z, 0) << "behind the camera";
        return meanAround(img, Vec2(p));
    }

    // Mesa's software rasteriser keeps blocks for the shader variants it compiles, from
    // code it generates at run time, which no suppression can name.
    test::LeakCheckPause leakCheckPause_;  // outlives the window
    std::unique_ptr<Window> window_;
    std::unique_ptr<Engine> engine_;
    GlRenderer* renderer_ = nullptr;
    Camera* camera_ = nullptr;
    GameObject* car_ = nullptr;
};

TEST_P(CarModelPictureTest, TheCarReadsAsACarFromTheFrontTheSideAndTheRear) {
    LogCapture log;
    buildYard();
    // The car alone in a scene makes its own scene controller, which says so; nothing may
    // go wrong with the model.
    for (const LogLine& l : log.lines())
        if (l.level == LogLevel::Error || l.text.find(".glb") != std::string::npos)
            ADD_FAILURE() << l.text;

    // Each picture is looked at while the camera is still where it took it.
    // Side on: paint on the door, the side window dark over it, a tyre darker still round
    // its bright rim, the sky above the roof.
    const Image side = shoot(Vec3(7.5f, 1.0f, 0.0f), Vec3(0, 0.62f, 0), "side");
    const Rgb paint = at(side, Vec3(0.93f, 0.62f, 0.1f));
    EXPECT_GT(paint.r, 120) << "paint " << paint;
    EXPECT_GT(paint.r, 2.5f * paint.g) << "paint " << paint;
    const Rgb window = at(side, Vec3(0.8f, 1.12f, -0.1f));
    // Glass mirrors the sky: darker than the paint, and grey-blue where the paint is red.
    auto value = [](const Rgb& c) { return std::max({c.r, c.g, c.b}); };
    EXPECT_LT(value(window), 0.8f * value(paint)) << "window " << window << " paint " << paint;
    EXPECT_GT(window.b, window.r + 25) << "window " << window;
    const Rgb tyre = at(side, Vec3(0.91f, 0.035f, -1.3f));
    EXPECT_LT(tyre.luma(), 60) << "tyre " << tyre;
    EXPECT_LT(tyre.luma(), 0.7f * paint.luma()) << "tyre " << tyre << " paint " << paint;
    const Rgb hub = at(side, Vec3(0.9f, 0.325f, -1.3f));
    EXPECT_GT(hub.luma(), tyre.luma() + 60) << "hub " << hub << " tyre " << tyre;
    const Rgb sky = at(side, Vec3(0.0f, 3.0f, 0.0f));
    EXPECT_GT(sky.b, sky.r + 30) << "sky " << sky;

    // From the front: the headlamps' silver and the white number plate on the paint.
    const Image front = shoot(Vec3(4.2f, 1.5f, 5.6f), Vec3(0, 0.6f, 0.1f), "front-three-quarter");
    const Rgb headlamp = at(front, Vec3(0.6f, 0.62f, 2.1f));
    const Rgb plate = at(front, Vec3(0.1f, 0.47f, 2.11f));
    const Rgb bonnet = at(front, Vec3(0.3f, 0.83f, 1.5f));
    EXPECT_GT(headlamp.luma(), 80) << "headlamp " << headlamp;
    EXPECT_NEAR(headlamp.r, headlamp.b, 40) << "silver, not paint: " << headlamp;
    EXPECT_LT(headlamp.r, 0.7f * bonnet.r) << "headlamp " << headlamp << " bonnet " << bonnet;
    EXPECT_GT(plate.luma(), 170) << "plate " << plate;
    EXPECT_GT(bonnet.r, 2.5f * bonnet.g) << "bonnet " << bonnet;

    // From behind: red tail lamps beside the plate, the same paint. The player's car stands
    // held by its automatic gearbox in first, and that hold lights the brake lamps.
    ASSERT_TRUE(car_->getComponent<RavoVehicleController>());
    RavoVehicleController& vehicle = *car_->getComponent<RavoVehicleController>();
    EXPECT_TRUE(vehicle.brakingAuto);
    const Vec3 tailLamp(0.62f, 0.85f, -2.1f);
    const Vec3 tailGate(0.0f, 0.5f, -2.1f);
    const Image rear = shoot(Vec3(-3.4f, 1.6f, -6.2f), Vec3(0, 0.65f, -0.2f), "rear");
    // The sun is in front of the car: its back is in the shade.
    const Rgb lit = at(rear, tailLamp);
    const Rgb rearPlate = at(rear, Vec3(0.1f, 0.645f, -2.11f));
    const Rgb gate = at(rear, tailGate);
    EXPECT_GT(lit.r, 1.6f * lit.g) << "tail lamp " << lit;
    EXPECT_GT(lit.luma(), gate.luma() + 20)
        << "lit, the lamp is brighter than the paint: " << lit << " " << gate;
    EXPECT_GT(gate.r, 2.5f * gate.g) << "tail gate " << gate;
    EXPECT_GT(rearPlate.luma(), gate.luma() + 30) << "rear plate " << rearPlate << " gate " << gate;
    EXPECT_NEAR(rearPlate.r, rearPlate.b, 30) << "rear plate " << rearPlate;
    // Parked, nobody brakes: the glass is dark red, darker than the paint beside it.
    vehicle.ExitTheVehicle();
    const Image parked = shoot(Vec3(-3.4f, 1.6f, -6.2f), Vec3(0, 0.65f, -0.2f), "rear-parked");
    const Rgb tail = at(parked, tailLamp);
    const Rgb parkedGate = at(parked, tailGate);
    EXPECT_GT(tail.r, 1.6f * tail.g) << "tail lamp " << tail;
    EXPECT_LT(tail.luma(), parkedGate.luma())
        << "unlit, the lamp is darker than the paint: " << tail << " " << parkedGate;

    // And the cab through the driver's window, for a person to look at.
    shoot(Vec3(-1.9f, 1.25f, -0.9f), Vec3(-0.37f, 0.9f, 0.35f), "cab");
}

INSTANTIATE_TEST_SUITE_P(Gl, CarModelPictureTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return i.param ? "Gles" : "DesktopGl";
                         });

}  // namespace
}  // namespace sky
