// Skid marks of the game's own car on the test course: nothing while the tyres roll, segments in
// world space under the sliding wheels, the colour of the ground they were laid on, the ring
// buffer wrapping over its oldest segments, the generated textures and material, and the
// faults: an unknown shader, a wheel drawn without a wheel mesh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "platform/core/Log.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture.h"
#include "scene/RavoSceneController.h"
#include "vehicle/CarRig.h"
#include "vehicle/presentation/PresentationCar.h"
#include "vehicle/presentation/SkidMarks.h"

namespace sky {
namespace {

using test::CarRig;
using test::PresentationCar;

Mesh& marks(RavoVehicleController& car, int wheel) {
    GameObject* o = car.wheelRecord(wheel)->rendSKDmarks.get();
    EXPECT_NE(o, nullptr);
    return *o->getComponent<MeshFilter>()->mesh();
}

// Triangles that cover something: three different corners.
int drawnTriangles(const Mesh& m) {
    const auto& t = m.triangles(0);
    int n = 0;
    for (std::size_t i = 0; i + 2 < t.size(); i += 3)
        if (t[i] != t[i + 1] && t[i + 1] != t[i + 2] && t[i] != t[i + 2]) ++n;
    return n;
}

// The vertices that drawn triangles use.
std::vector<int> usedVertices(const Mesh& m) {
    std::vector<int> used;
    const auto& t = m.triangles(0);
    for (std::size_t i = 0; i + 2 < t.size(); i += 3)
        if (t[i] != t[i + 1] && t[i + 1] != t[i + 2] && t[i] != t[i + 2])
            for (int k = 0; k < 3; ++k) used.push_back(static_cast<int>(t[i + k]));
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    return used;
}

int totalDrawn(RavoVehicleController& car) {
    int n = 0;
    for (int i = 0; i < 4; ++i) n += drawnTriangles(marks(car, i));
    return n;
}

// Rolls the car along the straight, then locks the rear wheels with the handbrake.
void rollThenLock(CarRig& rig, float kmh) {
    rig.launch(kmh);
    rig.drive(0.2f, 0.0f, 1.0f);
    rig.car().handBrakeTrue = true;
    rig.drive(0.0f, 0.0f, 0.4f);
}

TEST(SkidMarks, OnlySlidingTyresMarkAndTheMarksStayWhereTheyWereLaid) {
    PresentationCar made;
    CarRig rig(test::prefabCarScene(made, [](const TestCourse& c, Vec3& p, float& h) {
        p = c.highSpeedStart;
        h = 0.0f;
    }));
    ASSERT_TRUE(rig.built);
    RavoVehicleController& car = rig.car();
    ASSERT_TRUE(car.enableSkidMarksOnStart);
    rig.launch(60.0f);
    rig.drive(0.2f, 0.0f, 1.5f);
    EXPECT_EQ(totalDrawn(car), 0) << "rolling tyres leave nothing";
    const float startZ = rig.position().z;

    car.handBrakeTrue = true;
    // Frame by frame: each new segment lies under its wheel, whichever way the sliding car
    // turns meanwhile.
    float worst = 0;
    for (int i = 0; i < 20; ++i) {
        std::map<int, int> before = car.currentIndexes;
        rig.drive(0.0f, 0.0f, 0.02f);
        for (const auto& [w, v] : car.currentIndexes) {
            if (before.count(w) && before[w] == v) continue;
            const Mesh& m = marks(car, w);
            const Vec3 mid = (m.vertices()[static_cast<std::size_t>((v - 1) % m.vertexCount())] +
                              m.vertices()[static_cast<std::size_t>((v - 2) % m.vertexCount())]) *
                             0.5f;
            const Vec3 at = car.wheelRecord(w)->wheelWorldPosition;
            worst = std::max(worst, glm::distance(Vec2(mid.x, mid.z), Vec2(at.x, at.z)));
        }
    }
    EXPECT_LT(worst, 0.1f);
    ASSERT_GT(car.KMh, 20.0f);
    // The wheels the handbrake holds lock and mark (all four on the game's car); any other
    // rolls on and leaves nothing.
    int locked = 0;
    for (int w = 0; w < 4; ++w) {
        SCOPED_TRACE(w);
        const Mesh& m = marks(car, w);
        if (!car.wheelRecord(w)->wheelHandBrake) {
            EXPECT_EQ(drawnTriangles(m), 0);
            continue;
        }
        ++locked;
        ASSERT_GT(drawnTriangles(m), 10);
        // In world space, on the road along the stretch driven, a little above the surface.
        for (int i : usedVertices(m)) {
            const Vec3& p = m.vertices()[static_cast<std::size_t>(i)];
            // 4 cm above the road (which is at 0), however far the diving nose presses the
            // front wheels into their springs.
            EXPECT_NEAR(p.y, 0.04f, 0.002f);
            EXPECT_LT(std::fabs(p.x - rig.position().x), 1.5f);
            EXPECT_GT(p.z, startZ - 3.0f);
            EXPECT_LT(p.z, rig.position().z + 3.0f);
            EXPECT_GE(m.colors()[static_cast<std::size_t>(i)].a, 0.01f);
        }
        EXPECT_TRUE(
            m.bounds().contains(m.vertices()[static_cast<std::size_t>(usedVertices(m)[0])]));
    }
    EXPECT_GE(locked, 2);
    // The mesh objects do not ride with the car.
    GameObject* holder = car.wheelRecord(2)->rendSKDmarks.get();
    EXPECT_EQ(holder->transform().parent(), &rig.scene.controller->transform());
    EXPECT_EQ(holder->name(), "SkidMesh WheelRR Ravo");
    const Vec3 laid = marks(car, 2).vertices()[1];
    car.handBrakeTrue = false;
    rig.drive(0.5f, 0.0f, 1.0f);
    EXPECT_EQ(marks(car, 2).vertices()[1], laid);
    EXPECT_EQ(holder->transform().localToWorldMatrix(), Mat4(1.0f));
}

TEST(SkidMarks, AFreshTrailStartsWithoutAQuadAndTheNextSegmentJoinsIt) {
    PresentationCar made;
    CarRig rig(test::prefabCarScene(made, [](const TestCourse& c, Vec3& p, float& h) {
        p = c.highSpeedStart;
        h = 0.0f;
    }));
    ASSERT_TRUE(rig.built);
    RavoVehicleController& car = rig.car();
    rig.launch(60.0f);
    car.handBrakeTrue = true;
    // Frame by frame until the rear right wheel starts a trail.
    ASSERT_TRUE(
        rig.driveUntil(0.0f, 0.0f, 2.0f, [&] { return car.wheelRecord(2)->generateSkidBool; }));
    const Mesh& m = marks(car, 2);
    const int N = m.vertexCount();
    const int v = car.currentIndexes.at(2);
    const int a = (v - 1) % N, b = (v - 2) % N;
    EXPECT_EQ(m.uv()[static_cast<std::size_t>(a)], Vec2(0.0f, 0.0f));
    EXPECT_EQ(m.uv()[static_cast<std::size_t>(b)], Vec2(0.0f, 1.0f));
    const int before = drawnTriangles(m);
    ASSERT_TRUE(rig.driveUntil(0.0f, 0.0f, 2.0f, [&] { return car.currentIndexes.at(2) != v; }));
    EXPECT_EQ(drawnTriangles(m), before + 2) << "the first quad of the trail";
    const int t = (3 * (v + 2)) % (3 * N);
    const auto& tri = m.triangles(0);
    const auto at = [&](int i) { return static_cast<std::uint32_t>(((i % N) + N) % N); };
    EXPECT_EQ(
        (std::vector<std::uint32_t>(tri.begin() + (t - 6), tri.begin() + t)),
        (std::vector<std::uint32_t>{at(v), at(v - 2), at(v - 1), at(v - 1), at(v + 1), at(v)}));
}

TEST(SkidMarks, EachGroundHasItsColour) {
    auto colourOn = [](bool gravel) {
        PresentationCar made;
        CarRig rig(test::prefabCarScene(made, [gravel](const TestCourse& c, Vec3& p, float& h) {
            p = gravel ? c.gravelCenter + Vec3(0.0f, 0.0f, -14.0f) : c.highSpeedStart;
            h = 0.0f;
        }));
        EXPECT_TRUE(rig.built);
        rig.launch(50.0f);
        rig.car().handBrakeTrue = true;
        rig.drive(0.0f, 0.0f, 0.6f);
        const Mesh& m = marks(rig.car(), 3);
        const std::vector<int> used = usedVertices(m);
        EXPECT_FALSE(used.empty());
        return used.empty() ? Color(-1.0f) : m.colors()[static_cast<std::size_t>(used.back())];
    };
    const Color road = colourOn(false);
    EXPECT_NEAR(road.r, 0.15f, 1e-5f);
    EXPECT_NEAR(road.g, 0.15f, 1e-5f);
    EXPECT_NEAR(road.b, 0.15f, 1e-5f);
    EXPECT_NEAR(road.a, 0.9f, 1e-5f) << "a locked wheel marks with the whole opacity";
    const Color gravel = colourOn(true);
    EXPECT_NEAR(gravel.r, 0.36f, 1e-5f);
    EXPECT_NEAR(gravel.g, 0.27f, 1e-5f);
    EXPECT_NEAR(gravel.b, 0.16f, 1e-5f);
    EXPECT_NEAR(gravel.a, 0.8f, 1e-5f);
}

TEST(SkidMarks, AFullBufferOverwritesItsOldestSegments) {
    PresentationCar made;
    PhysicMaterialRef asphalt;
    CarRig rig(test::prefabCarScene(
        made,
        [&](const TestCourse& c, Vec3& p, float& h) {
            asphalt = c.asphalt;
            p = c.highSpeedStart;
            h = 0.0f;
        },
        [&](RavoVehicleController& c) {
            c._skidMarks.maxTrailLength = VehicleSkidMarksClass::SizeEnum::_600;
            // Marks wherever the wheels roll on the road: a trail that never breaks.
            OtherGroundClass road;
            road.physicMaterial = asphalt;
            road.continuousMarking = true;
            road.opacity = 0.5f;
            c._skidMarks.otherGround.push_back(road);
        }));
    ASSERT_TRUE(rig.built);
    RavoVehicleController& car = rig.car();
    ASSERT_EQ(car.CacheSize, 600);
    rig.launch(60.0f);
    rig.drive(0.3f, 0.0f, 1.0f);
    const Mesh& m = marks(car, 0);
    const Vec3 early = m.vertices()[1];
    // 300 segments fill the buffer; drive on for well over that many.
    int laps = 0, last = car.currentIndexes.at(0);
    for (int i = 0; i < 700; ++i) {
        rig.drive(0.3f, 0.0f, 0.02f);
        const int now = car.currentIndexes.at(0);
        if (now < last) ++laps;
        last = now;
        ASSERT_GE(now, 600);
        ASSERT_LT(now, 1200);
    }
    EXPECT_GE(laps, 1);
    // Every segment joined to the one before, except the two erased just ahead.
    EXPECT_EQ(drawnTriangles(m), 2 * (600 / 2 - 2));
    EXPECT_GT(m.vertices()[1].z, early.z + 50.0f) << "the oldest segment was overwritten";
    EXPECT_NEAR(m.colors()[1].a, 0.5f, 1e-5f);
}

TEST(SkidMarks, GeneratedStripeTextureAndMaterial) {
    const auto tex = SkidMarks::GenerateTextureAndNormalMap(true);
    const auto normal = SkidMarks::GenerateTextureAndNormalMap(false);
    ASSERT_EQ(tex->width(), 32);
    ASSERT_EQ(tex->height(), 32);
    EXPECT_FALSE(tex->mipmaps);
    auto alphaAt = [](const Texture& t, int y) { return t.pixels()[(y * 32 + 13) * 4 + 3]; };
    for (int y = 0; y < 32; ++y) {
        SCOPED_TRACE(y);
        const bool edge = y == 0 || y == 1 || y == 30 || y == 31;
        const bool groove = y == 6 || y == 7 || y == 15 || y == 16 || y == 24 || y == 25;
        EXPECT_EQ(alphaAt(*tex, y), edge ? ToByte(0.15f) : groove ? ToByte(0.6f) : 255);
        EXPECT_EQ(alphaAt(*normal, y), edge ? ToByte(0.5f) : 255);
        EXPECT_EQ(normal->getPixel(5, y).r, edge || groove ? 0.0f : 1.0f);
        EXPECT_EQ(tex->getPixel(31, y).r, 1.0f);
    }

    PresentationCar made;
    CarRig rig(test::prefabCarScene(made));
    ASSERT_TRUE(rig.built);
    auto* renderer = rig.car().wheelRecord(1)->rendSKDmarks->getComponent<MeshRenderer>();
    const Material& mat = *renderer->sharedMaterial();
    EXPECT_EQ(mat.shader().name, "SkidMarks");
    EXPECT_TRUE(mat.shader().depthOffset) << "drawn over the road without fighting it";
    EXPECT_FALSE(renderer->castShadows);
    ASSERT_NE(mat.getTexture("_NormalMap"), nullptr);
    EXPECT_FLOAT_EQ(mat.getFloat("_NormFactor"), 0.7f);
    EXPECT_FLOAT_EQ(mat.getFloat("_Glossiness"), 0.0f);
    EXPECT_FLOAT_EQ(mat.getFloat("_Metallic"), 0.0f);
    EXPECT_EQ(
        renderer->sharedMaterial(),
        rig.car().wheelRecord(3)->rendSKDmarks->getComponent<MeshRenderer>()->sharedMaterial())
        << "one material for the car's wheels";
    EXPECT_TRUE(marks(rig.car(), 1).isDynamic());
    EXPECT_EQ(marks(rig.car(), 1).vertexCount(), 2400);
    EXPECT_EQ(marks(rig.car(), 1).triangles(0).size(), 3u * 2400u);
}

TEST(SkidMarks, AnUnknownShaderIsReportedAndTheCarLeavesNoMarks) {
    LogCapture log;
    PresentationCar made;
    CarRig rig(test::prefabCarScene(
        made, {}, [](RavoVehicleController& c) { c.skidMarksShader = "Skid/Marks"; }));
    ASSERT_TRUE(rig.built);
    EXPECT_TRUE(log.contains(LogLevel::Error, "skid-mark shader 'Skid/Marks' does not exist"));
    EXPECT_FALSE(rig.car().enableSkidMarksOnStart);
    EXPECT_FALSE(rig.car().wheelRecord(0)->rendSKDmarks);
    rollThenLock(rig, 50.0f);  // and nothing breaks while it slides
}

TEST(SkidMarks, AWheelWithoutAWheelMeshMarksUnderItself) {
    // A car whose wheel records name no mesh: its wheel positions are never written.
    PresentationCar made;
    CarRig rig(test::dressedCarScene(
        made,
        [](const TestCourse& c, Vec3& p, float& h) {
            p = c.highSpeedStart;
            h = 0.0f;
        },
        [](RavoVehicleController& c) {
            for (int i = 0; i < 4; ++i) c.wheelRecord(i)->wheelMesh.reset();
        }));
    ASSERT_TRUE(rig.built);
    rollThenLock(rig, 60.0f);
    const Mesh& m = marks(rig.car(), 3);
    const std::vector<int> used = usedVertices(m);
    ASSERT_FALSE(used.empty());
    WheelHit hit;
    ASSERT_TRUE(rig.car().mainWheel(3)->GetGroundHit(hit));
    const int newest = SkidMarks::ringIndex(m.vertexCount(), rig.car().currentIndexes.at(3) - 1);
    const Vec3 p = m.vertices()[static_cast<std::size_t>(newest)];
    EXPECT_LT(glm::distance(Vec2(p.x, p.z), Vec2(hit.point.x, hit.point.z)), 1.0f)
        << "laid at " << p.x << ", " << p.z;
}

}  // namespace
}  // namespace sky
