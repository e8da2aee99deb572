// The car's generated model and its wiring into the car: the model holds every object the
// game looks for, at the physics car's sizes, with its fronts facing out; the generator
// writes the same bytes every time; the prefab puts each object into the record that drives
// it; a broken or foreign model is reported without stopping the car.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "content/CarModel.h"
#include "content/CarModelNames.h"
#include "content/CarPrefab.h"
#include "content/sandbox/SandboxCarVisual.h"
#include "content/sandbox/SandboxPlainCar.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/GltfModel.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TextMesh.h"
#include "support/TestSupport.h"
#include "vehicle/RavoVehicleController.h"

namespace sky {
namespace {

namespace names = carmodel;

// Checks the car's model at two levels: first as loaded data, then as live objects under a spawned
// car. The data tests load the file through model(), look nodes up by name with node(), and
// compare meshes and materials with CarBlueprint and the shared name constants. The wiring tests
// build a CarScene, which holds an engine with physics, a ground slab and one car, and compare the
// car's records with the objects found by name beneath it. Where a test reads log lines, its
// LogCapture is created ahead of the step that writes them.
void expectNear(const Vec3& a, const Vec3& b, float tolerance = 1e-3f) {
    EXPECT_LT(glm::length(a - b), tolerance) << "(" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                             << b.x << ", " << b.y << ", " << b.z << ")";
}

// A failed load is recorded with EXPECT, because ASSERT returns without a value and so cannot be
// used in a function that returns one. The caller then gets a null pointer, which is why the tests
// follow this call with ASSERT_TRUE(m).
std::shared_ptr<const GltfModel> model() {
    std::string error;
    auto m = LoadCarModel(FindModelFile(names::kModelFile), &error);
    EXPECT_TRUE(m) << error;
    return m;
}

// A missing name is recorded as a failure and node 0 is returned in its place: an index of -1 cast
// to std::size_t would read far outside the array. The model must therefore have at least one
// node. The reference points into m, so m has to outlive it.
const GltfNode& node(const GltfModel& m, const char* name) {
    const int i = m.findNode(name);
    EXPECT_GE(i, 0) << name;
    return m.nodes[static_cast<std::size_t>(std::max(i, 0))];
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// vector and no error, so two missing files would compare equal; callers have to check the size as
// well.
std::vector<std::uint8_t> bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Names are checked first, then the body's material slots, then one lamp's lit and unlit glass.
// The name checks use EXPECT, so one run lists all the missing objects, while the indices needed
// for later array accesses are asserted.
TEST(CarModelTest, TheModelHoldsEveryObjectTheGameLooksFor) {
    auto m = model();
    ASSERT_TRUE(m);
    std::vector<const char*> all = {names::kRoot,
                                    names::kBody,
                                    names::kInterior,
                                    names::kSteeringWheel,
                                    names::kGauges,
                                    names::kNeedleSpeed,
                                    names::kNeedleRpm,
                                    names::kNeedleFuel,
                                    names::kMainLightsOff,
                                    names::kMainLightsLow,
                                    names::kMainLightsHigh,
                                    names::kHeadlightsOff,
                                    names::kHeadlightsOn,
                                    names::kBrakeLightsOff,
                                    names::kBrakeLightsOn,
                                    names::kReverseLightsOff,
                                    names::kReverseLightsOn,
                                    names::kBlinkerRightOff,
                                    names::kBlinkerRightOn,
                                    names::kBlinkerLeftOff,
                                    names::kBlinkerLeftOn,
                                    names::kExhaust,
                                    names::kDoorLeft,
                                    names::kDoorRight,
                                    names::kDoorPositionLeft,
                                    names::kDoorPositionRight,
                                    names::kCentre,
                                    names::kTextDecal};
    for (const char* w : names::kWheelMeshes) all.push_back(w);
    // The braces hold pointers to the lamp tables, so the loop compiles only while all six tables
    // have the same type.
    for (const auto* pair :
         {&names::kLightMain, &names::kLightHead, &names::kLightBrake, &names::kLightReverse,
          &names::kLightBlinkerRight, &names::kLightBlinkerLeft})
        for (const char* p : *pair) all.push_back(p);
    for (const char* n : all) EXPECT_GE(m->findNode(n), 0) << n;

    // The body's material list: nine entries, the paint at 4 and 8.
    const GltfNode& body = node(*m, names::kBody);
    // A node without a mesh has a negative index here, which the cast on the next line would turn
    // into a huge one.
    ASSERT_GE(body.mesh, 0);
    const GltfMesh& shell = m->meshes[static_cast<std::size_t>(body.mesh)];
    // The size is asserted before the two paint slots are indexed, since operator[] does no range
    // check.
    ASSERT_EQ(shell.materials.size(), static_cast<std::size_t>(names::kBodyMaterialCount));
    const Material& paint = *shell.materials[names::kBodyPaintSlot];
    const Material& roof = *shell.materials[names::kBodyPaintSlot2];
    EXPECT_EQ(paint.name, "Paint");
    EXPECT_EQ(roof.color(), paint.color());
    // Material i belongs to submesh i, so a slot with no triangles would be a material the body
    // lists but does not use.
    for (std::size_t i = 0; i < shell.materials.size(); ++i) {
        EXPECT_GT(shell.mesh->triangleCount(static_cast<int>(i)), 0)
            << "body material " << i << " draws nothing";
        // The slots are plain numbers here but named constants above. If the constants moved, the
        // new paint slot would fail this check, because it would have the paint's colour; both
        // places have to change together.
        if (i != 4 && i != 8) {
            EXPECT_NE(shell.materials[i]->color(), paint.color()) << i;
        }
    }
    // Lamp glass lit and unlit share their shape and differ in their glow.
    const GltfNode& off = node(*m, names::kBrakeLightsOff);
    const GltfNode& on = node(*m, names::kBrakeLightsOn);
    ASSERT_GE(off.mesh, 0);
    ASSERT_GE(on.mesh, 0);
    const Material& unlitGlass = *m->meshes[static_cast<std::size_t>(off.mesh)].materials[0];
    const Material& litGlass = *m->meshes[static_cast<std::size_t>(on.mesh)].materials[0];
    // The vertex lists are compared exactly, without a tolerance: switching from one glass to the
    // other must not shift the lamp's shape at all.
    EXPECT_EQ(m->meshes[static_cast<std::size_t>(off.mesh)].mesh->vertices(),
              m->meshes[static_cast<std::size_t>(on.mesh)].mesh->vertices());
    EXPECT_GT(litGlass.getColor("_EmissionColor").r, 1.0f) << "glows brighter than white";
    EXPECT_EQ(unlitGlass.getColor("_EmissionColor").r, 0.0f);
}

// Expected values are computed from a default CarBlueprint, so a change to the blueprint's sizes
// fails here until the model is changed to match.
TEST(CarModelTest, TheModelHasThePhysicsCarsSizes) {
    auto m = model();
    ASSERT_TRUE(m);
    const CarBlueprint bp;
    // The wheels where the physics wheels rest, as large as they are.
    const float restY = bp.mountHeight - 0.25f * 0.5f;  // mount less half the default travel
    // The signs follow the order of kWheelMeshes: right front, left front, right rear, left rear.
    // For i = 1 they are -1 and 1, so the left front wheel is expected at x = -track / 2 and z =
    // +wheelBase / 2.
    const float side[4] = {1, -1, 1, -1}, axle[4] = {1, 1, -1, -1};
    for (int i = 0; i < 4; ++i) {
        const GltfNode& w = node(*m, names::kWheelMeshes[i]);
        EXPECT_NEAR(w.position.x, side[i] * bp.track * 0.5f, 1e-4f) << names::kWheelMeshes[i];
        EXPECT_NEAR(w.position.z, axle[i] * bp.wheelBase * 0.5f, 1e-4f) << names::kWheelMeshes[i];
        EXPECT_NEAR(w.position.y, restY, 1e-4f) << names::kWheelMeshes[i];
        // The wheel's mesh and its mirroring sit on a single child node. The count is asserted
        // because children[0] is read next.
        ASSERT_EQ(w.children.size(), 1u);
        const GltfNode& geometry = m->nodes[static_cast<std::size_t>(w.children[0])];
        EXPECT_EQ(geometry.scale.x, side[i]) << "the left wheels' rims face out";
        // These bounds are in the mesh's own space, before the child's scale is applied. Extents
        // are half sizes, so y and z compare directly with the radius, and x, along the axle, with
        // half the tyre's width.
        const Bounds b = m->meshes[static_cast<std::size_t>(geometry.mesh)].mesh->bounds();
        EXPECT_NEAR(b.extents.y, bp.wheelRadius, 0.002f);
        EXPECT_NEAR(b.extents.z, bp.wheelRadius, 0.002f);
        EXPECT_LT(b.extents.x, 0.13f) << "a tyre's half width";
    }
    // The shell around the physics body's box: as long and as wide, a cabin on top, clear of
    // the ground.
    const Bounds body =
        m->meshes[static_cast<std::size_t>(node(*m, names::kBody).mesh)].mesh->bounds();
    EXPECT_NEAR(body.max().z, bp.bodySize.z * 0.5f, 0.02f);
    EXPECT_NEAR(body.min().z, -bp.bodySize.z * 0.5f, 0.1f) << "the tail pipe pokes out a little";
    EXPECT_GT(body.min().y, 0.15f) << "ground clearance";
    // bodyCenter.y plus half of bodySize.y is the top of the physics box, so the shell has to rise
    // more than 0.4 above that box.
    EXPECT_GT(body.max().y, bp.bodyCenter.y + bp.bodySize.y * 0.5f + 0.4f) << "a cabin";
    EXPECT_LT(body.max().y, 1.5f);
    EXPECT_LT(body.max().x, bp.bodySize.x * 0.5f + 0.2f) << "mirrors included";
    expectNear(node(*m, names::kCentre).position, bp.centerOfMass);
}

// For each triangle, the normal that follows from its corner order is compared with the normals
// stored at its corners. Misfits are counted per mesh, so a failure names the mesh and says how
// many triangles are turned.
TEST(CarModelTest, EveryTriangleOfTheModelFacesTheWayItsNormalsPoint) {
    // A winding turned the wrong way anywhere (the generator, the writer's or the loader's
    // axes) shows as faces drawn from behind; the normals the file carries must agree. Only
    // slivers a fraction of a millimetre wide, where a rounded end meets its flat face, may
    // come out either way.
    auto m = model();
    ASSERT_TRUE(m);
    for (const GltfMesh& gm : m->meshes) {
        const Mesh& mesh = *gm.mesh;
        int wrong = 0, total = 0;
        for (int s = 0; s < mesh.subMeshCount(); ++s) {
            const auto& t = mesh.triangles(s);
            // Testing i + 2 against the size skips an incomplete last triple, and handles an empty
            // list without unsigned underflow.
            for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
                const Vec3 a = mesh.vertices()[t[i]], b = mesh.vertices()[t[i + 1]],
                           c = mesh.vertices()[t[i + 2]];
                const Vec3 f = glm::cross(b - a, c - a);
                // The cross product's length is twice the triangle's area. Near zero its direction
                // is mostly rounding noise, so such triangles are left out of both counts.
                if (glm::length(f) < 1e-9f) continue;
                // The sum is not normalised, because only the sign of the dot product matters.
                const Vec3 n =
                    mesh.normals()[t[i]] + mesh.normals()[t[i + 1]] + mesh.normals()[t[i + 2]];
                ++total;
                if (glm::dot(f, n) <= 0) ++wrong;
            }
        }
        EXPECT_GT(total, 0) << mesh.name;
        // Integer division sets the allowance at half a percent, rounded down: a mesh of 1000
        // triangles may have 5 wrong, and one with fewer than 200 may have none.
        EXPECT_LE(wrong, total / 200)
            << mesh.name << ": " << wrong << " of " << total << " triangles face away";
    }
}

#ifdef SKYWAY_CARGEN
// Runs the generator in two separate processes, so output that depended on memory addresses or
// other per-run state could show as a difference. The test exists only in builds that define
// SKYWAY_CARGEN, the command to run.
TEST(CarModelTest, TheGeneratorWritesTheSameFileEveryTime) {
    const std::string dir = test::tempDir("cargen");
    for (const char* name : {"/a.glb", "/b.glb"})
        ASSERT_EQ(std::system((std::string(SKYWAY_CARGEN) + " " + dir + name).c_str()), 0);
    const std::vector<std::uint8_t> a = bytesOf(dir + "/a.glb"), b = bytesOf(dir + "/b.glb");
    // Without this check, two unreadable files would both come back empty and pass the comparison
    // below.
    ASSERT_GT(a.size(), 100000u);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, bytesOf(FindModelFile(names::kModelFile)))
        << "the build's model is the generator's";
}
#endif

// ---- The car with its model ----------------------------------------------------------

struct CarScene {
    // The engine is declared first and the two pointers below it own nothing; neither may be used
    // once the scene is gone.
    Engine engine;
    GameObject* car = nullptr;
    RavoVehicleController* vehicle = nullptr;

    // The order matters: component types are registered, physics is added, the ground is built,
    // and the car comes last. The registry is global and outlasts a scene, so registration is
    // skipped when an earlier scene has already done it. The spawn is taken by value because its
    // position is overwritten; whatever position a caller sets is ignored.
    explicit CarScene(CarSpawn spawn = {}) {
        if (!ComponentRegistry::global().find("RavoSceneController"))
            registerVehicleComponents(ComponentRegistry::global());
        engine.addSystem<PhysicsWorld>();
        {
            Engine::BuildScope scope(engine);
            GameObject& ground = engine.createObject("Ground");
            // The slab is 1 thick and centred at -0.5, so its top lies at y = 0, and the car
            // spawned at 0.05 starts just above it.
            ground.transform().setPosition(Vec3(0, -0.5f, 0));
            ground.addComponent<BoxCollider>().setSize(Vec3(60, 1, 60));
        }
        spawn.position = Vec3(0, 0.05f, 0);
        car = spawnCar(engine, spawn);
        // When no car is spawned, vehicle stays null, so a test that asserts vehicle has checked
        // car as well.
        if (car) vehicle = car->getComponent<RavoVehicleController>();
    }
    // The search starts at the model's own object, so something of the same name elsewhere on the
    // car is not found. The result is null both when the car has no model and when the name is
    // absent.
    GameObject* object(const char* name) const {
        Transform* model = car->transform().find(kCarModelObject);
        return model ? find(*model, name) : nullptr;
    }
    // Depth first, the starting object included; if a name occurs twice, the first one met wins.
    static GameObject* find(Transform& t, std::string_view name) {
        if (t.gameObject().name() == name) return &t.gameObject();
        for (int i = 0; i < t.childCount(); ++i)
            if (GameObject* g = find(*t.child(i), name)) return g;
        return nullptr;
    }
};

// Compares object addresses rather than names, so a record pointing at a different object with the
// right name still fails. Most checks look at the car as spawned; the door points are read after a
// few frames have run.
TEST(CarModelTest, ThePrefabWiresTheModelIntoTheCarsRecords) {
    LogCapture log;
    CarScene s;
    ASSERT_TRUE(s.vehicle);
    RavoVehicleController& car = *s.vehicle;
    for (const LogLine& l : log.lines())
        EXPECT_EQ(l.text.find("model"), std::string::npos) << l.text;

    // This order has to match kWheelMeshes, because one index i is used for both lists below.
    const WheelClass* wheels[4] = {&car._wheels.rightFrontWheel, &car._wheels.leftFrontWheel,
                                   &car._wheels.rightRearWheel, &car._wheels.leftRearWheel};
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(wheels[i]->wheelMesh) << i;
        EXPECT_EQ(&wheels[i]->wheelMesh->gameObject(), s.object(names::kWheelMeshes[i]));
        EXPECT_FALSE(wheels[i]->wheelMesh->gameObject().getComponentInChildren<WheelCollider>(true))
            << "a wheel mesh holds no physics wheel";
    }
    EXPECT_EQ(car._steeringWheel.steeringWheelObject.get(), s.object(names::kSteeringWheel));
    const SpeedometerModel2& dash = car._speedometer._speedometerModel2;
    EXPECT_EQ(dash.masterObject.get(), s.object(names::kGauges));
    EXPECT_EQ(dash.speedometerSpeedPointer.get(), s.object(names::kNeedleSpeed));
    EXPECT_EQ(dash.speedometerRPMPointer.get(), s.object(names::kNeedleRpm));
    EXPECT_EQ(dash.speedometerFuelPointer.get(), s.object(names::kNeedleFuel));
    EXPECT_EQ(&dash.speedometerSpeedPointer->transform().parent()->gameObject(),
              dash.masterObject.get());

    // Lamp glass: unlit shown, lit hidden; light sources present and off.
    const VehicleLightsClass& l = car._lights;
    struct Glass {
        // A reference to the car's own record, so the table reads the live value; it is valid only
        // as long as the scene.
        const SceneRef& ref;
        const char* name;
        bool lit;
    };
    const Glass glass[] = {
        {l.mainLights.meshesLightOff, names::kMainLightsOff, false},
        {l.mainLights.meshesLightOn_low, names::kMainLightsLow, true},
        {l.mainLights.meshesLightOn_high, names::kMainLightsHigh, true},
        {l.headlights.meshesLightOff, names::kHeadlightsOff, false},
        {l.headlights.meshesLightOn, names::kHeadlightsOn, true},
        {l.brakeLights.meshesLightOff, names::kBrakeLightsOff, false},
        {l.brakeLights.meshesLightOn, names::kBrakeLightsOn, true},
        {l.reverseGearLights.meshesLightOff, names::kReverseLightsOff, false},
        {l.reverseGearLights.meshesLightOn, names::kReverseLightsOn, true},
        {l.flashingLights.rightFlashingLight.meshesLightOff, names::kBlinkerRightOff, false},
        {l.flashingLights.rightFlashingLight.meshesLightOn, names::kBlinkerRightOn, true},
        {l.flashingLights.leftFlashingLight.meshesLightOff, names::kBlinkerLeftOff, false},
        {l.flashingLights.leftFlashingLight.meshesLightOn, names::kBlinkerLeftOn, true}};
    for (const Glass& g : glass) {
        // Asserted because the lines below dereference the reference.
        ASSERT_TRUE(g.ref) << g.name;
        EXPECT_EQ(g.ref.get(), s.object(g.name));
        EXPECT_EQ(g.ref->activeSelf(), !g.lit) << g.name;
    }
    struct Sources {
        const std::vector<SceneRef>& list;
        LightType type;
    };
    // Each entry spells out Sources because a range-for cannot deduce a type from nested braces.
    for (const Sources& src :
         {Sources{l.mainLights.lights, LightType::Spot},
          Sources{l.headlights.lights, LightType::Spot},
          Sources{l.brakeLights.lights, LightType::Point},
          Sources{l.reverseGearLights.lights, LightType::Point},
          Sources{l.flashingLights.rightFlashingLight.light, LightType::Point},
          Sources{l.flashingLights.leftFlashingLight.light, LightType::Point}}) {
        // This also guarantees that lights[0], read after the loop, exists.
        ASSERT_EQ(src.list.size(), 2u);
        for (const SceneRef& r : src.list) {
            auto* light = r->getComponent<Light>();
            ASSERT_TRUE(light) << r->name();
            EXPECT_EQ(light->type, src.type) << r->name();
            // Lamp glass is hidden by deactivating its object, but a light source is off through
            // its component's enabled flag, so the two need different checks.
            EXPECT_FALSE(light->enabled()) << r->name() << " shines before the car's lights say so";
        }
    }
    // World z can stand for the car's own z here because the scene puts the car at z = 0 and no
    // frame has run yet.
    EXPECT_GT(l.mainLights.lights[0]->transform().position().z, 2.0f)
        << "the headlamps are at the front";
    EXPECT_LT(l.brakeLights.lights[0]->transform().position().z, -2.0f)
        << "the tail lamps at the back";

    // Exhaust, doors, body, centre, decal.
    ASSERT_EQ(car._particles.exhaustSmoke.size(), 1u);
    GameObject* pipe = car._particles.exhaustSmoke[0].smoke.get();
    ASSERT_EQ(pipe, s.object(names::kExhaust));
    ASSERT_TRUE(pipe->getComponent<ParticleSystem>());
    EXPECT_FALSE(pipe->getComponent<ParticleSystem>()->isPlaying());
    // A forward z below -0.99 allows a tilt of about 8 degrees from straight back, since
    // acos(0.99) is roughly 8.1 degrees.
    EXPECT_LT(pipe->transform().forward().z, -0.99f) << "the pipe points back";
    ASSERT_EQ(car._damage.deformMesh.meshes.size(), 1u);
    EXPECT_EQ(car._damage.deformMesh.meshes[0].get(), s.object(names::kBody));
    EXPECT_GE(
        car._damage.deformMesh.meshes[0]->getComponent<MeshRenderer>()->sharedMaterials().size(),
        9u);
    Transform* com = car._vehiclePhysicStabilizers.centerOfMass.get();
    ASSERT_TRUE(com);
    EXPECT_EQ(&com->gameObject(), s.object(names::kCentre));
    // Comparing the whole list shows that the tag is on exactly one object in the engine, and that
    // it is the model's.
    EXPECT_EQ(s.engine.findObjectsWithTag("COM"), std::vector<GameObject*>{&com->gameObject()})
        << "one centre object";
    // The point is taken into the car's space first. The car stands 0.05 above the origin, so a
    // world position would be off by fifty times the 0.001 tolerance.
    expectNear(s.car->transform().inverseTransformPoint(com->position()),
               CarBlueprint().centerOfMass);
    ASSERT_TRUE(s.object(names::kTextDecal)->getComponent<TextMesh>());

    // After start-up: the door points are the model's, driver's first, each a child of the car.
    test::runFrames(s.engine, 3, 0.02f);
    ASSERT_EQ(car.doorPosition.size(), 2u);
    EXPECT_EQ(car.doorPosition[0]->name(), names::kDoorPositionLeft);
    // The points now hang directly under the car and not under the model, so they are reached
    // through doorPosition and not through object().
    EXPECT_EQ(car.doorPosition[0]->transform().parent(), &s.car->transform());
    EXPECT_LT(
        s.car->transform().inverseTransformPoint(car.doorPosition[0]->transform().position()).x,
        -1.0f);
}

// Spawns a car with no model, then attaches one by hand with two names redirected, so that the
// report and the records can be compared with a known starting state.
TEST(CarModelTest, AModelWithoutSomeObjectsIsWiredWhereItCanAndSaysWhatIsMissing) {
    CarSpawn spawn;
    spawn.modelFile.clear();
    CarScene s(spawn);
    ASSERT_TRUE(s.vehicle);
    EXPECT_FALSE(s.car->transform().find(kCarModelObject)) << "no model asked for";

    CarModelFile file;
    // Each pair maps the usual name to the name to look up in its place. The first leads to an
    // object the model lacks, the second to one that exists but normally serves another purpose.
    file.rename = {{names::kWheelMeshes[0], "wheel.front.R"},
                   {names::kSteeringWheel, names::kNeedleFuel}};
    LogCapture log;
    Engine::BuildScope scope(s.engine);
    const CarModelReport r = AttachCarModel(s.engine, *s.vehicle, file);
    ASSERT_TRUE(r.model) << r.error;
    // One warning for two renames: the steering wheel's new name was found, so only the wheel mesh
    // is reported.
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_NE(r.warnings[0].find(
                  "ravo.glb: no object \"wheel.front.R\" for _wheels.rightFrontWheel.wheelMesh"),
              std::string::npos)
        << r.warnings[0];
    EXPECT_TRUE(log.contains(LogLevel::Warning, "wheel.front.R"));
    EXPECT_FALSE(s.vehicle->_wheels.rightFrontWheel.wheelMesh) << "left as it was";
    EXPECT_TRUE(s.vehicle->_wheels.leftFrontWheel.wheelMesh);
    EXPECT_EQ(s.vehicle->_steeringWheel.steeringWheelObject->name(), names::kNeedleFuel)
        << "renamed";
}

// Each case writes one model file, spawns a car from it, checks the logged error and then drives
// the car. The failures range from the file itself, through its JSON, to the model it names.
TEST(CarModelTest, ACarWhoseModelCannotBeReadDrivesWithoutIt) {
    const std::string dir = test::tempDir("car-model-file");
    struct Case {
        const char* name;
        std::string text;  ///< the car's model file; empty: no such file
        // A part of the expected error text; it may appear anywhere in an error line.
        std::string expected;
    };
    const std::string outside = dir + "/outside.glb";
    { std::ofstream(outside) << "glTF this is not"; }
    const Case cases[] = {
        {"no model file", "", "cannot open the car's model file: no such file"},
        // No writer: read the usual way, the car's start would wait for one for ever.
        {"a FIFO for a model file", "<fifo>",
         "cannot open the car's model file: it is a FIFO (named pipe), not a regular file"},
        {"not JSON", "{ \"model\": ",
         ": line 1, column 12: syntax error while parsing value - unexpected end of input"},
        {"not an object", "[]", "not a JSON object"},
        {"wrong type", "{ \"model\": 3 }", "/model"},
        {"no model named", "{ \"model\": \"\" }", "no model named"},
        {"missing model", R"({ "model": "models/no-such-car.glb" })",
         "no-such-car.glb: cannot open the file"},
        // A file of the assets that is no model.
        {"broken model", R"({ "model": "levels/README.md" })",
         "README.md: neither a binary glTF file"},
        // Names outside the assets are refused, whether or not there is a file.
        {"absolute model name", "{ \"model\": \"" + outside + "\" }",
         "/model: model file \"" + outside + "\": file paths are relative to the assets root"},
        {"model name climbing out", R"({ "model": "../../outside.glb" })",
         "/model: model file \"../../outside.glb\": file paths may not leave the assets root"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter gives each case its own path, so the first one, which writes nothing, really
        // has no file, and no case reads what another left behind.
        const std::string path = dir + "/model" + std::to_string(n++) + ".json";
        if (c.text == "<fifo>")
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        else if (!c.text.empty())
            std::ofstream(path) << c.text;
        // Created anew for each case and before the scene, so it sees the spawn's errors and an
        // earlier case's messages cannot satisfy the checks.
        LogCapture log;
        CarSpawn spawn;
        spawn.modelFile = path;
        CarScene s(spawn);
        ASSERT_TRUE(s.vehicle) << "the car is built all the same";
        EXPECT_FALSE(s.car->transform().find(kCarModelObject));
        EXPECT_TRUE(log.contains(LogLevel::Error, c.expected))
            << (log.lines().empty() ? "" : log.lines().back().text);
        EXPECT_TRUE(log.contains(LogLevel::Error, "Ravo: ")) << "names the car";
        EXPECT_TRUE(log.contains(LogLevel::Error, "the car has no model"));
        EXPECT_FALSE(s.vehicle->_wheels.rightFrontWheel.wheelMesh);
        // The centre of mass does not depend on the model: without one, the car still has a tagged
        // object for it.
        EXPECT_EQ(s.vehicle->_vehiclePhysicStabilizers.centerOfMass->gameObject().tag(), "COM");
        s.vehicle->AISettings._enableTheUseOfAI = true;
        s.vehicle->EnterInVehicle(true);
        for (int i = 0; i < 100; ++i) {
            // Set again before each frame, so full input holds whatever the frame does to the
            // field. The loop covers 100 * 0.02 = 2 seconds, and passing 10 km/h in that time
            // takes an average of about 1.4 m/s² from rest.
            s.vehicle->verticalInput = 1.0f;
            s.engine.runFrame(0.02f);
        }
        EXPECT_GT(s.vehicle->KMh, 10.0f);
    }
}

// Builds two visuals for the same body and wheels: one with the default look, which must find the
// model, and one naming a missing file, which must fall back to boxes.
TEST(CarModelTest, TheSandboxDrawsACarWithoutAModelWithTheModelOrWithBoxesWhenItCannot) {
    Engine engine;
    engine.addSystem<PhysicsWorld>();
    SandboxPlainCar& plain = SandboxPlainCar::build(engine, Vec3(0, 1, 0), 0);
    const std::vector<WheelCollider*> wheels(plain.wheels.begin(), plain.wheels.end());
    ASSERT_EQ(wheels.size(), 4u);

    SandboxCarVisual& drawn = SandboxCarVisual::build(engine, *plain.body, wheels);
    EXPECT_TRUE(drawn.model);
    ASSERT_EQ(drawn.wheels.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        // The views are expected in the order of kWheelMeshes, so the plain car's wheel list has
        // to follow that order too.
        EXPECT_EQ(drawn.wheels[i].view->gameObject().name(), names::kWheelMeshes[i]);
        EXPECT_FALSE(drawn.wheels[i].onBody) << "the visual's own copy";
    }
    EXPECT_EQ(drawn.hull->gameObject().name(), names::kBody);

    // Created after the first build, so the errors checked below come from the second.
    LogCapture log;
    SandboxCarLook look;
    look.modelFile = "models/no-such-car.glb";
    SandboxCarVisual& boxes = SandboxCarVisual::build(engine, *plain.body, wheels, look);
    EXPECT_FALSE(boxes.model);
    // The fallback still supplies one visual wheel for each physics wheel.
    EXPECT_EQ(boxes.wheels.size(), 4u);
    EXPECT_TRUE(log.contains(LogLevel::Error, "no-such-car.glb"));
    EXPECT_TRUE(log.contains(LogLevel::Error, "drawn as boxes"));
}

}  // namespace
}  // namespace sky
