#include "content/CarPrefab.h"

#include "content/CarModel.h"
#include "customisation/ColorApply.h"
#include "customisation/TextApply.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneFile.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "scene/RavoAIFollowTargetExample.h"
#include "scene/RavoSceneController.h"
#include "scene/SimpleRuteExample.h"
#include "vehicle/CarOverrides.h"
#include "vehicle/RavoVehicleController.h"
#include "vehicle/presentation/GaugeValues.h"
#include "vehicle/presentation/KeltGaugesOriginal.h"
#include "vehicle/presentation/KeltSuspensionSpringMesh.h"
#include "vehicle/presentation/VehicleCameraRig.h"
#include "vehicle/presentation/VehicleCameraSpectator.h"

namespace sky {
namespace {

// ---- the car's cameras ----------------------------------------------------------------------

/// The cameras a player steps through, in this order: the chase behind the car (where every
/// drive starts), a chase from further back and higher up, the driver's seat (muffled, and
/// leaning out of the window when looking far left), an orbit the look input swings round
/// the car that drifts back to a three-quarter chase when left alone, and a camera on the
/// bonnet. All of them ride on the car until it starts; a level adds world-placed cameras
/// of its own. A car file that lists cameras keeps its list.
void addCarCameras(Engine& engine, GameObject& root, RavoVehicleController& car,
                   const CarBlueprint& bp) {
    VehicleCamerasClass& rig = car._cameras;
    if (!rig.cameras.empty()) return;
    using Kind = CameraTypeClass::RotType;
    const float roof = bp.bodyCenter.y + bp.bodySize.y * 0.5f;
    const float tail = bp.bodyCenter.z - bp.bodySize.z * 0.5f;
    const float nose = bp.bodyCenter.z + bp.bodySize.z * 0.5f;

    // What the outside cameras look at and orbit: just above the roof, so the car sits in
    // the lower middle of the picture with the road ahead above it.
    GameObject& target = engine.createObject("CameraTarget", &root.transform());
    target.transform().setLocalPosition(Vec3(0.0f, roof + 0.25f, 0.0f));
    rig.cameraSettings.optionalTarget.reset(&target);

    struct Mount {
        const char* name;
        Kind kind;
        Vec3 position;  ///< m, in the car's frame
        float volume;
        bool inside;
    };
    const Mount mounts[] = {
        {"ChaseCamera", Kind::FollowPlayer, Vec3(0.0f, roof + 1.5f, tail - 4.5f), 1.0f, false},
        {"FarChaseCamera", Kind::FollowPlayer, Vec3(0.0f, roof + 3.0f, tail - 9.0f), 0.8f, false},
        // The driver's head, on the left of the cabin, below the roof line.
        {"CabCamera", Kind::ETS_StyleCamera,
         Vec3(-bp.track * 0.22f, roof + 0.1f, bp.bodyCenter.z - bp.bodySize.z * 0.05f), 1.0f, true},
        {"OrbitCamera", Kind::OrbitalThatFollows, Vec3(4.0f, roof + 1.2f, tail - 3.5f), 0.9f,
         false},
        {"HoodCamera", Kind::StraightStop, Vec3(0.0f, roof + 0.1f, nose - 1.1f), 1.0f, false},
    };
    for (const Mount& m : mounts) {
        GameObject& o = engine.createObject(m.name, &root.transform());
        o.transform().setLocalPosition(m.position);
        // The outside cameras face the car from the start, so the first picture, drawn before
        // any camera has moved, shows it; the bonnet and the cab look straight ahead.
        if (!m.inside && m.kind != Kind::StraightStop)
            o.transform().setLocalRotation(
                LookRotation(target.transform().localPosition() - m.position));
        auto& camera = o.addComponent<Camera>();
        camera.fieldOfView = 60.0f;
        camera.farClipPlane = 1500.0f;
        camera.depth = VehicleCameraRig::kCameraDepth;
        o.addComponent<AudioListener>();
        CameraTypeClass entry;
        entry._camera.reset(&o);
        entry.rotationType = m.kind;
        entry.volume = m.volume;
        entry.internalCamera = m.inside;
        rig.cameras.push_back(entry);
    }
}

}  // namespace

namespace {

// ---- sounds ---------------------------------------------------------------------------------

/// The car's clips, all from the sound library (synthesised by tools/soundgen), and the
/// grounds that sound their own: the course's gravel (by its tag) and the terrain's grass and
/// dirt layers (by texture). Asphalt has no kind of its own, so it skids on the standard
/// squeal. A car file may change any of this.
void giveCarItsSounds(RavoVehicleController& car) {
    VehicleSoundsClass& s = car._sounds;
    s.engineSound = "engine_loop";
    s.blinkingSound = "blinker_tick";
    s.hornSound = "horn";
    s.reverseSirenSound = "reverse_siren";
    s.handBrakeSound = "handbrake";
    s.collisionSounds = {"collision_1", "collision_2", "collision_3"};
    s.wheelImpactSound = "wheel_knock";
    s.windSound = "wind_loop";
    // Heard from about 40 km/h on, full at 180 km/h (the record's own default stays silent
    // below 155 km/h, faster than most of a course is driven).
    s.sensibilityWindSound = 0.025f;
    s.airBrakeSound = "air_brake";

    VehicleGroundSoundsClass& g = car._groundSounds;
    g.standardSkidSound = "tyre_squeal";
    g.groundSounds.clear();
    GroundSoundsClass gravel;
    gravel.name = "Gravel";
    gravel.groundTag = "Gravel";
    gravel.groundSound = "gravel_roll";
    gravel.volumeSound = 0.5f;
    gravel.skiddingSound = "gravel_skid";
    g.groundSounds.push_back(gravel);
    GroundSoundsClass grass;
    grass.name = "Grass";
    grass.terrainTextureIndices = {0};
    grass.groundSound = "grass_roll";
    grass.volumeSound = 0.35f;
    grass.skiddingSound = "grass_skid";
    g.groundSounds.push_back(grass);
    GroundSoundsClass dirt;
    dirt.name = "Dirt";
    dirt.terrainTextureIndices = {1};
    dirt.groundSound = "gravel_roll";
    dirt.volumeSound = 0.3f;
    dirt.skiddingSound = "gravel_skid";
    dirt.volumeSkid = 0.6f;
    g.groundSounds.push_back(dirt);
}

// ---- what the car shows beyond its model ---------------------------------------------------

/// A particle system on its own object below the car, not playing: the car's particle
/// set-up starts and stops it. Each has its own seed, so adding one never shifts the car's
/// own random draws.
ParticleSystem& carParticles(Engine& engine, Transform& parent, const char* name, const Vec3& at,
                             const Vec3& eulerDegrees, std::uint64_t seed) {
    GameObject& o = engine.createObject(name, &parent);
    o.transform().setLocalPosition(at);
    o.transform().setLocalEulerAngles(eulerDegrees);
    auto& p = o.addComponent<ParticleSystem>();
    p.playOnAwake = false;
    p.emissionEnabled = false;
    p.looping = true;
    p.shape = ParticleShape::Cone;
    p.simulationSpace = SimulationSpace::World;
    p.randomSeed = seed;
    return p;
}

/// Engine smoke from under the bonnet once the car is badly hurt, the dust its wheels throw
/// up on the course's gravel and the terrain's dirt, and skid marks with furrows of their own
/// colour on both. The exhaust and the lamps come with the model. A car file may change any
/// of this.
void giveCarItsLooks(Engine& engine, GameObject& root, RavoVehicleController& car,
                     const CarBlueprint& bp) {
    const float bonnet = bp.bodyCenter.y + bp.bodySize.y * 0.35f;
    const float engineBay = bp.bodyCenter.z + bp.bodySize.z * 0.33f;
    ParticleSystem& smoke = carParticles(engine, root.transform(), "EngineSmoke",
                                         Vec3(0.0f, bonnet, engineBay), Vec3(-90, 0, 0), 0xD0A6E);
    smoke.startColor = Color(0.12f, 0.12f, 0.12f, 0.7f);
    smoke.startSize = 0.7f;
    smoke.startSpeed = 2.0f;
    smoke.startLifetime = 2.5f;
    smoke.shapeAngle = 12.0f;
    smoke.shapeRadius = 0.3f;
    smoke.endSizeFactor = 4.0f;
    smoke.endAlphaFactor = 0.0f;
    smoke.maxParticles = 300;
    car._particles.damageSmoke = {SceneRef(&smoke.gameObject())};

    // The template stays switched off itself: every wheel gets a copy per dusty ground,
    // thrown up and back from the tyre's contact.
    ParticleSystem& dust =
        carParticles(engine, root.transform(), "WheelDust", Vec3(0.0f), Vec3(-60, 180, 0), 0xD057);
    dust.startSize = 1.6f;
    dust.startSpeed = 1.5f;
    dust.startLifetime = 3.0f;
    dust.shapeAngle = 35.0f;
    dust.shapeRadius = 0.3f;
    dust.endSizeFactor = 2.5f;
    dust.endAlphaFactor = 0.0f;
    dust.gravityModifier = 0.05f;
    dust.maxParticles = 300;
    dust.gameObject().setActive(false);
    car.wheelDustParticle.reset(&dust.gameObject());
    DustParticleClass gravelDust;
    gravelDust.groundTag = "Gravel";
    gravelDust.particleColor = Color(0.85f, 0.78f, 0.64f, 0.0f);  // opaque once set up
    DustParticleClass dirtDust;
    dirtDust.terrainTextureIndices = {1};
    dirtDust.particleColor = Color(0.55f, 0.42f, 0.28f, 0.0f);
    car._groundParticles = {gravelDust, dirtDust};

    car.skidMarksShader = "SkidMarks";
    OtherGroundClass gravelMarks;
    gravelMarks.name = "Gravel";
    gravelMarks.groundTag = "Gravel";
    gravelMarks.color = Color(0.36f, 0.27f, 0.16f, 0.0f);
    gravelMarks.opacity = 0.8f;
    OtherGroundClass dirtMarks;
    dirtMarks.name = "Dirt";
    dirtMarks.terrainTextureIndices = {1};
    dirtMarks.color = Color(0.3f, 0.22f, 0.13f, 0.0f);
    dirtMarks.opacity = 0.7f;
    car._skidMarks.otherGround = {gravelMarks, dirtMarks};
}

/// The car's model below it, wired into its records (content/CarModel.h). What the car looks
/// like never stops it from driving: a model that cannot be read is logged and left out.
void attachModel(Engine& engine, RavoVehicleController& car, const CarSpawn& spawn) {
    if (spawn.modelFile.empty()) return;
    CarModelFile file;
    std::string error;
    if (ReadCarModelFile(spawn.modelFile, file, &error)) {
        const CarModelReport report = AttachCarModel(engine, car, file);
        if (report.model) return;
        error = report.error;
    }
    Log::error(spawn.name + ": " + error + "; the car has no model");
}

/// The player's paint on the body the model wired in (the body that dents) and the player's
/// text on the model's decal, in every level and in the menu (customisation/).
void addPaintAndText(GameObject& root, RavoVehicleController& car) {
    const auto& bodies = car._damage.deformMesh.meshes;
    ColorApply::AddTo(root, bodies.empty() ? nullptr : bodies.front().get());
    TextApply::AddTo(root);
}

}  // namespace

GameObject* spawnCar(Engine& engine, const CarSpawn& spawn, std::vector<std::string>* errors) {
    const CarBlueprint& bp = spawn.blueprint;
    std::vector<std::string> problems;
    GameObject* root = nullptr;
    {
        // Wired completely before anything wakes: the controller checks its wheels at once.
        Engine::BuildScope scope(engine);
        root = &engine.createObject(spawn.name);
        root->transform().setPositionAndRotation(spawn.position,
                                                 AngleAxis(spawn.headingDegrees, kWorldUp));
        root->addComponent<Rigidbody>();
        GameObject& bodyShape = engine.createObject("Body", &root->transform());
        bodyShape.transform().setLocalPosition(bp.bodyCenter);
        bodyShape.addComponent<BoxCollider>().setSize(bp.bodySize);

        GameObject& com = engine.createObject("CenterOfMass", &root->transform());
        com.setTag("COM");
        com.transform().setLocalPosition(bp.centerOfMass);

        auto& car = root->addComponent<RavoVehicleController>();
        giveCarItsSounds(car);
        giveCarItsLooks(engine, *root, car, bp);
        auto apply = [&](const std::string& path) {
            const CarFileReport r = applyCarFile(car, path);
            problems.insert(problems.end(), r.errors.begin(), r.errors.end());
        };
        if (!spawn.recordsFile.empty()) apply(assetPath(spawn.recordsFile));
        if (!spawn.overridesFile.empty() && problems.empty()) apply(spawn.overridesFile);

        // Front right, front left, rear right, rear left.
        const char* names[4] = {"WheelFR", "WheelFL", "WheelRR", "WheelRL"};
        const float side[4] = {1, -1, 1, -1};
        const float axle[4] = {1, 1, -1, -1};
        WheelClass* records[4] = {&car._wheels.rightFrontWheel, &car._wheels.leftFrontWheel,
                                  &car._wheels.rightRearWheel, &car._wheels.leftRearWheel};
        for (int i = 0; i < 4; ++i) {
            GameObject& mount = engine.createObject(names[i], &root->transform());
            mount.transform().setLocalPosition(
                Vec3(side[i] * bp.track * 0.5f, bp.mountHeight, axle[i] * bp.wheelBase * 0.5f));
            auto& wheel = mount.addComponent<WheelCollider>();
            wheel.setRadius(bp.wheelRadius);
            records[i]->wheelCollider.reset(&wheel);
        }
        car._vehiclePhysicStabilizers.centerOfMass.reset(&com.transform());
        addCarCameras(engine, *root, car, bp);
        if (problems.empty()) attachModel(engine, car, spawn);
        if (problems.empty()) addPaintAndText(*root, car);
        if (!problems.empty()) {
            engine.destroyImmediate(*root);
            root = nullptr;
        }
    }
    if (errors) errors->insert(errors->end(), problems.begin(), problems.end());
    return root;
}

void registerVehicleComponents(ComponentRegistry& registry) {
    registry.add<RavoVehicleController>("RavoVehicleController");
    registry.add<RavoSceneController>("RavoSceneController");
    registry.add<RavoAIFollowTargetExample>("RavoAIFollowTargetExample");
    registry.add<SimpleRuteExample>("SimpleRuteExample");
    // What a scene file may place beside the car to show it: a dial overlay (or a bare set
    // of gauge values for a panel of its own), visible springs and a spectator.
    registry.add<GaugeValues>("GaugeValues");
    registry.add<KeltGaugesOriginal>("KeltGaugesOriginal");
    registry.add<KeltSuspensionSpringMesh>("KeltSuspensionSpringMesh");
    registry.add<VehicleCameraSpectator>("VehicleCameraSpectator");
}

}  // namespace sky
