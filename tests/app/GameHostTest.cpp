// One run of the game in-process: window (offscreen), renderer, UI and input wired by the
// host, a scene loaded and a screenshot taken after frame N, on desktop GL and on GLES.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/GameHost.h"
#include "platform/app/AppLifecycle.h"
#include "platform/app/PlatformAppServices.h"
#include "platform/app/Window.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Image.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiSystem.h"
#include "scene/RavoSceneController.h"
#include "support/OffscreenGl.h"
#include "support/PixelProbe.h"
#include "support/TestSupport.h"
#include "vehicle/RavoVehicleController.h"
#include "vehicle/TelemetryRecorder.h"
#include "vehicle/presentation/VehicleCameraRig.h"

namespace sky {
namespace {

const Color kBackdrop{0.9f, 0.45f, 0.1f, 1.0f};

/// A scene of one camera clearing to a known colour, and a counter of its frames.
struct FrameTally : Component {
    int frames = 0;
    void onUpdate() override { ++frames; }
};

void addBackdropScene(Engine& engine) {
    engine.scenes().add("Backdrop", 90, [](Engine& e) {
        auto& cam = e.createObject("Camera").addComponent<Camera>();
        cam.clearFlags = CameraClearFlags::SolidColor;
        cam.backgroundColor = kBackdrop;
        e.createObject("Tally").addComponent<FrameTally>();
        // Something for the physics world to move.
        GameObject& ball = e.createObject("Ball");
        ball.transform().setPosition(Vec3(0.0f, 10.0f, 0.0f));
        ball.addComponent<SphereCollider>();
        ball.addComponent<Rigidbody>();
        return true;
    });
}

class GameHostScreenshot : public ::testing::TestWithParam<bool> {};

TEST_P(GameHostScreenshot, TakesFrameNOfTheSceneAndStops) {
    test::useOffscreenVideo();
    const std::string dir = test::tempDir(GetParam() ? "host-gles" : "host-gl");
    Options o;
    o.display.width = 160;
    o.display.height = 96;
    o.display.gles = GetParam();
    o.frames = 4;
    o.screenshot = dir + "/shot.png";
    o.scene = "Backdrop";
    o.prefs = dir + "/prefs.json";

    GameHost host;
    std::string error;
    ASSERT_TRUE(host.start(o, error)) << error;
    test::keepGraphicsDriversLoaded();
    ASSERT_NE(host.window(), nullptr);
    EXPECT_EQ(host.window()->isGles(), GetParam());
    EXPECT_EQ(host.renderer().backendName(), GetParam() ? "OpenGL ES 3.0" : "OpenGL 3.3 core");
    addBackdropScene(host.engine());
    EXPECT_EQ(host.run(), 0);
    EXPECT_EQ(host.engine().findObjectOfType<FrameTally>()->frames, 4);
    // Frame 4 is the same moment of the game however fast the machine draws.
    EXPECT_NEAR(host.engine().time().time, 4.0 / 60.0, 1e-6);

    Image shot;
    ASSERT_TRUE(ReadPng(*o.screenshot, shot, &error)) << error;
    EXPECT_EQ(shot.width, 160);
    EXPECT_EQ(shot.height, 96);
    // The camera's colour fills the picture, corner to corner (the renderer may pass it
    // through its output curve, so compare the shape, not the exact bytes).
    for (auto [x, y] : {std::pair{0, 0}, {159, 95}, {80, 48}}) {
        const glm::u8vec4 px = shot.pixel(x, y);
        EXPECT_GT(px.r, 180) << x << "," << y;
        EXPECT_GT(px.r, px.g);
        EXPECT_GT(px.g, px.b);
        EXPECT_EQ(px.a, 255);
    }
}

INSTANTIATE_TEST_SUITE_P(Apis, GameHostScreenshot, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Gles30" : "Gl33Core"; });

TEST(GameHost, HeadlessRunsUseTheNullRendererAndRepeat) {
    const std::string dir = test::tempDir("host-headless");
    auto run = [&] {
        Options o;
        o.headless = true;
        o.frames = 30;
        o.scene = "Backdrop";
        o.prefs = dir + "/prefs.json";
        GameHost host;
        std::string error;
        EXPECT_TRUE(host.start(o, error)) << error;
        EXPECT_EQ(host.window(), nullptr);
        EXPECT_EQ(host.renderer().backendName(), "null");
        EXPECT_FALSE(host.app().input->pollsSdl());
        EXPECT_TRUE(host.audio().device().isSilent());
        addBackdropScene(host.engine());
        EXPECT_EQ(host.run(), 0);
        EXPECT_EQ(host.renderer().framesRendered(), 30);
        EXPECT_NEAR(host.engine().time().time, 0.5, 1e-4);
        return host.engine().find("Ball")->transform().position();
    };
    const Vec3 a = run();
    EXPECT_LT(a.y, 10.0f - 0.5f * 9.81f * 0.45f * 0.45f);  // it fell for half a second
    EXPECT_EQ(a, run());
}

TEST(GameHost, PhoneTrialsOnADesktop) {
    const std::string dir = test::tempDir("host-phone");
    Options o;
    o.headless = true;
    o.prefs = dir + "/prefs.json";
    o.tiltKeys = std::pair{KeyCode::Z, KeyCode::X};
    o.platform = RuntimePlatform::Android;
    GameHost host;
    std::string error;
    ASSERT_TRUE(host.start(o, error)) << error;
    EXPECT_EQ(host.app().services->platform(), RuntimePlatform::Android);
    Input& input = *host.app().input;
    input.injectKey(KeyCode::X, true);
    input.step(0.25f);
    EXPECT_NEAR(input.tiltAngle(), 30.0f, 1e-4f);
    EXPECT_GT(input.acceleration().x, 0.49f);
}

TEST(GameHost, FailuresAreReportedNotHidden) {
    const std::string dir = test::tempDir("host-fail");
    Options o;
    o.headless = true;
    o.prefs = dir + "/prefs.json";
    o.scene = "NoSuchScene";
    {
        GameHost host;
        std::string error;
        ASSERT_TRUE(host.start(o, error)) << error;
        EXPECT_EQ(host.run(), 2);
    }

    // A screenshot that cannot be written fails the run.
    test::useOffscreenVideo();
    o.headless = false;
    o.scene = "Backdrop";
    o.display.width = 64;
    o.display.height = 64;
    o.frames = 2;
    o.screenshot = dir + "/no/such/folder/shot.png";
    o.noSound = true;
    {
        GameHost host;
        std::string error;
        ASSERT_TRUE(host.start(o, error)) << error;
        test::keepGraphicsDriversLoaded();
        EXPECT_TRUE(host.audio().device().isSilent());
        addBackdropScene(host.engine());
        LogCapture log;
        EXPECT_EQ(host.run(), 1);
        EXPECT_TRUE(log.contains(LogLevel::Error, "could not save the screenshot"));
    }

    // The game quitting before frame N leaves no picture: that is a failure, too.
    o.screenshot = dir + "/shot.png";
    o.frames = 50;
    o.scene = "QuitAtOnce";
    {
        GameHost host;
        std::string error;
        ASSERT_TRUE(host.start(o, error)) << error;
        host.engine().scenes().add("QuitAtOnce", 91, [](Engine& e) {
            struct Quit : Component {
                void onUpdate() override { engine().requestQuit(); }
            };
            e.createObject("q").addComponent<Quit>();
            return true;
        });
        LogCapture log;
        EXPECT_EQ(host.run(), 1);
        EXPECT_TRUE(log.contains(LogLevel::Error, "no screenshot: the game ended after 1 of 50"));
        EXPECT_FALSE(std::filesystem::exists(*o.screenshot));
    }
}

TEST(GameHost, WindowResizeReachesRendererAndUi) {
    test::useOffscreenVideo();
    const std::string dir = test::tempDir("host-resize");
    Options o;
    o.display.width = 200;
    o.display.height = 100;
    o.prefs = dir + "/prefs.json";
    GameHost host;
    std::string error;
    ASSERT_TRUE(host.start(o, error)) << error;
    test::keepGraphicsDriversLoaded();
    EXPECT_EQ(host.renderer().width(), 200);
    host.window()->setSize(300, 120);
    EXPECT_EQ(host.renderer().width(), 300);
    EXPECT_EQ(host.renderer().height(), 120);
    EXPECT_EQ(host.ui().screenSize(), Vec2(300.0f, 120.0f));
}

struct TapCounter : Component, PointerClickHandler {
    int taps = 0;
    void onPointerClick(PointerEventData&) override { ++taps; }
};

// A finger on the real window goes SDL -> input -> bridge -> UI, landing where it is seen.
TEST(GameHost, FingersOnTheWindowPressTheUi) {
    test::useOffscreenVideo();
    const std::string dir = test::tempDir("host-touch");
    Options o;
    o.display.width = 320;
    o.display.height = 200;
    o.noSound = true;
    o.prefs = dir + "/prefs.json";
    GameHost host;
    std::string error;
    ASSERT_TRUE(host.start(o, error)) << error;
    test::keepGraphicsDriversLoaded();
    Engine& engine = host.engine();
    auto& canvas = engine.createObject("Canvas").addComponent<Canvas>();
    canvas.referenceResolution = Vec2(320.0f, 200.0f);
    GameObject& button = engine.createObject("button", &canvas.transform());
    // 40 x 40 around (40, 40) from the bottom-left corner.
    button.addComponent<RectTransform>().setLayout(Vec2(0.0f), Vec2(0.0f), Vec2(0.5f),
                                                   Vec2(40.0f, 40.0f), Vec2(40.0f, 40.0f));
    button.addComponent<UiImage>();
    auto& taps = button.addComponent<TapCounter>();
    engine.runFrame(1.0f / 60.0f);

    auto finger = [&](Uint32 type, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = 9;
        e.tfinger.windowID = host.window()->id();
        e.tfinger.x = x / 320.0f;
        e.tfinger.y = y / 200.0f;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    };
    // Window (40, 160) from the top-left is UI (40, 40).
    finger(SDL_FINGERDOWN, 40.0f, 160.0f);
    engine.runFrame(1.0f / 60.0f);
    finger(SDL_FINGERUP, 40.0f, 160.0f);
    engine.runFrame(1.0f / 60.0f);
    EXPECT_EQ(taps.taps, 1);
    // Mirrored to the top of the window: nothing there.
    finger(SDL_FINGERDOWN, 40.0f, 40.0f);
    engine.runFrame(1.0f / 60.0f);
    finger(SDL_FINGERUP, 40.0f, 40.0f);
    engine.runFrame(1.0f / 60.0f);
    EXPECT_EQ(taps.taps, 1);
}

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

int lineCount(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// The drive, the car file, the telemetry and the autopilot act on the player's car of every
// scene that has one.
class CarOptionsApply : public ::testing::TestWithParam<const char*> {};

TEST_P(CarOptionsApply, ToThePlayersCar) {
    const std::string dir = test::tempDir(std::string("host-car-options-") + GetParam());
    const std::string car = dir + "/car.json";
    std::ofstream(car) << R"({"_fuel": {"infinityFuel": false, "startingFuel": 20}})";
    {
        Options o;
        o.headless = true;
        o.scene = GetParam();
        o.seconds = 3.0;
        o.prefs = dir + "/prefs.json";
        o.car = car;
        o.drive = test::sourcePath("assets/drives/launch-and-brake.txt");
        o.telemetry = dir + "/run.csv";
        GameHost host;
        std::string error;
        ASSERT_TRUE(host.start(o, error)) << error;
        ASSERT_EQ(host.run(), 0);
        const auto* c = host.engine().findObjectOfType<RavoVehicleController>();
        ASSERT_TRUE(c);
        EXPECT_EQ(c->_vehicleState, RavoVehicleController::ControlState::isPlayer);
        EXPECT_LE(c->currentFuelLiters, 20.0f) << "the car file did not reach the car";
        EXPECT_GT(c->KMh, 30.0f) << "the drive did not reach the car";
        EXPECT_GE(c->verticalInput, 0.99f);
        // A header and one row per physics step of three seconds.
        EXPECT_EQ(lineCount(readWhole(*o.telemetry)), 151) << "no telemetry of the car";
    }
    {
        Options o;
        o.headless = true;
        o.scene = GetParam();
        o.seconds = 6.0;
        o.prefs = dir + "/prefs.json";
        o.autopilot = true;
        o.telemetry = dir + "/autopilot.csv";
        GameHost host;
        std::string error;
        ASSERT_TRUE(host.start(o, error)) << error;
        ASSERT_EQ(host.run(), 0);
        const auto* c = host.engine().findObjectOfType<RavoVehicleController>();
        ASSERT_TRUE(c);
        EXPECT_EQ(c->_vehicleState, RavoVehicleController::ControlState::isAI);
        // From where the car stood at the first step (x, y, z follow the time) to the last.
        std::istringstream rows(readWhole(*o.telemetry));
        std::vector<Vec3> at;
        std::string line;
        std::getline(rows, line);  // the header
        while (std::getline(rows, line)) {
            Vec3 p(0.0f);
            ASSERT_EQ(std::sscanf(line.c_str(), "%*[^,],%f,%f,%f", &p.x, &p.y, &p.z), 3) << line;
            at.push_back(p);
        }
        ASSERT_EQ(at.size(), 300u) << "no telemetry of the AI's car";
        EXPECT_GT(glm::length(at.back() - at.front()), 20.0f)
            << "the autopilot did not drive the car";
    }
}

// Where a player's car is, the options reach it: the proving grounds, a level built from its
// file and a level still on its stand-in road.
INSTANTIATE_TEST_SUITE_P(Scenes, CarOptionsApply,
                         ::testing::Values("sandbox", "TestCourse", "Level1", "Level13"),
                         [](const auto& info) { return std::string(info.param); });

// A drive file is the player's hands whatever control scheme the platform picks: acting as
// a phone, or with the touch controls up on a desktop, it drives the car as at the keyboard.
TEST(GameHost, ADriveFileDrivesInATouchSchemeToo) {
    const std::string dir = test::tempDir("host-drive-touch");
    for (const bool phone : {false, true}) {
        SCOPED_TRACE(phone ? "--platform Android" : "--touch");
        Options o;
        o.headless = true;
        o.scene = "TestCourse";
        o.seconds = 3.0;
        o.prefs = dir + "/prefs.json";
        o.drive = test::sourcePath("assets/drives/launch-and-brake.txt");
        if (phone)
            o.platform = RuntimePlatform::Android;
        else
            o.touch = true;
        GameHost host;
        std::string error;
        ASSERT_TRUE(host.start(o, error)) << error;
        ASSERT_EQ(host.run(), 0);
        const auto* scene = host.engine().findObjectOfType<RavoSceneController>();
        ASSERT_TRUE(scene);
        EXPECT_EQ(scene->selectControls, RavoSceneController::ControlType::mobileButton);
        const auto* c = host.engine().findObjectOfType<RavoVehicleController>();
        ASSERT_TRUE(c);
        EXPECT_GE(c->verticalInput, 0.99f);
        EXPECT_GT(c->KMh, 30.0f) << "the drive did not reach the car";
    }
}

// The test course is drawn through the car's own chase camera, which carries the ears, and
// its engine is heard, as in the sandbox.
TEST(GameHost, TestCourseIsSeenAndHeard) {
    test::useOffscreenVideo();
    const std::string dir = test::tempDir("host-test-course");
    Options o;
    o.scene = "TestCourse";
    o.display.width = 160;
    o.display.height = 96;
    o.frames = 5;
    o.screenshot = dir + "/shot.png";
    o.noSound = true;
    o.prefs = dir + "/prefs.json";
    GameHost host;
    std::string error;
    ASSERT_TRUE(host.start(o, error)) << error;
    test::keepGraphicsDriversLoaded();
    ASSERT_EQ(host.run(), 0);
    Engine& engine = host.engine();

    auto* car = engine.findObjectOfType<RavoVehicleController>();
    ASSERT_TRUE(car);
    Camera* camera = Camera::current(engine);
    ASSERT_TRUE(camera) << "the test course has no camera";
    EXPECT_EQ(camera, VehicleCameraRig::currentCamera(*car));
    EXPECT_EQ(camera->gameObject().name(), "ChaseCamera");
    EXPECT_TRUE(camera->gameObject().getComponent<AudioListener>());
    const Vec3 onScreen = camera->worldToScreenPoint(car->transform().position(), Vec2(160, 96));
    EXPECT_GT(onScreen.z, 0.0f);
    EXPECT_NEAR(onScreen.x, 80.0f, 40.0f);

    AudioSource* engineSound = RavoVehicleController::soundSource(car->engineSoundAUD);
    ASSERT_TRUE(engineSound) << "the test course's car makes no engine sound";
    EXPECT_TRUE(engineSound->isPlaying());

    // Sky above, the course below: not the black of a scene without a camera.
    Image shot;
    ASSERT_TRUE(ReadPng(*o.screenshot, shot, &error)) << error;
    const test::Rgb sky = test::meanAround(shot, Vec2(80.0f, 90.0f));
    const test::Rgb ground = test::meanAround(shot, Vec2(20.0f, 5.0f));
    EXPECT_GT(sky.luma(), 60.0f) << sky;
    EXPECT_GT(ground.luma(), 20.0f) << ground;
    EXPECT_GT(std::fabs(sky.luma() - ground.luma()), 10.0f) << sky << " " << ground;
}

// With the autopilot nobody plays, and the car's cameras are its player's: the run (and the
// screenshots taken of it) is still seen, through the chase camera of the car the AI drives.
TEST(GameHost, AnAutopilotRunOfTheTestCourseIsSeenThroughTheCarsChaseCamera) {
    test::useOffscreenVideo();
    const std::string dir = test::tempDir("host-autopilot-view");
    Options o;
    o.scene = "TestCourse";
    o.autopilot = true;
    o.display.width = 160;
    o.display.height = 96;
    o.frames = 120;
    o.screenshot = dir + "/shot.png";
    o.noSound = true;
    o.prefs = dir + "/prefs.json";
    GameHost host;
    std::string error;
    ASSERT_TRUE(host.start(o, error)) << error;
    test::keepGraphicsDriversLoaded();
    ASSERT_EQ(host.run(), 0);
    Engine& engine = host.engine();
    auto* car = engine.findObjectOfType<RavoVehicleController>();
    ASSERT_TRUE(car);
    EXPECT_EQ(car->_vehicleState, RavoVehicleController::ControlState::isAI);
    Camera* camera = Camera::current(engine);
    ASSERT_TRUE(camera) << "the autopilot's run has no camera";
    EXPECT_EQ(camera, VehicleCameraRig::currentCamera(*car));
    const Vec3 onScreen = camera->worldToScreenPoint(car->transform().position(), Vec2(160, 96));
    EXPECT_GT(onScreen.z, 0.0f);
    EXPECT_NEAR(onScreen.x, 80.0f, 40.0f);
    Image shot;
    ASSERT_TRUE(ReadPng(*o.screenshot, shot, &error)) << error;
    const test::Rgb sky = test::meanAround(shot, Vec2(80.0f, 90.0f));
    const test::Rgb ground = test::meanAround(shot, Vec2(20.0f, 5.0f));
    EXPECT_GT(sky.luma(), 60.0f) << sky;
    EXPECT_GT(ground.luma(), 20.0f) << ground;
}

// Telemetry that cannot be written in full fails the run, and the reason names the file.
TEST(GameHost, TelemetryThatCannotBeWrittenFailsTheRun) {
    const std::string dir = test::tempDir("host-telemetry-full");
    const std::string link = dir + "/run.csv";
    std::filesystem::create_symlink("/dev/full", link);
    Options o;
    o.headless = true;
    o.scene = "TestCourse";
    o.seconds = 2.0;
    o.prefs = dir + "/prefs.json";
    o.drive = test::sourcePath("assets/drives/launch-and-brake.txt");
    o.telemetry = link;
    GameHost host;
    std::string error;
    ASSERT_TRUE(host.start(o, error)) << error;
    LogCapture log;
    EXPECT_EQ(host.run(), 1);
    EXPECT_TRUE(log.contains(LogLevel::Error, link)) << "no error names " << link;
    EXPECT_TRUE(std::filesystem::is_symlink(link));
}

}  // namespace
}  // namespace sky
