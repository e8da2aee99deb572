// What the course draws is what the car touches: for every piece type (and the obstacles and
// props that stand on the road) a ray cast onto the drawn surface, at every drawn triangle,
// meets a collider within 1 cm of where the triangle is drawn. Decals drawn over the road
// meet the road under them; only foliage and water are drawn without a collider.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "CourseFixture.h"
#include "content/course/CourseMover.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RaycastHit.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"

namespace sky {
namespace {

using test::joined;

struct PieceCase {
    const char* name;
    const char* pieces;  ///< the level's "pieces"
    const char* extra;   ///< more of the level
};

/// The worst miss over every triangle drawn by the course's objects, and how many were cast.
struct Misses {
    int rays = 0;
    int missed = 0;
    float worst = 0.0f;
    std::string where;
    std::set<std::string> layers;  ///< names of the drawn layers checked
};

bool drawnWithoutCollider(const std::string& layer) {
    return layer == "Foliage" || layer == "Water";
}

bool decal(const std::string& layer) {
    return layer.rfind("Markings", 0) == 0 || layer == "Kerbs";
}

/// Casts at every drawn triangle of `object` (`sidesOnly`: those not facing up or down).
void castOnto(PhysicsWorld& world, const GameObject& object, const std::string& label, Misses& m,
              bool sidesOnly = false) {
    const auto* filter = object.getComponent<MeshFilter>();
    ASSERT_NE(filter, nullptr) << label;
    const Mesh& mesh = *filter->sharedMesh();
    const Mat4 toWorld = object.transform().localToWorldMatrix();
    const auto& v = mesh.vertices();
    const auto& idx = mesh.triangles(0);
    m.layers.insert(label);
    for (std::size_t t = 0; t + 2 < idx.size(); t += 3) {
        const Vec3 a = Vec3(toWorld * Vec4(v[idx[t]], 1.0f));
        const Vec3 b = Vec3(toWorld * Vec4(v[idx[t + 1]], 1.0f));
        const Vec3 c = Vec3(toWorld * Vec4(v[idx[t + 2]], 1.0f));
        const Vec3 cross = glm::cross(b - a, c - a);
        if (glm::length(cross) < 1e-6f) continue;  // a sliver: nothing to aim at
        const Vec3 n = glm::normalize(cross);      // the drawn front face
        if (sidesOnly && std::fabs(n.y) > 0.9f) continue;
        const Vec3 centre = (a + b + c) / 3.0f;
        RaycastHit hit;
        ++m.rays;
        // From just outside the face: a face drawn inside another solid (hidden, or not
        // where the collider is) is met too far away or not at all.
        const bool got = world.raycast(centre + n * 0.05f, -n, hit, 0.1f);
        const float miss = got ? glm::distance(hit.point, centre) : 1.0f;
        if (!got || miss > 0.01f) {
            ++m.missed;
            if (miss > m.worst) {
                m.worst = miss;
                m.where = label + " at (" + std::to_string(centre.x) + ", " +
                          std::to_string(centre.y) + ", " + std::to_string(centre.z) + ")" +
                          (got ? " hit " + hit.gameObject->name() : " no hit");
            }
        }
    }
}

class PieceColliders : public ::testing::TestWithParam<PieceCase> {};

TEST_P(PieceColliders, EveryDrawnTriangleHasItsColliderWithinACentimetre) {
    const PieceCase& c = GetParam();
    // The piece between two stretches of road, so both its joins are built as in a course.
    const std::string pieces = std::string(R"([{"type": "Straight", "length": 12}, )") + c.pieces +
                               R"(, {"type": "Straight", "length": 12}])";
    test::CourseRig rig(test::levelText(pieces, c.extra));
    ASSERT_TRUE(rig.built) << joined(rig.errors);
    rig.frames(1);  // movers and bodies take their first pose
    PhysicsWorld& world = *rig.engine.system<PhysicsWorld>();
    Misses m;
    for (const CourseLayerObject& l : rig.course.layers) {
        if (drawnWithoutCollider(l.layer)) continue;
        EXPECT_TRUE(l.collider || decal(l.layer)) << l.layer << " is drawn but not solid";
        castOnto(world, *l.object, l.layer, m);
    }
    for (CourseMover* mover : rig.course.movers) castOnto(world, mover->gameObject(), "mover", m);
    for (GameObject* crate : rig.course.crates) castOnto(world, *crate, "crate", m);
    EXPECT_GT(m.rays, 100);
    EXPECT_EQ(m.missed, 0) << m.missed << " of " << m.rays << " rays missed; worst " << m.worst
                           << " m, " << m.where;
}

const PieceCase kPieces[] = {
    {"Straight", R"({"type": "Straight", "length": 30, "slope": 4, "barriers": "Both"})", ""},
    {"BankedStraight", R"({"type": "Straight", "length": 40, "banking": 12})", ""},
    {"Curve", R"({"type": "Curve", "radius": 30, "angle": 70, "banking": 8})", ""},
    {"LeftCurveWithBarriers",
     R"({"type": "Curve", "radius": 25, "angle": -50, "barriers": "Both", "slope": -3})", ""},
    {"Ramp", R"({"type": "Ramp", "length": 14, "height": 2.5})", ""},
    {"RampDown", R"({"type": "Ramp", "length": 14, "height": -2})", ""},
    {"RampWithAFoot", R"({"type": "Ramp", "length": 16, "height": 2.4, "foot": 6})", ""},
    {"RampDownWithAFoot", R"({"type": "Ramp", "length": 20, "height": -2, "foot": 8})", ""},
    {"Kicker", R"({"type": "Kicker", "length": 5, "height": 1.6})", ""},
    {"GapAndLanding",
     R"({"type": "Kicker", "length": 5, "height": 1.5}, {"type": "Gap", "length": 9, "drop": 0.5},
        {"type": "Ramp", "length": 10, "height": -1})",
     ""},
    {"Bridge", R"({"type": "Bridge", "length": 25, "width": 3.8, "slope": 2})", ""},
    {"Planks", R"({"type": "Planks", "length": 18})", ""},
    {"Bumps", R"({"type": "Bumps", "length": 24, "height": 0.35, "count": 4})", ""},
    {"Tunnel", R"({"type": "Tunnel", "length": 30, "height": 5})", ""},
    {"CurvedTunnel", R"({"type": "Tunnel", "radius": 40, "angle": 45})", ""},
    {"GravelAndIce",
     R"({"type": "Straight", "length": 15, "ground": "Gravel"},
        {"type": "Straight", "length": 15, "ground": "Ice"})",
     ""},
    {"Obstacles", R"({"type": "Straight", "length": 60})",
     R"("obstacles": [{"type": "Slider", "at": 20, "travel": 4, "period": 2},
                      {"type": "Lift", "at": 32, "size": [7, 1, 1], "travel": 1.2, "phase": 0.5},
                      {"type": "Spinner", "at": 45, "size": [6, 0.8, 0.5], "speed": 90},
                      {"type": "Crates", "at": 55, "columns": 2, "rows": 2}])"},
    {"PropsAndVolumes", R"({"type": "Straight", "length": 60})",
     R"("props": [{"type": "Cone", "at": 15, "offset": 2, "count": 3, "spacing": 3},
                  {"type": "Barrier", "at": 20, "offset": -6},
                  {"type": "Chevron", "at": 25, "offset": 6, "direction": "Left"},
                  {"type": "Arrow", "at": 30, "offset": 6, "direction": "Ahead"},
                  {"type": "Tree", "at": 35, "offset": 10}, {"type": "Rock", "at": 40, "offset": -9}],
        "gasStations": [{"at": 45}],
        "deathZones": [{"at": 50, "offset": 20, "height": -6, "water": true}])"},
};

INSTANTIATE_TEST_SUITE_P(Course, PieceColliders, ::testing::ValuesIn(kPieces),
                         [](const ::testing::TestParamInfo<PieceCase>& i) {
                             return std::string(i.param.name);
                         });

TEST(PieceColliders, ARampsFootEasesOffTheRoadAndTheRampStillRisesItsHeight) {
    // Ramps up and down, each with a foot at its low end, between level road at height 0.
    // Straight down onto the surface every half metre: the height and the slope the car
    // meets there.
    test::CourseRig rig(test::levelText(R"([{"type": "Straight", "length": 10},
        {"type": "Ramp", "length": 16, "height": 2.4, "foot": 6},
        {"type": "Straight", "length": 10},
        {"type": "Ramp", "length": 20, "height": -2.4, "foot": 8},
        {"type": "Straight", "length": 10}])"));
    ASSERT_TRUE(rig.built) << joined(rig.errors);
    PhysicsWorld& world = *rig.engine.system<PhysicsWorld>();
    auto surface = [&](float z, float* slope) {
        RaycastHit hit;
        EXPECT_TRUE(world.raycast(Vec3(0.0f, 10.0f, z), Vec3(0.0f, -1.0f, 0.0f), hit, 20.0f))
            << "nothing under " << z;
        *slope = std::sqrt(1.0f - hit.normal.y * hit.normal.y) / hit.normal.y;
        return hit.point.y;
    };
    float slope = 0.0f, steepest = 0.0f, last = -1.0f;
    // Up: level at the foot, the slope growing no faster than evenly over the foot, then the
    // face's steady slope (2.4 m over the 13 m left once half the foot is taken off).
    const float face = 2.4f / (16.0f - 3.0f);
    for (float z = 10.0f; z <= 26.0f; z += 0.5f) {
        const float y = surface(z, &slope);
        EXPECT_GE(y, last - 1e-3f) << "the ramp up sinks at " << z;
        last = y;
        const float in = z - 10.0f;
        EXPECT_LE(slope, face * std::min(in + 0.5f, 6.0f) / 6.0f + 0.01f) << "at " << z;
        if (in > 6.5f) {
            EXPECT_NEAR(slope, face, 0.01f) << "on the face at " << z;
        }
        steepest = std::max(steepest, slope);
    }
    EXPECT_NEAR(surface(10.1f, &slope), 0.0f, 0.01f);
    EXPECT_LT(slope, 0.03f) << "the foot does not start level";
    EXPECT_NEAR(surface(25.9f, &slope), 2.4f, 0.02f) << "the top";
    EXPECT_NEAR(steepest, face, 0.01f);
    // Down: the face first, then the foot easing back to level at the bottom.
    EXPECT_NEAR(surface(37.0f, &slope), 2.4f - 2.4f / 16.0f, 0.02f) << "a metre down the face";
    EXPECT_NEAR(surface(55.9f, &slope), 0.0f, 0.01f) << "the bottom";
    EXPECT_LT(slope, 0.03f) << "the foot does not end level";
}

TEST(PieceColliders, ConesStandOnTheirFootAndAreTouchedWhereTheyAreDrawn) {
    // A cone is loose, its body a hull: its foot rests on the road, not on the physics
    // engine's margin around the hull, and its sides are hit where they are drawn.
    test::CourseRig rig(test::levelText(R"([{"type": "Straight", "length": 40}])",
                                        R"("props": [{"type": "Cone", "at": 10, "offset": 1,
                                                       "count": 4, "spacing": 4}])"));
    ASSERT_TRUE(rig.built) << joined(rig.errors);
    ASSERT_EQ(rig.course.cones.size(), 4u);
    rig.frames(100);
    PhysicsWorld& world = *rig.engine.system<PhysicsWorld>();
    Misses m;
    for (GameObject* cone : rig.course.cones) {
        EXPECT_NEAR(cone->transform().position().y, 0.0f, 0.01f) << "a cone off the road";
        EXPECT_GT(cone->transform().up().y, 0.999f) << "a cone fell over by itself";
        castOnto(world, *cone, "cone", m, true);
    }
    EXPECT_GT(m.rays, 100);
    EXPECT_EQ(m.missed, 0) << m.missed << " of " << m.rays << " rays missed; worst " << m.worst
                           << " m, " << m.where;
}

TEST(Obstacles, MoversFollowTheirMotionsAndCratesToppleWhenHit) {
    test::CourseRig rig(
        test::levelText(R"([{"type": "Straight", "length": 80}])",
                        R"("obstacles": [{"type": "Slider", "at": 20, "travel": 4, "period": 2},
                         {"type": "Lift", "at": 30, "size": [6, 1, 1], "travel": 1.5,
                          "period": 2},
                         {"type": "Spinner", "at": 40, "size": [6, 0.8, 0.5], "speed": 90},
                         {"type": "Crates", "at": 60, "columns": 2, "rows": 2, "mass": 30}])"));
    ASSERT_TRUE(rig.built) << joined(rig.errors);
    ASSERT_EQ(rig.course.movers.size(), 3u);
    ASSERT_EQ(rig.course.crates.size(), 4u);
    const Transform& slider = rig.course.movers[0]->transform();
    const Transform& lift = rig.course.movers[1]->transform();
    const Transform& spinner = rig.course.movers[2]->transform();
    // At the start: the slider in the middle of its travel, the lift hidden in the road.
    EXPECT_NEAR(slider.position().x, 0.0f, 1e-4f);
    EXPECT_NEAR(lift.position().y + 0.5f, -0.05f, 1e-4f) << "the lift's top";
    rig.frames(25);  // a quarter of their period
    EXPECT_NEAR(slider.position().x, 2.0f, 1e-3f);
    EXPECT_NEAR(lift.position().y + 0.5f, -0.05f + 0.75f, 1e-3f);
    rig.frames(25);
    EXPECT_NEAR(slider.position().x, 0.0f, 1e-3f);
    EXPECT_NEAR(lift.position().y + 0.5f, -0.05f + 1.5f, 1e-3f) << "fully up";
    const Vec3 turned = spinner.forward();
    EXPECT_NEAR(turned.x, 1.0f, 1e-3f) << "a quarter turn after a second at 90 degrees/s";

    // A heavy body thrown at the stack knocks it over.
    const Vec3 before = rig.course.crates[3]->transform().position();
    GameObject& ram = rig.engine.createObject("Ram");
    ram.transform().setPosition(Vec3(0.0f, 0.8f, 52.0f));
    ram.addComponent<BoxCollider>().setSize(Vec3(1.8f, 1.2f, 3.0f));
    auto& body = ram.addComponent<Rigidbody>();
    body.setMass(1500.0f);
    body.setVelocity(Vec3(0.0f, 0.0f, 15.0f));
    rig.frames(60);
    const Vec3 after = rig.course.crates[3]->transform().position();
    EXPECT_GT(glm::distance(after, before), 1.0f) << "the top crate did not move";
}

TEST(PieceColliders, EveryPieceTypeIsAmongTheCases) {
    // A new piece type must come with a case above.
    std::set<std::string> covered;
    for (const PieceCase& c : kPieces)
        for (std::string_view name : enumNames(PieceType{}))
            if (std::string(c.pieces).find("\"" + std::string(name) + "\"") != std::string::npos)
                covered.insert(std::string(name));
    for (std::string_view name : enumNames(PieceType{}))
        EXPECT_TRUE(covered.count(std::string(name))) << name << " has no collider case";
}

TEST(PieceColliders, SurfacesCarryTheirGroundsTagAndPhysicsMaterial) {
    // A car's ground entry finds a surface by tag or by material; both must name the ground.
    test::CourseRig rig(test::levelText(R"([{"type": "Straight", "length": 20},
        {"type": "Straight", "length": 20, "ground": "Gravel"},
        {"type": "Bridge", "length": 20}, {"type": "Straight", "length": 20, "ground": "Ice"}])"));
    ASSERT_TRUE(rig.built) << joined(rig.errors);
    PhysicsWorld& world = *rig.engine.system<PhysicsWorld>();
    const std::pair<float, GroundKind> spots[] = {{10.0f, GroundKind::Asphalt},
                                                  {30.0f, GroundKind::Gravel},
                                                  {50.0f, GroundKind::Wood},
                                                  {70.0f, GroundKind::Ice}};
    for (const auto& [z, kind] : spots) {
        RaycastHit hit;
        ASSERT_TRUE(world.raycast(Vec3(0.5f, 2.0f, z), -kWorldUp, hit, 5.0f));
        EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
        EXPECT_EQ(hit.gameObject->tag(), groundName(kind));
        EXPECT_EQ(hit.collider->sharedMaterial(),
                  rig.course.grounds[static_cast<std::size_t>(kind)]);
        EXPECT_EQ(hit.collider->sharedMaterial()->name, groundName(kind));
    }
    // Ice is slippery next to asphalt.
    EXPECT_LT(
        rig.course.grounds[static_cast<std::size_t>(GroundKind::Ice)]->dynamicFriction,
        rig.course.grounds[static_cast<std::size_t>(GroundKind::Asphalt)]->dynamicFriction * 0.3f);
}

TEST(PieceColliders, StaticGeometryIsMergedIntoOneObjectPerMaterial) {
    // Many pieces of one ground are one drawn object, so a course costs few draw calls.
    std::string pieces = "[";
    for (int i = 0; i < 40; ++i)
        pieces +=
            std::string(i ? ", " : "") + (i % 2 ? R"({"type": "Curve", "radius": 40, "angle": 20})"
                                                : R"({"type": "Straight", "length": 25})");
    pieces += "]";
    test::CourseRig rig(test::levelText(pieces));
    ASSERT_TRUE(rig.built) << joined(rig.errors);
    std::set<std::string> names;
    for (const CourseLayerObject& l : rig.course.layers)
        EXPECT_TRUE(names.insert(l.layer).second) << l.layer << " twice";
    EXPECT_LE(rig.course.layers.size(), 12u);
}

}  // namespace
}  // namespace sky
