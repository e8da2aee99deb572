// The places of a course: its trigger volumes stand where the file puts them (along a
// straight and along a bend), carry the component the file names when it is registered, and
// report a car's centre object entering them; the start and the route lie where the file says.
#include <gtest/gtest.h>

#include <cmath>

#include "CourseFixture.h"
#include "content/course/CourseMover.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneFile.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RaycastHit.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace sky {
namespace {

using test::joined;

/// Stands in for the game's volume behaviours: it keeps its fields and what entered it.
class VolumeProbe : public Component {
public:
    int fuel = 0;
    std::string label;
    std::vector<std::string> entered;  ///< tags of the colliders that entered

    template <class V>
    void fields(V& v) {
        v("fuel", fuel);
        v("label", label);
    }
    void onTriggerEnter(Collider& other) override { entered.push_back(other.gameObject().tag()); }
};

void expectNear(const Vec3& got, const Vec3& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-3f) << what;
}

void expectVolume(const CourseVolume& v, const Vec3& centre, const Vec3& size, float heading) {
    ASSERT_NE(v.object, nullptr);
    EXPECT_EQ(v.object->name(), v.kind);
    ASSERT_NE(v.trigger, nullptr);
    EXPECT_TRUE(v.trigger->isTrigger());
    expectNear(v.object->transform().position(), centre, v.kind.c_str());
    expectNear(v.trigger->size(), size, v.kind.c_str());
    const Vec3 forward = v.object->transform().forward();
    EXPECT_NEAR(std::atan2(forward.x, forward.z) * kRad2Deg, heading, 1e-2f) << v.kind;
}

const char* const kStraightCourse = R"([{"type": "Straight", "length": 100},
    {"type": "Gap", "length": 10, "drop": 1}, {"type": "Straight", "length": 60}])";

TEST(CourseVolumes, StandWhereTheFilePutsThem) {
    test::CourseRig rig(test::levelText(kStraightCourse, R"(
        "finish": {"at": -10, "offset": 1, "size": [10, 6, 4]},
        "deathZones": [{"at": 50, "offset": 5, "height": -2, "size": [20, 4, 10],
                        "heading": 30, "water": true}],
        "gasStations": [{"at": 80, "offset": -2, "size": [8, 5, 10]}],
        "outOfMap": {"margin": 40, "below": 20, "above": 30})"));
    ASSERT_TRUE(rig.built) << joined(rig.errors);
    const CourseBuild& c = rig.course;
    EXPECT_NEAR(c.length, 170.0f, 1e-3f);

    // The far side of the gap lies a metre lower: the finish stands on it.
    expectVolume(*c.volume("Finish"), Vec3(1.0f, -1.0f + 3.0f, 160.0f), Vec3(10, 6, 4), 0.0f);
    const auto zones = c.volumesOf("DeathZone");
    ASSERT_EQ(zones.size(), 2u) << "the water and the pit under the gap";
    expectVolume(*zones[0], Vec3(5.0f, -4.0f, 50.0f), Vec3(20, 4, 10), 30.0f);
    // The pit: from 1.2 m under the lower lip down to a metre into the ground (5 m down),
    // across the road and 4 m beyond each edge, lip to lip along it.
    expectVolume(*zones[1], Vec3(0.0f, (-2.2f - 6.0f) * 0.5f, 105.0f), Vec3(16.0f, 3.8f, 10.0f),
                 0.0f);
    expectVolume(*c.volume("GasStation"), Vec3(-2.0f, 2.5f, 80.0f), Vec3(8, 5, 10), 0.0f);

    // The outer volume: everything built, with the margins.
    const CourseVolume& out = *c.volume("OutOfMap");
    const Vec3 lo = c.boundsMin - Vec3(40.0f, 20.0f, 40.0f);
    const Vec3 hi = c.boundsMax + Vec3(40.0f, 30.0f, 40.0f);
    expectVolume(out, (lo + hi) * 0.5f, hi - lo, 0.0f);
    EXPECT_LE(c.boundsMin.z, 0.0f);
    EXPECT_GE(c.boundsMax.z, 170.0f);
    EXPECT_LE(c.boundsMin.y, -6.0f) << "the pit is inside the map";

    // What a physics query sees: the finish's top from above, the water's surface drawn at
    // the death zone's top.
    PhysicsWorld& world = *rig.engine.system<PhysicsWorld>();
    RaycastHit hit;
    // (Beside the arch's banner, which spans the line itself.)
    ASSERT_TRUE(world.raycast(Vec3(1.0f, 20.0f, 161.5f), -kWorldUp, hit, 30.0f, true));
    EXPECT_EQ(hit.gameObject->name(), "Finish");
    EXPECT_NEAR(hit.point.y, 5.0f, 1e-3f);
    bool water = false;
    for (const CourseLayerObject& l : c.layers) water |= l.layer == "Water";
    EXPECT_TRUE(water);

    // The car's place and the autopilot's points along the centre line.
    expectNear(c.start, Vec3(0.0f, 0.0f, 6.0f), "start");
    EXPECT_NEAR(c.startHeading, 0.0f, 1e-3f);
    ASSERT_EQ(c.route.size(), 18u);
    expectNear(c.route[5].position, Vec3(0.0f, 0.0f, 50.0f), "route");
    expectNear(c.route[17].position, Vec3(0.0f, -1.0f, 170.0f), "route's end");
    EXPECT_EQ(c.route[5].speedKMh, c.level.road.speed);
}

TEST(CourseVolumes, FollowTheBendTheyStandOn) {
    // A quarter turn to the right of radius 50 from the origin: halfway round, the road heads
    // 45 degrees right of +Z and lies on the circle about (50, 0, 0).
    const float half = 50.0f * kPi * 0.25f;
    test::CourseRig rig(test::levelText(
        R"([{"type": "Curve", "radius": 50, "angle": 90}, {"type": "Straight", "length": 30}])",
        R"("gasStations": [{"at": )" + std::to_string(half) + R"(, "offset": 2}],
           "start": {"at": )" +
            std::to_string(half) + R"(, "heading": 10},
           "route": [{"at": )" +
            std::to_string(half) + R"(, "offset": -1, "speed": 33}])"));
    ASSERT_TRUE(rig.built) << joined(rig.errors);
    const float r = std::sqrt(0.5f);
    const Vec3 onArc(50.0f - 50.0f * r, 0.0f, 50.0f * r);
    const Vec3 right(r, 0.0f, -r);
    expectVolume(*rig.course.volume("GasStation"), onArc + right * 2.0f + Vec3(0, 2.5f, 0),
                 Vec3(8, 5, 10), 45.0f);
    expectNear(rig.course.start, onArc, "start");
    EXPECT_NEAR(rig.course.startHeading, 55.0f, 1e-2f);
    ASSERT_EQ(rig.course.route.size(), 1u);
    expectNear(rig.course.route[0].position, onArc - right, "route point");
    EXPECT_EQ(rig.course.route[0].speedKMh, 33.0f);
}

TEST(CourseVolumes, CarryTheComponentTheFileNamesAndReportTheCarsCentre) {
    ComponentRegistry registry;
    registry.add<VolumeProbe>("Finish");
    registry.add<VolumeProbe>("GasStation");
    registry.add<VolumeProbe>("DeathOfMap");
    CourseBuildOptions options;
    options.registry = &registry;
    test::CourseRig rig(test::levelText(kStraightCourse, R"(
        "finish": {"at": -10, "component": "Finish", "fields": {"label": "end"}},
        "pits": {"component": "DeathOfMap", "fields": {"label": "pit"}},
        "gasStations": [{"at": 80, "component": "GasStation", "fields": {"fuel": 20}}],
        "outOfMap": {"component": "OutOfMap"})"),
                        options);
    ASSERT_TRUE(rig.built) << joined(rig.errors);
    auto* finish = dynamic_cast<VolumeProbe*>(rig.course.volume("Finish")->behaviour);
    ASSERT_NE(finish, nullptr);
    EXPECT_EQ(finish->label, "end");
    EXPECT_EQ(&finish->gameObject(), rig.course.volume("Finish")->object);
    auto* station = dynamic_cast<VolumeProbe*>(rig.course.volume("GasStation")->behaviour);
    ASSERT_NE(station, nullptr);
    EXPECT_EQ(station->fuel, 20);
    // The pit under the gap carries what the file gives every pit.
    auto* pit = dynamic_cast<VolumeProbe*>(rig.course.volume("DeathZone")->behaviour);
    ASSERT_NE(pit, nullptr);
    EXPECT_EQ(pit->label, "pit");
    // A type this build does not have: the volume stays, without it, and the file is told.
    EXPECT_EQ(rig.course.volume("OutOfMap")->behaviour, nullptr);
    EXPECT_EQ(rig.course.volume("OutOfMap")->component, "OutOfMap");
    EXPECT_NE(joined(rig.warnings)
                  .find("test.json: /outOfMap/component: no component type "
                        "\"OutOfMap\" is registered"),
              std::string::npos)
        << joined(rig.warnings);

    // A car's centre object (a small collider tagged "COM" on a body) falls into the finish.
    GameObject& car = rig.engine.createObject("Car");
    // Off the line itself, where the arch's banner would catch it.
    car.transform().setPosition(rig.course.volume("Finish")->center + Vec3(0, 6, 1.5f));
    car.addComponent<Rigidbody>().setMass(100.0f);
    GameObject& com = rig.engine.createObject("CenterOfMass", &car.transform());
    com.setTag("COM");
    com.addComponent<SphereCollider>().setRadius(0.3f);
    rig.frames(80);
    ASSERT_EQ(finish->entered.size(), 1u);
    EXPECT_EQ(finish->entered.front(), "COM");
    EXPECT_TRUE(station->entered.empty());
}

TEST(CourseVolumes, ComponentFieldsOfTheWrongKindFailTheBuildByPlace) {
    ComponentRegistry registry;
    registry.add<VolumeProbe>("GasStation");
    CourseBuildOptions options;
    options.registry = &registry;
    test::CourseRig rig(test::levelText(kStraightCourse, R"(
        "gasStations": [{"at": 80}, {"at": 120, "component": "GasStation",
                                     "fields": {"fuel": "lots"}}])"),
                        options);
    EXPECT_FALSE(rig.built);
    EXPECT_NE(joined(rig.errors).find("test.json: /gasStations/1/fields/fuel: expected an integer"),
              std::string::npos)
        << joined(rig.errors);
    EXPECT_EQ(rig.engine.find("Course"), nullptr);
    EXPECT_EQ(rig.engine.find("GasStation"), nullptr);
}

TEST(CourseMover, IsReadFromASceneFileWithItsMotion) {
    ComponentRegistry registry;
    registerCourseComponents(registry);
    Engine engine;
    SceneLoadOptions options;
    options.registry = &registry;
    options.log = false;
    const SceneLoadResult r = SceneFile::loadText(engine, R"({"objects": [{"name": "Gate",
        "components": [{"type": "CourseMover", "fields": {"motion": "Lift", "travel": 3,
        "period": 2, "origin": [1, 0, 4]}}]}]})",
                                                  "movers.json", options);
    ASSERT_TRUE(r.ok()) << (r.errors.empty() ? "" : r.errors.front());
    auto* mover = engine.findObjectOfType<CourseMover>();
    ASSERT_NE(mover, nullptr);
    EXPECT_EQ(mover->motion, CourseMover::Motion::Lift);
    EXPECT_EQ(mover->travel, 3.0f);
    // Half a cycle on, a lift is at the top of its travel.
    EXPECT_NEAR(mover->positionAt(1.0).y - mover->positionAt(0.0).y, 3.0f, 1e-4f);
    const SceneLoadResult bad = SceneFile::loadText(
        engine, R"({"objects": [{"name": "G", "components": [{"type": "CourseMover",
        "fields": {"motion": "Wobble"}}]}]})",
        "movers.json", options);
    EXPECT_FALSE(bad.ok());
}

}  // namespace
}  // namespace sky
