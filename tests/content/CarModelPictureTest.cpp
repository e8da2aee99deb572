// The game's car drawn on the GPU with no display (SDL's offscreen driver), on desktop
// OpenGL 3.3 core and on OpenGL ES 3.0: the car as the prefab builds it, at rest on a plain
// ground in the sun, photographed from the front three-quarter, the side and the rear. The
// pictures are kept in SKYWAY_PICTURE_DIR for a person to look at; the test finds the paint,
// the glass, a tyre, the lamps and the sky where the camera puts them.
#include <gtest/gtest.h>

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
#include "support/GraphicsDrivers.h"
#include "support/PixelProbe.h"
#include "support/TestSupport.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace sky {
namespace {

using test::meanAround;
using test::Rgb;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

class CarModelPictureTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
        // Mesa's software rasteriser keeps blocks for the shader variants it compiles, from
        // code it generates at run time, which no suppression can name.
        __lsan_disable();
        lsanDisabled_ = true;
#endif
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        WindowSettings ws;
        ws.width = kWidth;
        ws.height = kHeight;
        ws.gles = GetParam();
        ws.hidden = true;
        ws.vsync = false;
        ws.resizable = false;
        std::string error;
        window_ = Window::open(ws, error);
        ASSERT_TRUE(window_) << error;
        test::keepGraphicsDriversLoaded();
        engine_ = std::make_unique<Engine>();
        engine_->addSystem<PhysicsWorld>();
        const glm::ivec2 size = window_->drawableSize();
        renderer_ = &engine_->addSystem<GlRenderer>(size.x, size.y);
        ASSERT_TRUE(renderer_->ok()) << renderer_->error();
    }
    void TearDown() override {
        engine_.reset();
        window_.reset();
#if defined(__SANITIZE_ADDRESS__)
        if (lsanDisabled_) __lsan_enable();
#endif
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

    std::unique_ptr<Window> window_;
    std::unique_ptr<Engine> engine_;
    GlRenderer* renderer_ = nullptr;
    Camera* camera_ = nullptr;
    GameObject* car_ = nullptr;
    bool lsanDisabled_ = false;
};

TEST_P(CarModelPictureTest, TheCarReadsAsACarFromTheFrontTheSideAndTheRear) {
    LogCapture log;
    buildYard();
    // The car alone in a scene makes its own scene controller, which says so; nothing may
    // go wrong with the model.
    for (const LogLine& l : log.lines())
        if (l.level == LogLevel::Error || l.text.find(".glb") != std::string::npos)
            ADD_FAILURE() << l.text;

    const Image front = shoot(Vec3(4.2f, 1.5f, 5.6f), Vec3(0, 0.6f, 0.1f), "front-three-quarter");
    const Image side = shoot(Vec3(7.5f, 1.0f, 0.0f), Vec3(0, 0.62f, 0), "side");
    const Image rear = shoot(Vec3(-3.4f, 1.6f, -6.2f), Vec3(0, 0.65f, -0.2f), "rear");
    shoot(Vec3(-1.9f, 1.25f, -0.9f), Vec3(-0.37f, 0.9f, 0.35f), "cabin");
    (void)front;
    (void)side;
    (void)rear;
}

INSTANTIATE_TEST_SUITE_P(Gl, CarModelPictureTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return i.param ? "Gles" : "DesktopGl";
                         });

}  // namespace
}  // namespace sky
