// The designer's loop: a watched level's file written, edited and broken while the level
// runs. Each edit that reads rebuilds the level with the camera kept; a broken edit is shown
// and logged and the last good course stays; and the file is looked at only when the
// watch's clock says so, which the test sets, so nothing waits on the disk or the wall clock.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "FlowRig.h"
#include "game/LevelWatch.h"
#include "game/Levels.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/ui/Text.h"
#include "support/TestSupport.h"
#include "vehicle/RavoVehicleController.h"
#include "vehicle/presentation/VehicleCameraRig.h"

namespace sky {
namespace {

/// A straight of `length` m with the finish 10 m before its end.
std::string straight(int length) {
    return R"({"pieces": [{"type": "Straight", "length": )" + std::to_string(length) +
           R"(}], "start": {"at": 5}, "finish": {"at": -10, "component": "Finish"},
           "outOfMap": {"margin": 30, "component": "OutOfMap"},
           "scenery": {"trees": {"count": 0}, "rocks": {"count": 0}}})";
}

float finishZ(const Engine& engine) {
    GameObject* course = engine.find("Course");
    if (!course) return -1.0f;
    Transform* f = course->transform().find("Finish");
    return f ? f->position().z : -1.0f;
}

TEST(LevelWatch, AnEditIsPlayedWithTheCameraKeptAndABrokenOneLeavesTheLastGood) {
    const std::string file = test::tempDir("level-watch") + "/watched.json";
    std::ofstream(file) << straight(80);
    test::FlowRig rig("level-watch-rig", 1);
    LevelCourseOptions options;
    options.courseFile = file;
    auto& watch = rig.engine.addSystem<LevelWatch>(1, options);
    double now = 0.0;
    watch.clock = [&] { return now; };
    rig.engine.scenes().add(Levels::sceneName(1), 1, [&](Engine& e) { return watch.build(e); });
    ASSERT_TRUE(rig.load("Level1"));
    rig.frames(3);
    EXPECT_FLOAT_EQ(finishZ(rig.engine), 70.0f);

    // The designer looks through another of the car's cameras.
    auto* car = rig.engine.findObjectOfType<RavoVehicleController>();
    ASSERT_NE(car, nullptr);
    ASSERT_GT(car->_cameras.cameras.size(), 1u);
    car->EnableCameras(1);
    car->indexCamera = 1;
    rig.frames(2);
    Camera* cam = VehicleCameraRig::currentCamera(*car);
    ASSERT_NE(cam, nullptr);
    const Vec3 seenFrom = cam->transform().position();
    const Quat seenAlong = cam->transform().rotation();

    // An edit is not looked at before the watch's clock says so ...
    std::ofstream(file) << straight(120);
    rig.frames(5);
    EXPECT_EQ(watch.reloads(), 0);
    EXPECT_FLOAT_EQ(finishZ(rig.engine), 70.0f);
    // ... and then is played, through the same camera from the same place.
    now += 1.0;
    for (int i = 0; i < 10 && watch.camerasKept() == 0; ++i) rig.frames(1);
    EXPECT_EQ(watch.reloads(), 1);
    EXPECT_FLOAT_EQ(finishZ(rig.engine), 110.0f);
    car = rig.engine.findObjectOfType<RavoVehicleController>();
    ASSERT_NE(car, nullptr);
    ASSERT_EQ(watch.camerasKept(), 1);
    EXPECT_EQ(car->indexCamera, 1);
    cam = VehicleCameraRig::currentCamera(*car);
    ASSERT_NE(cam, nullptr);
    EXPECT_TRUE(cam->gameObject().activeInHierarchy());
    // Where it stood at the look, a few frames after these were read while the car settled.
    EXPECT_LT(glm::distance(cam->transform().position(), seenFrom), 0.01f);
    EXPECT_GT(std::fabs(glm::dot(cam->transform().rotation(), seenAlong)), 0.999f);

    // A broken edit: on the screen and in the log with its place, and the course stays.
    LogCapture log;
    std::ofstream(file) << R"({"pieces": [{"type": "Straight", "length": 50}, )";
    now += 1.0;
    rig.frames(5);
    EXPECT_EQ(watch.reloads(), 1);
    EXPECT_FLOAT_EQ(finishZ(rig.engine), 110.0f) << "the last good course is gone";
    ASSERT_FALSE(watch.errors().empty());
    EXPECT_EQ(watch.errors().front().rfind(file + ": line 1, column ", 0), 0u)
        << watch.errors().front();
    bool logged = false;
    for (const LogLine& l : log.lines())
        logged |= l.level == LogLevel::Error && l.text.rfind(file + ": line 1, column ", 0) == 0;
    EXPECT_TRUE(logged);
    GameObject* shown = rig.engine.find("LevelWatchErrors");
    ASSERT_NE(shown, nullptr);
    Transform* text = shown->transform().find("Errors");
    ASSERT_NE(text, nullptr);
    EXPECT_NE(text->gameObject().getComponent<Text>()->text().find(watch.errors().front()),
              std::string::npos);
    // Looking again at the same broken text changes nothing.
    now += 1.0;
    rig.frames(3);
    EXPECT_EQ(watch.reloads(), 1);
    EXPECT_NE(rig.engine.findObjectOfType<RavoVehicleController>(), nullptr);

    // Mended, the edit is played and the message goes.
    std::ofstream(file) << straight(100);
    now += 1.0;
    rig.frames(5);
    EXPECT_EQ(watch.reloads(), 2);
    EXPECT_TRUE(watch.errors().empty());
    EXPECT_FLOAT_EQ(finishZ(rig.engine), 90.0f);
    EXPECT_EQ(rig.engine.find("LevelWatchErrors"), nullptr);
}

}  // namespace
}  // namespace sky
