// Every level file present in the game's assets, played headless from start to finish by the
// autopilot on the course's own route, the way `skyway --level N --autopilot` plays it: the
// finish is reached, and a second run gives the same finish time to the physics step. The
// table is the folder itself, so each course a designer adds is driven as soon as it is
// there.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iostream>

#include "FlowRig.h"
#include "app/GameSetup.h"
#include "content/course/CourseBuilder.h"
#include "game/DeathOfMap.h"
#include "game/LevelAutopilot.h"
#include "game/LevelCourse.h"
#include "game/Levels.h"
#include "game/OutOfMap.h"
#include "game/PlayRecord.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Log.h"
#include "platform/core/SceneFile.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "support/TestSupport.h"
#include "vehicle/RavoVehicleController.h"

namespace sky {
namespace {

struct AutopilotRun {
    bool finished = false;
    double time = 0;      ///< s of game time from the start to the finish
    long long steps = 0;  ///< physics steps taken until then
    std::string restart;  ///< what ended an attempt without a finish
    int segment = 0;      ///< how far along the route the car got
    std::size_t routePoints = 0;
};

/// One autopilot run of level `n`, at most `limit` seconds of game time.
AutopilotRun drive(int n, double limit = 240.0) {
    test::FlowRig rig("level-file-" + std::to_string(n), kLevelsWithFiles, [](int level) {
        LevelCourseOptions o;
        o.courseFile = levelFileOf(level);
        o.autopilot = true;
        return o;
    });
    AutopilotRun run;
    if (!rig.load(Levels::sceneName(n))) return run;
    auto* pilot = rig.level.car ? rig.level.car->getComponent<LevelAutopilot>() : nullptr;
    if (pilot) run.routePoints = pilot->route.size();
    // Frames of one physics step each, so the finish is known to the step.
    const float step = rig.engine.time().fixedDeltaTime;
    const long long most = static_cast<long long>(limit / step);
    for (long long i = 0; i < most; ++i) {
        rig.frames(1, step);
        const auto& attempts = rig.record->attempts();
        if (pilot) run.segment = std::max(run.segment, pilot->segment());
        if (attempts.empty()) continue;
        const PlayRecord::Attempt& a = attempts.front();
        if (a.finished) {
            run.finished = true;
            run.time = a.time;
            run.steps = i + 1;
            return run;
        }
        if (!a.open || attempts.size() > 1) {
            run.restart = a.restartReason.empty() ? "an attempt ended" : a.restartReason;
            return run;
        }
    }
    run.restart = "still driving after " + std::to_string(limit) + " s";
    return run;
}

class LevelFiles : public ::testing::TestWithParam<int> {};

TEST_P(LevelFiles, TheAutopilotReachesTheFinishTheSameWayTwice) {
    const int n = GetParam();
    const AutopilotRun first = drive(n);
    ASSERT_TRUE(first.finished) << levelFileOf(n) << ": no finish (" << first.restart
                                << ") at route point " << first.segment << " of "
                                << first.routePoints;
    std::cout << levelFileOf(n) << ": finished in " << first.time << " s (" << first.steps
              << " steps)\n";
    const AutopilotRun second = drive(n);
    ASSERT_TRUE(second.finished) << "the second run: " << second.restart;
    EXPECT_EQ(second.steps, first.steps);
    EXPECT_EQ(second.time, first.time);
}

INSTANTIATE_TEST_SUITE_P(Present, LevelFiles, ::testing::ValuesIn(levelFilesPresent()),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return "Level" + std::to_string(i.param);
                         });

TEST(LevelFiles, TheGameHasTheFirstLevelsFile) {
    // The table above is as long as the folder; an empty folder must not pass for a table
    // of courses that all finish.
    const std::vector<int> present = levelFilesPresent();
    EXPECT_NE(std::find(present.begin(), present.end(), 1), present.end());
}

TEST(LevelFiles, AMissingOrBrokenFileIsShownAndLoggedWithItsPlaceAndNothingPlays) {
    const std::string dir = test::tempDir("level-file-broken");
    struct Case {
        std::string file;
        std::string text;  ///< written to the file; empty: no file at all
        std::string says;  ///< the start of the message, naming the file and the place
    };
    const Case cases[] = {
        {dir + "/missing.json", "", dir + "/missing.json: no such"},
        {dir + "/cut.json", R"({"pieces": [{"type": "Straight", "length": )",
         dir + "/cut.json: line 1, column "},
        {dir + "/unknown.json", R"({"pieces": [{"type": "Straight", "length": 50},
            {"type": "Loopy", "length": 10}]})",
         dir + "/unknown.json: /pieces/1/type: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        if (!c.text.empty()) std::ofstream(c.file) << c.text;
        test::FlowRig rig("level-file-broken-rig", 1, [&](int) {
            LevelCourseOptions o;
            o.courseFile = c.file;
            return o;
        });
        LogCapture log;
        EXPECT_FALSE(rig.load("Level1"));
        bool logged = false;
        for (const LogLine& l : log.lines())
            logged |= l.level == LogLevel::Error && l.text.rfind(c.says, 0) == 0;
        EXPECT_TRUE(logged) << "no error in the log starts with " << c.says;
        GameObject* screen = rig.engine.find("LevelErrorCanvas");
        ASSERT_NE(screen, nullptr) << "nothing on the screen says what is wrong";
        Transform* errorsText = screen->transform().find("Errors");
        ASSERT_NE(errorsText, nullptr);
        GameObject* shown = &errorsText->gameObject();
        EXPECT_NE(shown->getComponent<Text>()->text().find(c.says), std::string::npos)
            << shown->getComponent<Text>()->text();
        EXPECT_EQ(rig.engine.findObjectOfType<RavoVehicleController>(), nullptr);
        EXPECT_EQ(rig.engine.find("Course"), nullptr);
        rig.frames(5);  // the screen stands, nothing breaks
        // Its one button leads back to the menu.
        Transform* menu = screen->transform().find("menu");
        ASSERT_NE(menu, nullptr);
        menu->gameObject().getComponent<Button>()->press();
        rig.frames(2);
        EXPECT_EQ(rig.scene(), "MainMenuScene");
    }
}

/// Options for a rig's level built from `file`, driven by the autopilot.
std::function<LevelCourseOptions(int)> autopilotOn(const std::string& file) {
    return [file](int) {
        LevelCourseOptions o;
        o.courseFile = file;
        o.autopilot = true;
        return o;
    };
}

TEST(LevelFiles, TheFilesDeathZonesShareTheRestartOfTheCoursesOuterVolume) {
    // The course kit alone, as the course preview builds it: the behaviours come from the
    // names in the file and nobody wires them to each other.
    registerAllComponentsOnce();
    Engine engine;
    engine.addSystem<PhysicsWorld>();
    LogCapture log;
    CourseBuild course;
    std::vector<std::string> errors;
    ASSERT_TRUE(buildCourse(engine, "levels/level04.json", &course, &errors))
        << (errors.empty() ? "" : errors.front());
    test::runFrames(engine, 2);
    EXPECT_FALSE(log.contains(LogLevel::Error, "no outer volume")) << "a death zone has none";
    const CourseVolume* outer = course.volume("OutOfMap");
    ASSERT_NE(outer, nullptr);
    const auto zones = course.volumesOf("DeathZone");
    ASSERT_FALSE(zones.empty());
    for (const CourseVolume* z : zones) {
        auto* death = z->object->getComponent<DeathOfMap>();
        ASSERT_NE(death, nullptr);
        EXPECT_EQ(death->outOfMap.get(), outer->object->getComponent<OutOfMap>());
    }
}

TEST(LevelFiles, TheAutopilotHoldsTheRoutesSpeedsAndSlowsInTimeForASlowerStretch) {
    // 40 km/h, then 80, then 40 again from 300 m on: the car is down to the last before it
    // gets there, not after.
    const std::string file = test::tempDir("level-file-speeds") + "/speeds.json";
    std::ofstream(file) << R"({"pieces": [{"type": "Straight", "length": 420}],
        "start": {"at": 5}, "finish": {"at": -10}, "outOfMap": {"margin": 30},
        "route": [{"at": 0, "speed": 40}, {"at": 120, "speed": 40}, {"at": 125, "speed": 80},
                  {"at": 295, "speed": 80}, {"at": 300, "speed": 40}, {"at": 420, "speed": 40}],
        "scenery": {"trees": {"count": 0}, "rocks": {"count": 0}}})";
    test::FlowRig rig("level-file-speeds-rig", 1, autopilotOn(file));
    ASSERT_TRUE(rig.load("Level1"));
    RavoVehicleController* car = rig.level.car;
    ASSERT_NE(car, nullptr);
    auto speedAt = [&](float z) {
        const bool got = rig.until([&] { return car->transform().position().z >= z; }, 3000);
        EXPECT_TRUE(got) << "the car never got to " << z << " m";
        return car->KMh;
    };
    EXPECT_NEAR(speedAt(110.0f), 40.0f, 5.0f);
    EXPECT_NEAR(speedAt(250.0f), 80.0f, 6.0f);
    EXPECT_LT(speedAt(300.0f), 46.0f) << "too fast into the slow stretch";
    EXPECT_NEAR(speedAt(380.0f), 40.0f, 5.0f);
}

TEST(LevelFiles, ALevelsOwnCamerasComeAfterTheCarsAndWatchItFromBesideTheCourse) {
    using Kind = CameraTypeClass::RotType;
    const std::string file = test::tempDir("level-file-cameras") + "/cameras.json";
    std::ofstream(file) << R"({"pieces": [{"type": "Straight", "length": 300}],
        "start": {"at": 5}, "finish": {"at": -10}, "outOfMap": {"margin": 30},
        "route": [{"at": 0, "speed": 40}, {"at": 300, "speed": 40}],
        "cameras": [{"at": 60, "offset": 12, "height": 3},
                    {"at": 20, "offset": -9, "height": 2.5, "follow": true, "volume": 0.5}],
        "scenery": {"trees": {"count": 0}, "rocks": {"count": 0}}})";
    test::FlowRig rig("level-file-cameras-rig", 1, autopilotOn(file));
    ASSERT_TRUE(rig.load("Level1"));
    RavoVehicleController* car = rig.level.car;
    ASSERT_NE(car, nullptr);
    const auto& list = car->_cameras.cameras;
    ASSERT_EQ(list.size(), 7u) << "the car's five, then the level's two";
    // The road runs along +Z from the origin, flat: each camera stands where the file says.
    const float road = rig.level.start.y;
    struct Expect {
        const char* name;
        Kind kind;
        Vec3 at;
        float volume;
    };
    const Expect expect[] = {{"LevelCamera0", Kind::LookAtThePlayer, Vec3(12, road + 3, 60), 1},
                             {"LevelCamera1", Kind::FixedCamera, Vec3(-9, road + 2.5f, 20), 0.5f}};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(expect[i].name);
        const CameraTypeClass& entry = list[5 + i];
        ASSERT_TRUE(entry._camera);
        EXPECT_EQ(entry._camera->name(), expect[i].name);
        EXPECT_EQ(entry.rotationType, expect[i].kind);
        EXPECT_FLOAT_EQ(entry.volume, expect[i].volume);
        EXPECT_FALSE(entry._camera->activeSelf()) << "off until the camera key gets to it";
        EXPECT_LT(glm::length(entry._camera->transform().position() - expect[i].at), 0.05f);
    }
    const Transform& target = car->_cameras.cameraSettings.optionalTarget->transform();
    auto aimError = [&](const Transform& cam) {
        return AngleBetween(cam.forward(), target.position() - cam.position());
    };

    // The camera key steps past the car's own to the level's: this one stays where it stands
    // and turns to keep the car in view as it drives by.
    rig.frames(30);
    for (int i = 0; i < 5; ++i) car->nextCamera();
    rig.frames(1);
    ASSERT_EQ(car->indexCamera, 5);
    const Transform& side = list[5]._camera->transform();
    EXPECT_EQ(Camera::current(rig.engine), list[5]._camera->getComponent<Camera>());
    EXPECT_FLOAT_EQ(AudioListener::volume(), 1.0f);
    const Vec3 stands = side.position();
    const float from = car->transform().position().z;
    rig.frames(150);
    ASSERT_GT(car->transform().position().z, from + 20.0f) << "the car did not drive";
    EXPECT_LT(glm::length(side.position() - stands), 1e-4f);
    EXPECT_LT(aimError(side), 1.0f);

    // The next keeps its start distance from the car across and along, at its own height
    // and turn, so the car stays where it was in its picture; heard at its own volume.
    car->nextCamera();
    rig.frames(1);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0.5f);
    const Transform& beside = list[6]._camera->transform();
    EXPECT_EQ(Camera::current(rig.engine), list[6]._camera->getComponent<Camera>());
    const Quat turn = beside.rotation();
    const Vec3 offset = car->startOffsetCameras[6];
    const float was = beside.position().z;
    rig.frames(150);
    EXPECT_GT(beside.position().z, was + 20.0f) << "it did not come along";
    EXPECT_NEAR(beside.position().x, target.position().x + offset.x, 0.3f);
    EXPECT_NEAR(beside.position().y, road + 2.5f, 1e-3f);
    EXPECT_LT(AngleBetween(beside.rotation(), turn), 1e-3f);
    EXPECT_LT(aimError(beside), 10.0f) << "the car is out of its picture";
    AudioListener::setVolume(1.0f);
}

}  // namespace
}  // namespace sky
