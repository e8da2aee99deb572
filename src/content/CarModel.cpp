/*
 * Puts a glTF car model on a vehicle controller and points the controller's records at the model's
 * objects. A JSON file names the model and any renamed objects; it is read and checked first, then
 * the model is located, loaded through a cache shared by the process, and instantiated under the
 * car's transform. The new instance is indexed by object name, and wheels, gauges, lamps, smoke,
 * doors, body and centre of mass are then looked up in that index. A missing object costs a
 * warning, while a model that cannot be loaded ends the attachment before the car is changed.
 */
#include "content/CarModel.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>

#include "content/CarModelNames.h"
#include "platform/core/Engine.h"
#include "platform/core/Fields.h"
#include "platform/core/FileRead.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneFile.h"
#include "platform/core/Transform.h"
#include "platform/render/GltfModel.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TextMesh.h"
#include "vehicle/RavoVehicleController.h"

namespace sky {
namespace {

namespace fs = std::filesystem;
namespace names = carmodel;

// Loaded models by the exact path string they were asked for, so two spellings of one path make
// two entries. The map shares ownership and nothing here removes an entry, so a model stays loaded
// after the cars using it are gone.
struct ModelCache {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<const GltfModel>> models;
};

// Built on the first call; the language makes that first initialisation safe when several threads
// arrive together, and the mutex inside covers later use.
ModelCache& cache() {
    static ModelCache c;
    return c;
}

// The error-code overload keeps a missing or unreadable path from throwing; it simply counts as
// not there, as does a folder.
bool exists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

/// The objects of one model instance by name, the first of each name in tree order.
class Objects {
public:
    // The tree is walked once, here, so objects added or renamed afterwards are not found. The
    // file and the report are held by reference and must outlive this object.
    Objects(GameObject& root, const CarModelFile& file, const std::string& model,
            CarModelReport& report)
        : file_(file), model_(model), report_(report) {
        collect(root.transform());
    }

    /// The object the game calls `name`, or null with a warning naming the record field.
    GameObject* find(const char* name, const std::string& field) {
        std::string wanted = name;
        // The pass goes on with the replaced name, so renames chain in file order: with A to B
        // followed by B to C, asking for A looks for C; with the two entries swapped it looks for
        // B.
        for (const CarModelRename& r : file_.rename)
            if (r.name == wanted) wanted = r.as;
        auto it = byName_.find(wanted);
        if (it != byName_.end()) return it->second;
        report_.warnings.push_back(model_ + ": no object \"" + wanted + "\" for " + field);
        return nullptr;
    }

private:
    void collect(Transform& t) {
        // emplace leaves an existing entry alone, and a parent is entered before its children, so
        // a duplicate name deeper in the same branch never displaces the one above it.
        byName_.emplace(t.gameObject().name(), &t.gameObject());
        for (int i = 0; i < t.childCount(); ++i) collect(*t.child(i));
    }

    const CarModelFile& file_;
    std::string model_;
    CarModelReport& report_;
    std::map<std::string, GameObject*> byName_;
};

// A null object gives an empty reference, which lets lookups that may fail be passed straight in.
SceneRef ref(GameObject* o) {
    SceneRef r;
    if (o) r.reset(o);
    return r;
}

/// Lamp glass: the unlit object shows and the lit ones hide until the car's lights say
/// otherwise.
void glass(SceneRef& slot, GameObject* o, bool lit) {
    // The slot is overwritten even when the object is missing, so a reference the car had before
    // does not survive a model without that glass.
    slot = ref(o);
    if (o) o->setActive(!lit);
}

/// Light sources at the model's points, switched off; the car's light set-up gives them
/// their colour and strength.
void lightSources(Objects& objects, std::vector<SceneRef>& list, const char* const (&points)[2],
                  LightType type, float range, float spotAngle, const std::string& field) {
    // The old list goes first and missing points are skipped, so the result holds two, one or no
    // lights, and an index in it need not match the index in points.
    list.clear();
    for (const char* name : points) {
        GameObject* o = objects.find(name, field);
        if (!o) continue;
        // A light already on the object is reused and its settings overwritten, so one point never
        // carries two.
        auto* light = o->getComponent<Light>();
        if (!light) light = &o->addComponent<Light>();
        light->type = type;
        light->range = range;
        light->spotAngle = spotAngle;
        light->setEnabled(false);
        list.push_back(ref(o));
    }
}

/// Thin grey smoke from the tail pipe, not playing: the car's particle set-up starts it.
void exhaustSmoke(GameObject& pipe) {
    // A pipe that already has a particle system keeps its own settings; none of the values below
    // are applied to it.
    if (pipe.getComponent<ParticleSystem>()) return;
    auto& p = pipe.addComponent<ParticleSystem>();
    p.playOnAwake = false;
    p.emissionEnabled = false;
    p.looping = true;
    p.startLifetime = 1.2f;
    p.startSpeed = 1.5f;
    p.startSize = 0.18f;
    p.startColor = Color(0.62f, 0.62f, 0.64f, 0.35f);
    p.rateOverTime = 1;
    p.shape = ParticleShape::Cone;
    p.shapeAngle = 12;
    p.shapeRadius = 0.02f;
    p.endSizeFactor = 4;
    p.endAlphaFactor = 0;
    p.drag = 1.5f;
    p.maxParticles = 200;
    p.simulationSpace = SimulationSpace::World;
    p.randomSeed = 0x5EED;  // its own numbers: the car's random draws stay as they are
}

}  // namespace

std::string FindModelFile(const std::string& relative) {
#ifdef SKYWAY_MODELS_DIR
    constexpr std::string_view prefix = "models/";
    // Only a prefix at the very start counts: models/car.glb is tried as car.glb inside
    // SKYWAY_MODELS_DIR, while old/models/car.glb goes straight to the assets.
    if (relative.rfind(prefix, 0) == 0) {
        const std::string built =
            std::string(SKYWAY_MODELS_DIR) + "/" + relative.substr(prefix.size());
        // A file absent from that folder falls through to the asset path, which is returned
        // without checking that it exists.
        if (exists(built)) return built;
    }
#endif
    return assetPath(relative);
}

std::shared_ptr<const GltfModel> LoadCarModel(const std::string& path, std::string* error) {
    ModelCache& c = cache();
    // Held through the load as well as the lookup, so two threads wanting the same model load it
    // once; the price is that a request for any other model waits too.
    std::lock_guard lock(c.mutex);
    if (auto it = c.models.find(path); it != c.models.end()) return it->second;
    GltfReport report;
    std::shared_ptr<const GltfModel> model = LoadGltfFile(path, &report);
    // Reached only on a real load, so a model served from the cache does not repeat its warnings.
    for (const std::string& w : report.warnings) Log::warning(w);
    if (!model) {
        // Failures are not cached: the next call for this path tries the file again.
        if (error) *error = report.error;
        return nullptr;
    }
    c.models.emplace(path, model);
    return model;
}

bool ReadCarModelFile(const std::string& relative, CarModelFile& out, std::string* error) {
    const std::string path = assetPath(relative);
    // A designer's file like any other data file: only a regular file within the limit, a
    // syntax error placed by line and column.
    std::string text, why;
    if (!readDataFile(path, kMaxDataFileBytes, text, &why)) {
        if (error) *error = path + ": cannot open the car's model file: " + why;
        return false;
    }
    Json json;
    if (!parseJsonText(text, kMaxJsonDepth, json, &why)) {
        if (error) *error = path + ": " + why;
        return false;
    }
    if (!json.is_object()) {
        if (error) *error = path + ": not a JSON object";
        return false;
    }
    // Filled apart from the caller's record and moved over only after the last check, so out is
    // unchanged whenever this returns false.
    CarModelFile file;
    ReadContext ctx;
    ctx.file = path;
    if (!loadRecord(json, file, ctx)) {
        // Only the first error reaches the caller, with a plain fallback for a failure that
        // recorded none.
        if (error) *error = ctx.errors.empty() ? path + ": unreadable" : ctx.errors.front();
        return false;
    }
    for (const std::string& w : ctx.warnings) Log::warning(w);
    if (file.model.empty()) {
        if (error) *error = path + ": /model: no model named";
        return false;
    }
    // The model is an asset: named below the assets root, never anywhere else on the disk.
    if (!validAssetPath(file.model, &why)) {
        if (error) *error = path + ": /model: model file " + quotedText(file.model) + ": " + why;
        return false;
    }
    out = std::move(file);
    return true;
}

CarModelReport AttachCarModel(Engine& engine, RavoVehicleController& car,
                              const CarModelFile& file) {
    CarModelReport r;
    const std::string path = FindModelFile(file.model);
    std::shared_ptr<const GltfModel> model = LoadCarModel(path, &r.error);
    if (!model) return r;
    // The loaded model is shared and const; each car gets its own objects from it, so the changes
    // below stay with this instance.
    GameObject& root = model->instantiate(engine, &car.transform(), kCarModelObject);
    r.model = &root;
    // Must follow the instantiation, since it indexes the tree as it stands now. Its warnings go
    // into r, the report returned at the end.
    Objects objects(root, file, path, r);

    // Wheels, steering wheel, dashboard needles.
    WheelClass* wheels[4] = {&car._wheels.rightFrontWheel, &car._wheels.leftFrontWheel,
                             &car._wheels.rightRearWheel, &car._wheels.leftRearWheel};
    // Same order as the wheel pointers above, and kWheelMeshes must keep it too: index 1 is the
    // left front wheel in all three. A mismatch would put a mesh on the wrong wheel without any
    // warning.
    const char* wheelFields[4] = {"rightFrontWheel", "leftFrontWheel", "rightRearWheel",
                                  "leftRearWheel"};
    // A wheel whose object is missing keeps the mesh reference it had, unlike the lamp glass and
    // the gauges, whose references are emptied.
    for (int i = 0; i < 4; ++i)
        if (GameObject* o = objects.find(names::kWheelMeshes[i],
                                         std::string("_wheels.") + wheelFields[i] + ".wheelMesh"))
            wheels[i]->wheelMesh.reset(&o->transform());
    // The model's steering wheel and needles turn about their Z axes, the records' default;
    // a car file that chose otherwise keeps its choice.
    car._steeringWheel.steeringWheelObject =
        ref(objects.find(names::kSteeringWheel, "_steeringWheel.steeringWheelObject"));
    SpeedometerModel2& dash = car._speedometer._speedometerModel2;
    dash.masterObject =
        ref(objects.find(names::kGauges, "_speedometer._speedometerModel2.masterObject"));
    dash.speedometerSpeedPointer =
        ref(objects.find(names::kNeedleSpeed, "_speedometerModel2.speedometerSpeedPointer"));
    dash.speedometerRPMPointer =
        ref(objects.find(names::kNeedleRpm, "_speedometerModel2.speedometerRPMPointer"));
    dash.speedometerFuelPointer =
        ref(objects.find(names::kNeedleFuel, "_speedometerModel2.speedometerFuelPointer"));

    // Lamps: glass lit and unlit, and the light sources.
    VehicleLightsClass& lights = car._lights;
    glass(lights.mainLights.meshesLightOff,
          objects.find(names::kMainLightsOff, "_lights.mainLights.meshesLightOff"), false);
    glass(lights.mainLights.meshesLightOn_low,
          objects.find(names::kMainLightsLow, "_lights.mainLights.meshesLightOn_low"), true);
    glass(lights.mainLights.meshesLightOn_high,
          objects.find(names::kMainLightsHigh, "_lights.mainLights.meshesLightOn_high"), true);
    glass(lights.headlights.meshesLightOff,
          objects.find(names::kHeadlightsOff, "_lights.headlights.meshesLightOff"), false);
    glass(lights.headlights.meshesLightOn,
          objects.find(names::kHeadlightsOn, "_lights.headlights.meshesLightOn"), true);
    glass(lights.brakeLights.meshesLightOff,
          objects.find(names::kBrakeLightsOff, "_lights.brakeLights.meshesLightOff"), false);
    glass(lights.brakeLights.meshesLightOn,
          objects.find(names::kBrakeLightsOn, "_lights.brakeLights.meshesLightOn"), true);
    glass(lights.reverseGearLights.meshesLightOff,
          objects.find(names::kReverseLightsOff, "_lights.reverseGearLights.meshesLightOff"),
          false);
    glass(lights.reverseGearLights.meshesLightOn,
          objects.find(names::kReverseLightsOn, "_lights.reverseGearLights.meshesLightOn"), true);
    FlashingLightTypeClass& right = lights.flashingLights.rightFlashingLight;
    FlashingLightTypeClass& left = lights.flashingLights.leftFlashingLight;
    glass(right.meshesLightOff,
          objects.find(names::kBlinkerRightOff, "rightFlashingLight.meshesLightOff"), false);
    glass(right.meshesLightOn,
          objects.find(names::kBlinkerRightOn, "rightFlashingLight.meshesLightOn"), true);
    glass(left.meshesLightOff,
          objects.find(names::kBlinkerLeftOff, "leftFlashingLight.meshesLightOff"), false);
    glass(left.meshesLightOn,
          objects.find(names::kBlinkerLeftOn, "leftFlashingLight.meshesLightOn"), true);
    // Ranges as a small car's lamps reach; the headlamps' range is what low and high beam
    // scale from.
    lightSources(objects, lights.mainLights.lights, names::kLightMain, LightType::Spot, 40, 70,
                 "_lights.mainLights.lights");
    lightSources(objects, lights.headlights.lights, names::kLightHead, LightType::Spot, 20, 80,
                 "_lights.headlights.lights");
    // The angle is 0 from here on because a point light shines all round and has no cone.
    lightSources(objects, lights.brakeLights.lights, names::kLightBrake, LightType::Point, 3, 0,
                 "_lights.brakeLights.lights");
    lightSources(objects, lights.reverseGearLights.lights, names::kLightReverse, LightType::Point,
                 5, 0, "_lights.reverseGearLights.lights");
    lightSources(objects, right.light, names::kLightBlinkerRight, LightType::Point, 2.5f, 0,
                 "rightFlashingLight.light");
    lightSources(objects, left.light, names::kLightBlinkerLeft, LightType::Point, 2.5f, 0,
                 "leftFlashingLight.light");

    // Tail pipe, doors, the dented body.
    if (GameObject* pipe = objects.find(names::kExhaust, "_particles.exhaustSmoke")) {
        // The particle system is put on the pipe before the record refers to it. The list is
        // replaced by this single entry; without a pipe object the car's earlier list stays.
        exhaustSmoke(*pipe);
        ExhaustSmokeClass e;
        e.smoke = ref(pipe);
        car._particles.exhaustSmoke = {e};
    }
    // Gathered apart so that a model with neither door leaves the car's own positions in place.
    // With just one found, the list shrinks to that one.
    std::vector<SceneRef> doors;
    for (const char* name : {names::kDoorPositionLeft, names::kDoorPositionRight})
        if (GameObject* o = objects.find(name, "doorPosition")) doors.push_back(ref(o));
    if (!doors.empty()) car.doorPosition = std::move(doors);
    if (GameObject* body = objects.find(names::kBody, "_damage.deformMesh.meshes")) {
        car._damage.deformMesh.meshes = {ref(body)};
        const auto* renderer = body->getComponent<MeshRenderer>();
        // A body without a mesh renderer counts as having no materials and so gets the warning
        // too. Entries count from zero, so entry 8 needs nine of them. The body is attached either
        // way.
        const std::size_t slots = renderer ? renderer->sharedMaterials().size() : 0;
        if (slots < static_cast<std::size_t>(names::kBodyMaterialCount))
            r.warnings.push_back(path + ": the body \"" + body->name() + "\" has " +
                                 std::to_string(slots) +
                                 " materials; the paint goes to entries 4 and 8 of at least 9");
    }

    // The centre object: the body's centre of mass and what the level's volumes react to.
    if (GameObject* com = objects.find(names::kCentre, "_vehiclePhysicStabilizers.centerOfMass")) {
        // Taken before the reference moves to the new object, as it could not be reached through
        // the car afterwards.
        Transform* old = car._vehiclePhysicStabilizers.centerOfMass.get();
        com->setTag("COM");
        car._vehiclePhysicStabilizers.centerOfMass.reset(&com->transform());
        // The replaced centre is destroyed only if it is a different object carrying the COM tag,
        // so that two tagged centres do not stay on one car. An untagged one may serve another
        // purpose and is left alone.
        if (old && old != &com->transform() && old->gameObject().compareTag("COM"))
            engine.destroyImmediate(old->gameObject());
    }
    // The text decal's anchor carries the text; the player's text is put in it at start.
    if (GameObject* decal = objects.find(names::kTextDecal, "the text decal")) {
        // Text already on the anchor is kept; only its size, anchoring, alignment and colour are
        // set here.
        auto& text = decal->getComponent<TextMesh>() ? *decal->getComponent<TextMesh>()
                                                     : decal->addComponent<TextMesh>();
        text.characterSize = 0.09f;
        text.anchor = TextAnchor::MiddleCenter;
        text.alignment = TextAlign::Center;
        text.color = Color(0.96f, 0.96f, 0.94f, 1.0f);
    }
    // Warnings are logged here as well as returned, so a caller need not log them again. A load
    // failure returned earlier with its error unlogged, which leaves reporting it to the caller.
    for (const std::string& w : r.warnings) Log::warning(w);
    return r;
}

}  // namespace sky
