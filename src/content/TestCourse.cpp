/*
 * Lays out a flat driving area of static pieces in a scene and assembles a simple four-wheeled
 * body to run on it. The course builder makes the friction materials first, because the helpers
 * that add ground, boxes, inclines and terrain read them from the course being filled. Each helper
 * also appends a record of its piece, with a plain pointer to the scene object, so placement and
 * drawing data come from the same values. Spots with no object of their own, such as starts,
 * approaches and the route, are plain coordinates that must be kept in step with the pieces by
 * hand.
 */
#include "content/TestCourse.h"

#include <cmath>
#include <numbers>

#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/Terrain.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/physics/WheelCollider.h"

namespace sky {

namespace {

// Multiply radians by this to get degrees; divide degrees by it to get radians.
constexpr float kDegrees = 180.0f / std::numbers::pi_v<float>;

// Colours the sandbox draws the pieces in.
constexpr Color kGroundColour{0.42f, 0.45f, 0.40f, 1.0f};
constexpr Color kSlopeColour{0.70f, 0.62f, 0.45f, 1.0f};
constexpr Color kRampColour{0.90f, 0.55f, 0.15f, 1.0f};
constexpr Color kWallColour{0.75f, 0.20f, 0.18f, 1.0f};
constexpr Color kIceColour{0.75f, 0.90f, 1.00f, 1.0f};
constexpr Color kGravelColour{0.55f, 0.45f, 0.35f, 1.0f};
constexpr Color kTerrainColour{0.35f, 0.55f, 0.25f, 1.0f};

// Turns the box about its own centre, with `euler` in degrees. The same centre, size and angles go
// into the piece record, so moving the object later leaves that record behind.
GameObject& addBox(Engine& engine, TestCourse& course, const std::string& name, const Vec3& center,
                   const Vec3& size, const Vec3& euler, const Color& colour,
                   const PhysicMaterialRef& material, const std::string& tag = "Untagged") {
    GameObject& o = engine.createObject(name);
    o.setTag(tag);
    o.transform().setPosition(center);
    o.transform().setRotation(QuatFromEuler(euler));
    auto& box = o.addComponent<BoxCollider>();
    box.setSize(size);
    box.setSharedMaterial(material);
    course.pieces.push_back({name, CoursePiece::Kind::Box, center, size, euler, colour, &o});
    return o;
}

// An inclined box whose top face rises along +Z from `lowEdge` (the middle of its lower
// edge, on the ground) at `grade` (rise over run) for `length` metres along the incline.
GameObject& addIncline(Engine& engine, TestCourse& course, const std::string& name,
                       const Vec3& lowEdge, float grade, float length, float width, float thickness,
                       const Color& colour, Vec3* topMiddle, Vec3* uphill) {
    // `along` and `normal` are unit vectors at right angles, built from the slope angle. The box
    // centre lies half the thickness below the top face along `normal`, not straight down, which
    // keeps `lowEdge` exactly on the top face at any grade.
    const float angle = std::atan(grade);
    const Vec3 along(0.0f, std::sin(angle), std::cos(angle));
    const Vec3 normal(0.0f, std::cos(angle), -std::sin(angle));
    const Vec3 top = lowEdge + along * (length * 0.5f);
    const Vec3 center = top - normal * (thickness * 0.5f);
    if (topMiddle) *topMiddle = top;
    if (uphill) *uphill = along;
    // A positive turn about X would tip the +Z end down, hence the minus sign.
    return addBox(engine, course, name, center, Vec3(width, thickness, length),
                  Vec3(-angle * kDegrees, 0.0f, 0.0f), colour, course.asphalt);
}

// Makes the ground one box when no triangles are asked for, otherwise a flat mesh of at least that
// many triangles over the same area.
void addGround(Engine& engine, TestCourse& course, const TestCourseOptions& options) {
    // x from -300 to 300, z from -200 to 1000, top at y = 0.
    const Vec3 size(600.0f, 1.0f, 1200.0f);
    const Vec3 center(0.0f, -0.5f, 400.0f);
    if (options.groundTriangles <= 0) {
        course.ground = &addBox(engine, course, "Ground", center, size, Vec3(0.0f), kGroundColour,
                                course.asphalt);
        return;
    }
    // A square grid of quads, two triangles each, on the ground's top face.
    int n = 1;
    while (2 * n * n < options.groundTriangles) ++n;
    // Finds the smallest grid that reaches the request: for 1000 triangles, n = 22 gives only 968,
    // so n becomes 23 and the mesh has 1058.
    std::vector<Vec3> vertices;
    vertices.reserve(static_cast<std::size_t>((n + 1) * (n + 1)));
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x)
            vertices.emplace_back(-size.x * 0.5f + size.x * static_cast<float>(x) / n, 0.0f,
                                  -size.z * 0.5f + size.z * static_cast<float>(z) / n);
    std::vector<std::uint32_t> indices;
    indices.reserve(static_cast<std::size_t>(6 * n * n));
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            // Vertices are stored row by row along x, n + 1 to a row, so the next vertex in +Z is
            // one row further on. Both triangles are wound so that the cross product of their
            // first two edges points up; swapping two indices would turn the face over.
            const auto i = static_cast<std::uint32_t>(z * (n + 1) + x);
            const auto row = static_cast<std::uint32_t>(n + 1);
            indices.insert(indices.end(), {i, i + row, i + 1, i + 1, i + row, i + row + 1});
        }
    GameObject& o = engine.createObject("Ground");
    // The vertices are centred on the object and lie at height 0, so the object goes to y = 0
    // rather than to the box's centre at -0.5.
    o.transform().setPosition(Vec3(center.x, 0.0f, center.z));
    auto& mesh = o.addComponent<MeshCollider>();
    mesh.setMesh(std::move(vertices), std::move(indices));
    mesh.setSharedMaterial(course.asphalt);
    course.ground = &o;
    // The count actually built, which can exceed the one requested.
    course.groundTriangles = 2 * n * n;
    // Recorded as the same slab the box version uses, although the collider is a mesh without
    // thickness.
    course.pieces.push_back(
        {"Ground", CoursePiece::Kind::Box, center, size, Vec3(0.0f), kGroundColour, &o});
}

void addTerrain(Engine& engine, TestCourse& course) {
    // 65 samples along 64 m put the heights one metre apart.
    constexpr int kResolution = 65;
    constexpr int kMap = 32;
    const Vec3 corner(-200.0f, 0.005f, 100.0f);  // just above the ground so it is what wheels touch
    const Vec3 size(64.0f, 3.0f, 64.0f);
    auto data = std::make_shared<TerrainData>();
    data->setSize(size);
    // A gentle mound (1.5 m at its middle, level with the ground at its rim) with a ripple.
    std::vector<float> heights;
    heights.reserve(kResolution * kResolution);
    const float pi = std::numbers::pi_v<float>;
    for (int z = 0; z < kResolution; ++z)
        for (int x = 0; x < kResolution; ++x) {
            const float u = static_cast<float>(x) / (kResolution - 1);
            const float v = static_cast<float>(z) / (kResolution - 1);
            const float rim = std::sin(pi * u) * std::sin(pi * v);
            // Heights are fractions of the terrain's 3 m: at the middle the ripple term is sin(3
            // pi) = 0, leaving 0.5, or 1.5 m. Multiplying by `rim` fades the ripple out along with
            // the mound at the edges.
            heights.push_back(rim * (0.5f + 0.05f * std::sin(6.0f * pi * u)));
        }
    data->setHeights(kResolution, std::move(heights));
    // Layer 0 grass over the east half, layer 1 dirt over the west half.
    std::vector<float> weights;
    weights.reserve(kMap * kMap * 2);
    for (int z = 0; z < kMap; ++z)
        for (int x = 0; x < kMap; ++x) {
            // Columns 0 to 15 are west. Each cell holds its two weights side by side, adding up to
            // 1. The car's sounds, dust and skid marks pick grass and dirt by these layer numbers,
            // so the order must match theirs.
            const bool west = x < kMap / 2;
            weights.push_back(west ? 0.2f : 0.8f);
            weights.push_back(west ? 0.8f : 0.2f);
        }
    data->setAlphamaps(kMap, kMap, 2, std::move(weights));

    GameObject& o = engine.createObject("Terrain");
    o.transform().setPosition(corner);
    o.addComponent<Terrain>().setTerrainData(data);
    o.addComponent<TerrainCollider>().setSharedMaterial(course.asphalt);
    course.terrain = &o;
    course.terrainCenter = corner + Vec3(size.x * 0.5f, 0.0f, size.z * 0.5f);
    // The height can be sampled only after the terrain component has its data; x and z are already
    // the middle, -168 and 132.
    course.terrainCenter.y = o.getComponent<Terrain>()->sampleHeight(course.terrainCenter);
    course.pieces.push_back(
        {"Terrain", CoursePiece::Kind::Terrain, corner, size, Vec3(0.0f), kTerrainColour, &o});
}

}  // namespace

// Adds a physics world only if the engine has none, then places the pieces so that they don't
// overlap. The returned pointers refer to objects created in `engine`.
TestCourse buildTestCourse(Engine& engine, const TestCourseOptions& options) {
    if (!engine.system<PhysicsWorld>()) engine.addSystem<PhysicsWorld>();
    TestCourse course;
    course.asphalt = std::make_shared<PhysicMaterial>("Asphalt", 0.8f, 0.0f);
    course.ice = std::make_shared<PhysicMaterial>("Ice", 0.05f, 0.0f);
    course.gravel = std::make_shared<PhysicMaterial>("Gravel", 0.5f, 0.0f);

    addGround(engine, course, options);
    course.groundTop = 0.0f;

    course.slope =
        &addIncline(engine, course, "Slope", Vec3(-80.0f, 0.0f, 40.0f), course.slopeGrade, 60.0f,
                    20.0f, 2.0f, kSlopeColour, &course.slopeSpot, &course.slopeUphill);

    // A 3.5 degree kicker 8 m long: at 80 km/h a body leaves its lip about half a metre up
    // and lands some 10 m on.
    const float rampGrade = std::tan(3.5f / kDegrees);
    Vec3 rampTop, rampAlong;
    course.ramp = &addIncline(engine, course, "Ramp", Vec3(40.0f, 0.0f, 100.0f), rampGrade, 8.0f,
                              8.0f, 1.0f, kRampColour, &rampTop, &rampAlong);
    // `rampTop` is halfway up the 8 m incline, so 4 m more reaches the upper edge, at 8 * sin(3.5
    // degrees), about 0.49 m. Change this 4 together with the ramp's length.
    course.rampLip = rampTop + rampAlong * 4.0f;
    course.rampApproach = Vec3(40.0f, 0.0f, 40.0f);

    course.wallLaneStart = Vec3(120.0f, 0.0f, 0.0f);
    course.wall =
        &addBox(engine, course, "Wall", Vec3(120.0f, 2.0f, 300.0f + course.wallThickness * 0.5f),
                Vec3(20.0f, 4.0f, course.wallThickness), Vec3(0.0f), kWallColour, course.asphalt);
    // The middle of the face a car hits, not of the box. Shifting the box by half its thickness
    // keeps that face at z = 300 however thick the wall is.
    course.wallCenter = Vec3(120.0f, 2.0f, 300.0f);

    // Patches stand 1 cm proud of the ground so a wheel on them touches them, not the ground.
    course.icePatch = &addBox(engine, course, "IcePatch", Vec3(-30.0f, -0.04f, 40.0f),
                              Vec3(20.0f, 0.1f, 40.0f), Vec3(0.0f), kIceColour, course.ice);
    course.iceCenter = Vec3(-30.0f, 0.01f, 40.0f);
    // The tag is what the car's gravel sounds, dust and skid marks look for; the material only
    // sets the friction.
    course.gravelPatch =
        &addBox(engine, course, "GravelPatch", Vec3(27.5f, -0.04f, 40.0f), Vec3(15.0f, 0.1f, 40.0f),
                Vec3(0.0f), kGravelColour, course.gravel, "Gravel");
    course.gravelCenter = Vec3(27.5f, 0.01f, 40.0f);

    addTerrain(engine, course);

    // The skid pad and the high-speed run are areas of bare ground. The run ends at z = 990, 10 m
    // short of the ground's edge.
    course.skidPadCenter = Vec3(150.0f, 0.0f, 600.0f);
    course.skidPadRadius = 40.0f;
    course.highSpeedStart = Vec3(0.0f, 0.0f, 250.0f);
    course.highSpeedLength = 740.0f;

    course.start = Vec3(0.0f, 0.0f, 0.0f);
    course.startHeading = 0.0f;
    // Clockwise seen from above: up between the ice and the gravel, across beyond the ramp, then
    // back between the ramp and the wall's lane.
    course.route = {{0.0f, 0.0f, 10.0f},   {0.0f, 0.0f, 160.0f},  {15.0f, 0.0f, 200.0f},
                    {60.0f, 0.0f, 210.0f}, {85.0f, 0.0f, 180.0f}, {85.0f, 0.0f, 30.0f},
                    {60.0f, 0.0f, -20.0f}, {15.0f, 0.0f, -20.0f}};
    return course;
}

// Height of the body's origin over the ground with the springs at their target position. The wheel
// centre then hangs travel * (1 - target) below its mount: a radius of 0.35, travel of 0.2, target
// of 0.5 and mount height of 0.45 give 0.35 + 0.1 - 0.45 = 0. Mass and spring strength play no
// part.
float testBodyRestHeight(const TestBodyOptions& o) {
    return o.wheelRadius + o.travel * (1.0f - o.targetPosition) - o.mountHeight;
}

// `position` is where the body's origin goes, with no search for the ground, so a caller wanting
// it at rest adds the rest height itself. The build scope opens before the first object is created
// and lasts until the return, so nothing wakes with wheels still to be added.
WheeledBody buildTestBody(Engine& engine, const Vec3& position, float headingDegrees,
                          const TestBodyOptions& o) {
    if (!engine.system<PhysicsWorld>()) engine.addSystem<PhysicsWorld>();
    WheeledBody made;
    Engine::BuildScope scope(engine);
    GameObject& root = engine.createObject("WheeledBody");
    root.transform().setPosition(position);
    root.transform().setRotation(AngleAxis(headingDegrees, kWorldUp));
    auto& rb = root.addComponent<Rigidbody>();
    rb.setMass(o.mass);
    rb.setCenterOfMass(o.centerOfMass);
    rb.setContinuousCollisionDetection(o.continuousCollisionDetection);
    rb.setInterpolation(true);
    rb.configureVehicleSubsteps(o.speedThreshold, o.stepsBelow, o.stepsAbove);
    auto& chassis = root.addComponent<BoxCollider>();
    chassis.setSize(o.chassisSize);
    chassis.setCenter(o.chassisCenter);
    made.object = &root;
    made.body = &rb;
    made.chassis = &chassis;

    // Left comes before right here, the reverse of the game car's order. The loop relies on it:
    // even indices are left and the first two are front, so 2 is rear left, and `made.wheels`
    // keeps the same order.
    static const char* const kNames[4] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
    for (int i = 0; i < 4; ++i) {
        GameObject& w = engine.createObject(kNames[i], &root.transform());
        const float x = (i % 2 == 0 ? -0.5f : 0.5f) * o.track;
        const float z = (i < 2 ? 0.5f : -0.5f) * o.wheelBase;
        w.transform().setLocalPosition(Vec3(x, o.mountHeight, z));
        auto& wheel = w.addComponent<WheelCollider>();
        wheel.setRadius(o.wheelRadius);
        wheel.setMass(o.wheelMass);
        wheel.setWheelDampingRate(o.wheelDampingRate);
        wheel.setSuspensionDistance(o.travel);
        wheel.setSuspensionSpring({o.spring, o.damper, o.targetPosition});
        // The game's default curves with its standard stiffnesses.
        wheel.setForwardFriction({1.0f, 1.5f, 1.5f, 1.0f, o.forwardStiffness});
        wheel.setSidewaysFriction({0.2f, 1.0f, 0.5f, 0.75f, o.sidewaysStiffness});
        made.wheels[i] = &wheel;
    }
    return made;
}

}  // namespace sky
