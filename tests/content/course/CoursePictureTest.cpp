// The two example courses drawn on the GPU with no display (SDL's offscreen driver) from the
// preview camera behind the start, on desktop OpenGL and on OpenGL ES: the picture is a real
// one (many colours, the sky above, the road below in the road's grey with its markings),
// the course is drawn in few draw calls, and the pictures are kept for a person to look at
// (SKYWAY_PICTURE_DIR). Each level file present is also drawn as the game plays it, through
// the car's chase camera at the start.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <set>

#include "CourseFixture.h"
#include "app/GameSetup.h"
#include "content/course/CoursePreview.h"
#include "game/LevelCourse.h"
#include "platform/app/Window.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneFile.h"
#include "platform/input/Input.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/Image.h"
#include "support/GlEngine.h"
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

struct PictureCase {
    const char* level;
    bool gles;
    int levelNumber = 0;  ///< a level built as the game plays it
};

class CoursePictureTest : public ::testing::TestWithParam<PictureCase> {
protected:
    void SetUp() override {
        ASSERT_EQ(test::openGlEngine(kWidth, kHeight, GetParam().gles, window_, engine_, renderer_,
                                     [](Engine& e) {
                                         e.addSystem<Input>();
                                         e.addSystem<PhysicsWorld>();
                                     }),
                  "");
    }
    void TearDown() override {
        engine_.reset();
        window_.reset();
    }

    Rgb at(const Image& img, const Vec3& world) const {
        const Vec3 p =
            scene_.camera->worldToScreenPoint(world, Vec2(renderer_->width(), renderer_->height()));
        EXPECT_GT(p.z, 0.0f);
        return meanAround(img, Vec2(p));
    }

    // Mesa keeps blocks for the shader variants it compiles, from code it generates at
    // run time, which no suppression can name; the headless course tests check ours.
    test::LeakCheckPause leakCheckPause_;  // outlives the window
    std::unique_ptr<Window> window_;
    std::unique_ptr<Engine> engine_;
    GlRenderer* renderer_ = nullptr;
    CoursePreviewScene scene_;
};

TEST_P(CoursePictureTest, TheCourseIsDrawnFromBehindTheStart) {
    const PictureCase c = GetParam();
    std::vector<std::string> errors;
    ASSERT_TRUE(
        buildCoursePreview(*engine_, std::string("levels/") + c.level + ".json", &scene_, &errors))
        << (errors.empty() ? "" : errors.front());
    test::runFrames(*engine_, 30);
    const Image img = renderer_->readPixels();
    const char* keep = std::getenv("SKYWAY_PICTURE_DIR");
    const std::string path = (keep && *keep ? std::string(keep) : test::tempDir("course-picture")) +
                             "/" + c.level + (c.gles ? "-gles" : "-gl") + ".png";
    std::string error;
    EXPECT_TRUE(WritePng(path, img, &error)) << error;
    std::cout << "picture: " << path << "\n";
    std::cout << "draw calls: " << renderer_->stats().drawCalls << " (scene "
              << renderer_->stats().sceneDrawCalls << ", shadow "
              << renderer_->stats().shadowDrawCalls << ")\n";

    std::set<std::uint32_t> colours;
    for (std::size_t i = 0; i < img.rgba.size(); i += 4 * 89)
        colours.insert(img.rgba[i] << 16 | img.rgba[i + 1] << 8 | img.rgba[i + 2]);
    EXPECT_GT(colours.size(), 300u) << "a blank or flat picture";
    // The course in few draws of its own; the car's model, the same on every course, is
    // counted apart with a budget of its own.
    const int car = test::drawCallsBelow(*engine_, scene_.car->transform());
    EXPECT_GT(car, 0) << "the car is not drawn";
    EXPECT_LE(car, 50);
    EXPECT_LT(renderer_->stats().sceneDrawCalls - car, 60) << "the car took " << car;

    // The road ahead of the car, between its edge line and its centre: asphalt grey.
    const float heading = scene_.course.startHeading;
    const Quat turn = AngleAxis(heading, kWorldUp);
    const Rgb road = at(img, scene_.course.start + turn * Vec3(-2.0f, 0.0f, 14.0f));
    EXPECT_GT(road.luma(), 30) << "road " << road;
    EXPECT_LT(road.luma(), 150) << "road " << road;
    EXPECT_NEAR(road.r, road.b, 25) << "road " << road;
    // The sky high above the course.
    const Transform& cam = scene_.camera->transform();
    const Rgb sky = at(img, cam.position() + cam.rotation() * Vec3(0, 0.45f, 1) * 500.0f);
    EXPECT_GT(sky.b, sky.r) << "sky " << sky;
}

INSTANTIATE_TEST_SUITE_P(Levels, CoursePictureTest,
                         ::testing::Values(PictureCase{"level01", false},
                                           PictureCase{"level03", false},
                                           PictureCase{"level01", true},
                                           PictureCase{"level03", true}),
                         [](const ::testing::TestParamInfo<PictureCase>& i) {
                             return std::string(i.param.level) + (i.param.gles ? "Gles" : "Gl");
                         });

class LevelStartPicture : public CoursePictureTest {};

TEST_P(LevelStartPicture, TheLevelIsSeenThroughTheCarsCameraAtTheStart) {
    const int n = GetParam().levelNumber;
    registerAllComponentsOnce();
    LevelCourse level;
    LevelCourseOptions options;
    options.courseFile = levelFileOf(n);
    std::vector<std::string> errors;
    ASSERT_TRUE(BuildLevelCourse(*engine_, n, options, &level, &errors))
        << (errors.empty() ? "" : errors.front());
    test::runFrames(*engine_, 12);
    Camera* camera = VehicleCameraRig::currentCamera(*level.car);
    ASSERT_NE(camera, nullptr) << "the car has no camera on at the start";
    EXPECT_TRUE(camera->gameObject().activeInHierarchy());
    // The picture is the car's camera's, not one the level put up of its own.
    EXPECT_EQ(Camera::current(*engine_), camera);
    EXPECT_EQ(camera->gameObject().name(), "ChaseCamera");
    const Image img = renderer_->readPixels();
    const char* keep = std::getenv("SKYWAY_PICTURE_DIR");
    char file[32];
    std::snprintf(file, sizeof file, "/level%02d-start%s.png", n, GetParam().gles ? "-gles" : "");
    const std::string path =
        (keep && *keep ? std::string(keep) : test::tempDir("level-start-picture")) + file;
    std::string error;
    EXPECT_TRUE(WritePng(path, img, &error)) << error;
    const int car = test::drawCallsBelow(*engine_, level.car->transform());
    std::cout << "picture: " << path << "; draw calls: " << renderer_->stats().drawCalls
              << " (scene " << renderer_->stats().sceneDrawCalls << ", the car " << car
              << ", shadow " << renderer_->stats().shadowDrawCalls << ")\n";

    std::set<std::uint32_t> colours;
    for (std::size_t i = 0; i < img.rgba.size(); i += 4 * 89)
        colours.insert(img.rgba[i] << 16 | img.rgba[i + 1] << 8 | img.rgba[i + 2]);
    EXPECT_GT(colours.size(), 300u) << "a blank or flat picture";
    EXPECT_GT(car, 0) << "the car is not drawn";
    // The sky high above, seen through the car's own camera.
    const Transform& cam = camera->transform();
    const Vec3 up = cam.position() + cam.rotation() * Vec3(0, 0.45f, 1) * 500.0f;
    const Vec3 p = camera->worldToScreenPoint(up, Vec2(renderer_->width(), renderer_->height()));
    const Rgb sky = meanAround(img, Vec2(p));
    EXPECT_GT(sky.luma(), 60) << "sky " << sky;
}

INSTANTIATE_TEST_SUITE_P(Present, LevelStartPicture, ::testing::ValuesIn([] {
                             std::vector<PictureCase> cases;
                             for (int n : levelFilesPresent()) cases.push_back({"", false, n});
                             return cases;
                         }()),
                         [](const ::testing::TestParamInfo<PictureCase>& i) {
                             return "Level" + std::to_string(i.param.levelNumber);
                         });

}  // namespace
}  // namespace sky
