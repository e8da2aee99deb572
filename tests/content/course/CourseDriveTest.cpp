// The example courses with the game's car on them, headless: the car placed at the start of
// level01 and driven straight at full throttle stays on the road; the game's level files build
// cleanly, in few draw calls, with the pieces and grounds each is there to teach; the preview
// scene loads by name and refuses a broken file; and the generated textures are there, tile
// without a seam and come out the same every time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include "CourseFixture.h"
#include "content/course/CoursePath.h"
#include "content/course/CoursePreview.h"
#include "content/course/CourseTextures.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/Texture.h"
#include "scene/RavoSceneController.h"
#include "support/TestSupport.h"
#include "vehicle/RavoVehicleController.h"

namespace sky {
namespace {

using test::joined;

class PreviewRig {
public:
    explicit PreviewRig(const std::string& level) {
        engine.addSystem<PhysicsWorld>();
        renderer = &engine.addSystem<NullRenderer>(1280, 720);
        built = buildCoursePreview(engine, level, &scene, &errors);
    }
    void frames(int n, float throttle = 0.0f) {
        for (int i = 0; i < n; ++i) {
            if (scene.car) {
                scene.car->verticalInput = throttle;
                scene.car->horizontalInput = 0.0f;
            }
            engine.runFrame(0.02f);
        }
    }
    Engine engine;
    NullRenderer* renderer = nullptr;
    CoursePreviewScene scene;
    std::vector<std::string> errors;
    bool built = false;
};

TEST(CourseDrive, TheCarDrivenStraightFromTheStartOfLevel01StaysOnTheRoad) {
    PreviewRig rig("levels/level01.json");
    ASSERT_TRUE(rig.built) << joined(rig.errors);
    RavoVehicleController& car = *rig.scene.car;
    rig.frames(50);  // start-up, and the car settles on its springs
    EXPECT_EQ(car._vehicleState, RavoVehicleController::ControlState::isPlayer);
    const CoursePath path(rig.scene.course.level);
    const float halfWidth = rig.scene.course.level.road.width * 0.5f;
    const Vec3 from = car.transform().position();
    float worstSide = 0.0f, worstHeight = 0.0f;
    // Five seconds of full throttle, the wheel held straight.
    for (int i = 0; i < 250; ++i) {
        rig.frames(1, 1.0f);
        const Vec3 p = car.transform().position();
        // Straight ahead from the start the road runs along +Z: the car's sideways drift and
        // its height over the surface, read off the path at the car's own distance.
        const PathFrame f = path.frameAt(p.z);
        worstSide = std::max(worstSide, std::fabs(glm::dot(p - f.centre, f.flatRight)));
        worstHeight = std::max(worstHeight, std::fabs(p.y - f.centre.y));
    }
    const Vec3 to = car.transform().position();
    std::cout << "drove " << to.z - from.z << " m in 5 s, at most " << worstSide
              << " m off the centre line and " << worstHeight << " m off the surface\n";
    EXPECT_GT(to.z - from.z, 40.0f) << "the car hardly moved";
    EXPECT_LT(to.z, 150.0f) << "past the first straight: this check needs a longer one";
    // The body (1.8 m wide) keeps its wheels on the asphalt, 9 m wide.
    EXPECT_LT(worstSide, halfWidth - 1.0f);
    EXPECT_LT(worstHeight, 0.5f);
    EXPECT_GT(car.transform().up().y, 0.99f);
    int grounded = 0;
    for (int w = 0; w < 4; ++w) grounded += car.mainWheel(w)->isGrounded() ? 1 : 0;
    EXPECT_EQ(grounded, 4);
    // On the road's own ground: every wheel touches the asphalt layer.
    for (int w = 0; w < 4; ++w) {
        WheelHit hit;
        ASSERT_TRUE(car.mainWheel(w)->GetGroundHit(hit));
        EXPECT_EQ(hit.collider->gameObject().tag(), "Asphalt");
    }
}

TEST(CourseDrive, TheCarsGroundEntriesFindTheCoursesGrounds) {
    // A car told how to grip on gravel (by the ground's tag, as a car file can say it) and
    // on ice (by the course's own material, as a scene links it) takes each grip on the
    // stretch of that ground.
    const std::string file = test::tempDir("grounds-level") + "/grounds.json";
    std::ofstream(file) << test::levelText(R"([{"type": "Straight", "length": 30},
        {"type": "Straight", "length": 40, "ground": "Gravel"},
        {"type": "Straight", "length": 60, "ground": "Ice"}])");
    PreviewRig rig(file);
    ASSERT_TRUE(rig.built) << joined(rig.errors);
    RavoVehicleController& car = *rig.scene.car;
    GroundFrictionSubClass gravel;
    gravel.groundTag = "Gravel";
    gravel.forwardFriction = 1.1f;
    gravel.sidewaysFriction = 0.7f;
    GroundFrictionSubClass ice;
    ice.physicMaterial = rig.scene.course.grounds[static_cast<std::size_t>(GroundKind::Ice)];
    ice.forwardFriction = 0.3f;
    ice.sidewaysFriction = 0.25f;
    car._groundFriction.grounds = {gravel, ice};
    rig.frames(50);
    auto stiffnessAt = [&](float z) {
        for (int i = 0; i < 1000 && car.transform().position().z < z; ++i) rig.frames(1, 0.6f);
        return car.mainWheel(0)->forwardFriction().stiffness;
    };
    EXPECT_FLOAT_EQ(stiffnessAt(20.0f), car._groundFriction.standardForwardFriction);
    EXPECT_FLOAT_EQ(stiffnessAt(55.0f), 1.1f) << "gravel";
    EXPECT_FLOAT_EQ(stiffnessAt(95.0f), 0.3f) << "ice";
}

struct ExampleLevel {
    const char* file;
    const char* pieces[5];        ///< piece types it must hold: what the level teaches
    const char* volumes[3];       ///< volumes it must hold beyond the finish and the outer one
    const char* grounds[2] = {};  ///< grounds its road must have somewhere
};

class ExampleLevels : public ::testing::TestWithParam<ExampleLevel> {};

TEST_P(ExampleLevels, BuildCleanlyInFewDrawCalls) {
    const ExampleLevel& e = GetParam();
    LogCapture log;
    PreviewRig rig(e.file);
    ASSERT_TRUE(rig.built) << joined(rig.errors);
    rig.frames(3);
    // Only the volumes' behaviours, which other parts of the game register, may be missing.
    for (const std::string& w : rig.scene.course.warnings)
        EXPECT_NE(w.find("is registered"), std::string::npos) << w;
    for (const LogLine& l : log.lines()) {
        if (l.level == LogLevel::Error) {
            EXPECT_NE(l.text.find("sound clip"), std::string::npos) << l.text;
        }
    }
    for (const char* type : e.pieces) {
        if (!type) break;
        bool found = false;
        for (const CoursePieceRecord& p : rig.scene.course.level.pieces)
            found |= enumNames(PieceType{})[static_cast<std::size_t>(p.type)] == type;
        EXPECT_TRUE(found) << e.file << " has no " << type;
    }
    for (const char* kind : {"Finish", "OutOfMap"})
        EXPECT_NE(rig.scene.course.volume(kind), nullptr) << kind;
    const CoursePath path(rig.scene.course.level);
    for (const char* ground : e.grounds) {
        if (!ground) break;
        bool found = false;
        for (const PathPiece& p : path.pieces()) found |= groundName(p.ground) == ground;
        EXPECT_TRUE(found) << e.file << " has no " << ground << " on its road";
    }
    for (const char* kind : e.volumes) {
        if (!kind) break;
        EXPECT_NE(rig.scene.course.volume(kind), nullptr) << e.file << " has no " << kind;
    }
    EXPECT_TRUE(rig.renderer->stats().hasCamera);
    // The course's own draws stay few. The car's model is a cost of its own, the same on every
    // course (its body's materials, three per wheel, the dials, the lamps), so it is counted
    // apart and held to a budget of its own.
    const int car = test::drawCallsBelow(rig.engine, rig.scene.car->transform());
    EXPECT_GT(car, 0) << "the car is not drawn";
    EXPECT_LE(car, 50);
    EXPECT_LT(rig.renderer->stats().sceneDrawCalls - car, 60)
        << "the car took " << car << " of " << rig.renderer->stats().sceneDrawCalls;
}

// The game's first twelve levels, each with the pieces it is there to teach.
INSTANTIATE_TEST_SUITE_P(
    Course, ExampleLevels,
    ::testing::Values(ExampleLevel{"levels/level01.json", {"Straight", "Curve"}, {}},
                      ExampleLevel{"levels/level02.json", {"Curve"}, {}},
                      ExampleLevel{"levels/level03.json", {"Ramp", "Kicker"}, {}},
                      ExampleLevel{"levels/level04.json", {"Ramp", "Gap"}, {"DeathZone"}},
                      ExampleLevel{"levels/level05.json", {"Bridge"}, {"DeathZone"}},
                      ExampleLevel{"levels/level06.json", {"Planks", "Gap"}, {"DeathZone"}},
                      ExampleLevel{"levels/level07.json", {"Curve"}, {}, {"Gravel", "Ice"}},
                      ExampleLevel{"levels/level08.json", {"Gap", "Kicker"}, {"GasStation"}},
                      ExampleLevel{"levels/level09.json", {"Bumps", "Kicker"}, {}},
                      ExampleLevel{"levels/level10.json", {"Tunnel", "Gap"}, {}},
                      ExampleLevel{"levels/level11.json",
                                   {"Gap", "Bridge", "Planks", "Kicker"},
                                   {"DeathZone"},
                                   {"Gravel"}},
                      ExampleLevel{"levels/level12.json",
                                   {"Gap", "Bridge", "Tunnel", "Bumps", "Planks"},
                                   {"DeathZone", "GasStation"},
                                   {"Ice"}}),
    [](const ::testing::TestParamInfo<ExampleLevel>& i) {
        return std::string(std::filesystem::path(i.param.file).stem());
    });

TEST(CoursePreview, LoadsAsAScene) {
    Engine engine;
    engine.addSystem<PhysicsWorld>();
    engine.addSystem<NullRenderer>(640, 360);
    registerCoursePreview(engine, "levels/level01.json");
    ASSERT_NE(engine.scenes().find(kCoursePreviewSceneName), nullptr);
    ASSERT_TRUE(engine.loadSceneNow(kCoursePreviewSceneName));
    test::runFrames(engine, 2);
    EXPECT_NE(engine.find("Course"), nullptr);
    EXPECT_NE(engine.find("ControlGravi"), nullptr);
    EXPECT_NE(engine.findObjectOfType<RavoVehicleController>(), nullptr);
    EXPECT_NE(engine.findWithTag("MainCamera"), nullptr);

    const std::string broken = test::tempDir("broken-preview") + "/broken.json";
    std::ofstream(broken) << R"({"pieces": [{"type": "Straight", "length": -)";
    registerCoursePreview(engine, broken);
    LogCapture log;
    EXPECT_FALSE(engine.loadSceneNow(kCoursePreviewSceneName));
    EXPECT_EQ(engine.find("Course"), nullptr);
    bool named = false;
    for (const LogLine& l : log.lines())
        named |= l.text.rfind(broken + ": line 1, column ", 0) == 0;
    EXPECT_TRUE(named);
}

TEST(CourseTextures, EveryGroundTextureIsThereAndTiles) {
    for (std::string_view kind : enumNames(GroundKind{})) {
        std::string name(kind);
        for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        for (const std::string& file : {name, name + "_n"}) {
            const auto t = CourseTextures::get(file);
            ASSERT_NE(t, nullptr) << file;
            EXPECT_EQ(t->width(), 512) << file;
            // Across the seam the picture changes no more than it does anywhere inside from
            // one column to the next (or row: board edges and cracks make big steps of their
            // own, so the largest step inside is the measure).
            const int n = t->width();
            auto step = [&](int a, int b, bool rows) {
                double d = 0.0;
                for (int i = 0; i < n; ++i)
                    for (int c = 0; c < 3; ++c)
                        d += std::fabs(rows ? t->getPixel(i, a)[c] - t->getPixel(i, b)[c]
                                            : t->getPixel(a, i)[c] - t->getPixel(b, i)[c]);
                return d;
            };
            for (bool rows : {false, true}) {
                double inside = 0.0;
                for (int k = 1; k < n; ++k) inside = std::max(inside, step(k, k - 1, rows));
                EXPECT_LE(step(0, n - 1, rows), inside * 1.05)
                    << file << " shows a seam where it repeats " << (rows ? "up" : "across");
            }
        }
    }
    for (const char* sign :
         {"marking_centre", "marking_edge", "kerb", "chevron", "arrow", "finish"})
        EXPECT_NE(CourseTextures::get(sign), nullptr) << sign;
}

#ifdef SKYWAY_TEXGEN
TEST(CourseTextures, TheGeneratorPaintsTheSamePixelsEveryTime) {
    const std::string dir = test::tempDir("texgen-again");
    ASSERT_EQ(std::system((std::string("\"") + SKYWAY_TEXGEN + "\" \"" + dir + "\"").c_str()), 0);
    for (const char* name : {"asphalt", "gravel_n", "wood", "chevron"}) {
        auto read = [](const std::string& path) {
            std::ifstream in(path, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        };
        const std::string again = read(dir + "/" + name + ".png");
        ASSERT_FALSE(again.empty()) << name;
        std::string built;
        for (const std::string& folder : CourseTextures::searchFolders())
            if (built.empty()) built = read(folder + "/" + name + ".png");
        EXPECT_EQ(again, built) << name;
    }
}
#endif

}  // namespace
}  // namespace sky
