#include "game/LevelCourse.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <regex>
#include <set>

#include "content/CarPrefab.h"
#include "content/course/CourseBuilder.h"
#include "content/sandbox/SandboxCarVisual.h"
#include "content/sandbox/SandboxCourseLook.h"
#include "game/ButtonSound.h"
#include "game/ClapSound.h"
#include "game/DeathOfMap.h"
#include "game/Finish.h"
#include "game/FlowScenes.h"
#include "game/FlowUi.h"
#include "game/GameMusic.h"
#include "game/GasStation.h"
#include "game/KeltGauges.h"
#include "game/LevelAutopilot.h"
#include "game/Levels.h"
#include "game/Mirrors.h"
#include "game/OutOfMap.h"
#include "game/Restart.h"
#include "platform/audio/AudioClips.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Prefab.h"
#include "platform/core/SceneFile.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiImage.h"
#include "scene/RavoAIFollowTargetExample.h"
#include "scene/RavoSceneController.h"
#include "scene/SimpleRuteExample.h"
#include "scene/TouchUiPreviewScene.h"
#include "services/AdmobService.h"
#include "vehicle/DriveScript.h"
#include "vehicle/DriveScriptPlayer.h"
#include "vehicle/RavoVehicleController.h"
#include "vehicle/TelemetryRecorder.h"
#include "vehicle/presentation/VehicleCameraRig.h"
#include "vehicle/presentation/VehicleCameraSpectator.h"

namespace sky {
namespace {

constexpr float kFadeSeconds = 0.8f;  ///< s of game time from clear to black

GameObject& volume(Engine& engine, const std::string& name, const Vec3& center, const Vec3& size) {
    GameObject& o = engine.createObject(name);
    o.transform().setPosition(center);
    auto& box = o.addComponent<BoxCollider>();
    box.setSize(size);
    box.setIsTrigger(true);
    return o;
}

/// A painted box that is only seen (the finish banner, the fuel stop's marker).
void paint(Engine& engine, GameObject& parent, const Vec3& localCenter, const Vec3& size,
           const Color& colour) {
    GameObject& o = engine.createObject("Look", &parent.transform());
    o.transform().setLocalPosition(localCenter);
    o.addComponent<MeshFilter>(CreateCubeMesh(size));
    auto material = std::make_shared<Material>("Standard");
    material->setColor(colour);
    o.addComponent<MeshRenderer>().setSharedMaterial(std::move(material));
}

/// A sound player of its own object: not positional, started by code only.
AudioSource& player(GameObject& o, const char* clip, bool loop) {
    auto& s = o.addComponent<AudioSource>();
    s.setPlayOnAwake(false);
    s.setClip(AudioClips::get(clip));
    s.setLoop(loop);
    s.setSpatialBlend(0.0f);
    return s;
}

/// The full-screen fade that the out-of-map and death volumes play; its end restarts the
/// level. Drawn over everything else of the level.
Animator& fadeOverlay(Engine& engine) {
    GameObject& canvas = flowui::canvas(engine, "FadeCanvas", 50);
    RectTransform& fade = flowui::fill(engine, "Fade", canvas.transform());
    auto& image = fade.gameObject().addComponent<UiImage>();
    image.color = Color(0.0f, 0.0f, 0.0f, 0.0f);
    image.raycastTarget = false;  // clear, it must not take the touches meant for the controls
    auto& animator = fade.gameObject().addComponent<Animator>();
    AnimatorState& state = animator.addState("FadeIn");
    state.addTrack(AnimatedProperty::Alpha).key(0.0f, Vec4(0.0f)).key(kFadeSeconds, Vec4(1.0f));
    fade.gameObject().addComponent<Restart>().afterState = "FadeIn";
    return animator;
}

/// The speed and the level, top left.
GameObject& hudPanel(Engine& engine, GameObject& hudCanvas) {
    RectTransform& panel =
        flowui::rect(engine, "KeltGauges", hudCanvas.transform(), Vec2(0.0f, 1.0f),
                     Vec2(230.0f, -95.0f), Vec2(400.0f, 150.0f));
    const Color shade(0.0f, 0.0f, 0.0f, 0.35f);
    flowui::image(engine, "Backdrop", panel.transform(), Vec2(0.5f), Vec2(0.0f),
                  Vec2(400.0f, 150.0f), shade);
    flowui::label(engine, "levelText", panel.transform(), Vec2(0.5f), Vec2(0.0f, 35.0f),
                  Vec2(360.0f, 56.0f), "Level", 40.0f, TextAnchor::MiddleLeft);
    flowui::label(engine, "kmhText", panel.transform(), Vec2(0.5f), Vec2(0.0f, -30.0f),
                  Vec2(360.0f, 70.0f), "0 km/h", 56.0f, TextAnchor::MiddleLeft);
    panel.gameObject().addComponent<KeltGauges>();
    return panel.gameObject();
}

void standInNotice(Engine& engine, int level, GameObject& hudCanvas) {
    const std::string what = Levels::sceneName(level) +
                             ": the level's own course is not built yet; a plain straight "
                             "to the finish stands in for it";
    Log::info(what);
    flowui::label(engine, "StandIn", hudCanvas.transform(), Vec2(0.5f, 1.0f), Vec2(0.0f, -40.0f),
                  Vec2(1400.0f, 50.0f),
                  "STAND-IN COURSE: LEVEL " + std::to_string(level) + " IS NOT BUILT YET", 30.0f,
                  TextAnchor::MiddleCenter, Color(1.0f, 0.85f, 0.3f, 1.0f));
}

/// The level's own cameras beside the course, after the car's own in the camera key's
/// order. They are off until the key reaches them; the car's start-up readies them with the
/// rest (their listeners, the recorded start poses).
void addLevelCameras(Engine& engine, const CourseBuild& course, RavoVehicleController& car) {
    using Kind = CameraTypeClass::RotType;
    for (std::size_t i = 0; i < course.cameras.size(); ++i) {
        const CourseCameraSpot& spot = course.cameras[i];
        GameObject& o = engine.createObject("LevelCamera" + std::to_string(i));
        o.transform().setPositionAndRotation(spot.position, spot.rotation);
        auto& camera = o.addComponent<Camera>();
        camera.fieldOfView = 60.0f;
        camera.farClipPlane = 1500.0f;
        camera.depth = VehicleCameraRig::kCameraDepth;
        o.setActive(false);
        CameraTypeClass entry;
        entry._camera.reset(&o);
        entry.rotationType = spot.follow ? Kind::FixedCamera : Kind::LookAtThePlayer;
        entry.volume = spot.volume;
        car._cameras.cameras.push_back(entry);
    }
}

/// Where a level that cannot be played leaves the player: what is wrong, each message
/// naming the file and the place in it, and the way back to the menu.
void errorScreen(Engine& engine, int level, const std::vector<std::string>& problems) {
    flowui::backdropCamera(engine, Color(0.12f, 0.05f, 0.05f, 1.0f)).addComponent<AudioListener>();
    GameObject& canvas = flowui::canvas(engine, "LevelErrorCanvas", 60);
    flowui::label(engine, "Title", canvas.transform(), Vec2(0.5f, 1.0f), Vec2(0.0f, -110.0f),
                  Vec2(1700.0f, 100.0f), "LEVEL " + std::to_string(level) + " CANNOT BE PLAYED",
                  64.0f);
    std::string text;
    constexpr std::size_t kShown = 8;  // the rest are in the log
    for (std::size_t i = 0; i < problems.size() && i < kShown; ++i)
        text += (i ? "\n" : "") + printableText(problems[i], 160);
    if (problems.size() > kShown)
        text += "\n... and " + std::to_string(problems.size() - kShown) + " more in the log";
    flowui::label(engine, "Errors", canvas.transform(), Vec2(0.5f), Vec2(0.0f, 20.0f),
                  Vec2(1800.0f, 640.0f), text, 28.0f, TextAnchor::MiddleLeft,
                  Color(1.0f, 0.8f, 0.75f, 1.0f));
    Button& back =
        flowui::button(engine, "menu", canvas.transform(), Vec2(0.5f, 0.0f), Vec2(0.0f, 110.0f),
                       Vec2(520.0f, 100.0f), "MAIN MENU", Color(0.25f, 0.45f, 0.85f, 1.0f));
    Engine* e = &engine;
    back.onClick.addListener([e] { e->loadScene(kMainMenuBuildIndex); });
}

/// How the car grips on the course's grounds, by the tag the kit gives each ground's road;
/// the paved grounds keep the car's own grip.
void addCourseGrounds(RavoVehicleController& car) {
    struct Grip {
        const char* tag;
        float forward, sideways, torque;
    };
    static constexpr Grip grips[] = {
        {"Gravel", 1.0f, 0.7f, 0.8f}, {"Dirt", 1.1f, 0.9f, 0.9f}, {"Grass", 0.9f, 0.7f, 0.8f},
        {"Snow", 0.6f, 0.45f, 0.6f},  {"Ice", 0.3f, 0.25f, 0.4f},
    };
    auto& grounds = car._groundFriction.grounds;
    for (const Grip& g : grips) {
        const bool known = std::any_of(grounds.begin(), grounds.end(),
                                       [&](const auto& e) { return e.groundTag == g.tag; });
        if (known) continue;  // the car's file says it
        GroundFrictionSubClass entry;
        entry.name = g.tag;
        entry.groundTag = g.tag;
        entry.forwardFriction = g.forward;
        entry.sidewaysFriction = g.sideways;
        entry.torqueInThisGround = g.torque;
        grounds.push_back(entry);
    }
}

/// The game's behaviour of a volume the kit made: the one the file named, or put on it now
/// when the file named none (or one this build lacks).
template <class T>
T& behaviourOn(GameObject& volume) {
    if (T* t = volume.getComponent<T>()) return *t;
    return volume.addComponent<T>();
}

}  // namespace

std::vector<int> levelFilesPresent() {
    std::set<int> found;
    const std::regex name("level([0-9][0-9])\\.json");
    for (const std::string& root : assetRoots()) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(root + "/levels", ec)) {
            std::smatch m;
            const std::string file = entry.path().filename().string();
            if (std::regex_match(file, m, name)) {
                const int n = std::stoi(m[1].str());
                if (n >= 1 && n <= kLevelsWithFiles) found.insert(n);
            }
        }
    }
    return {found.begin(), found.end()};
}

std::string levelFileOf(int level) {
    if (level < 1 || level > kLevelsWithFiles) return {};
    char name[32];
    std::snprintf(name, sizeof name, "levels/level%02d.json", level);
    return name;
}

bool BuildLevelCourse(Engine& engine, int level, const LevelCourseOptions& options,
                      LevelCourse* out, std::vector<std::string>* errors) {
    if (!engine.system<PhysicsWorld>()) engine.addSystem<PhysicsWorld>();
    std::vector<std::string> problems;
    std::optional<DriveScript> script;
    if (!options.driveFile.empty()) {
        std::string error;
        script = DriveScript::load(options.driveFile, &error);
        if (!script) problems.push_back(error);
    }

    // A level that cannot be built as asked leaves nothing of itself behind but the screen
    // that says why.
    const std::vector<GameObject*> before = engine.rootObjects();
    auto fail = [&] {
        for (const std::string& p : problems) Log::error(p);
        if (errors) errors->insert(errors->end(), problems.begin(), problems.end());
        std::vector<GameObject*> made;
        for (GameObject* o : engine.rootObjects())
            if (std::find(before.begin(), before.end(), o) == before.end()) made.push_back(o);
        engine.destroyImmediate(made);
        errorScreen(engine, level, problems);
        return false;
    };

    LevelCourse made;
    std::shared_ptr<CourseBuild> course;
    const bool fromFile = !options.courseFile.empty() || options.courseLevel;
    if (fromFile && problems.empty()) {
        // The kit's messages are told here with the rest, so each is logged once.
        CourseBuildOptions kit;
        kit.log = false;
        course = std::make_shared<CourseBuild>();
        const std::string name =
            options.courseFile.empty() ? Levels::sceneName(level) : options.courseFile;
        const bool built =
            options.courseLevel
                ? buildCourse(engine, *options.courseLevel, name, kit, course.get(), &problems)
                : buildCourse(engine, name, kit, course.get(), &problems);
        for (const std::string& w : course->warnings) Log::warning(w);
        if (!built && problems.empty())
            problems.push_back(name + ": the course could not be built");
        if (!problems.empty()) return fail();
        made.course = course;
    }

    const float length = std::max(options.length, 10.0f);
    const float width = std::max(options.width, 4.0f);
    made.start = course ? course->start : Vec3(0.0f, 0.6f, 0.0f);
    {
        // Wired completely before anything wakes: the car registers with the controller and
        // the controller finds its references when the scope closes.
        Engine::BuildScope scope(engine);

        if (!course) {
            // From 15 m behind the start to 25 m past the finish, or as far as asked.
            const float ahead = options.roadLength > 0.0f ? options.roadLength : length + 25.0f;
            GameObject& road = engine.createObject("Road");
            road.transform().setPosition(Vec3(0.0f, -0.5f, (ahead - 15.0f) * 0.5f));
            road.addComponent<BoxCollider>().setSize(Vec3(width, 1.0f, ahead + 15.0f));
        }

        GameObject* ui = nullptr;
        if (problems.empty()) {
            ui = Prefab::instantiate(engine, kLevelUiPrefab, nullptr, Json::object(), &problems);
            if (!ui)
                problems.push_back(Levels::sceneName(level) + ": the level UI could not be placed");
        }
        GameObject* carObject = nullptr;
        if (problems.empty()) {
            CarSpawn spawn;
            spawn.position = made.start;
            if (course) spawn.headingDegrees = course->startHeading;
            spawn.overridesFile = options.carFile;
            carObject = spawnCar(engine, spawn, &problems);
        }
        if (!problems.empty()) return fail();

        auto* car = carObject->getComponent<RavoVehicleController>();
        made.car = car;
        // The trigger volumes answer to the car's centre alone: a small ball inside the body,
        // so the finish, the outer volume and the death zones see one point of the car.
        // The centre is wherever the car keeps it: on the body, or deep in the car's model.
        if (Transform* com = car->_vehiclePhysicStabilizers.centerOfMass.get();
            com && com->gameObject().compareTag("COM"))
            made.centre = &com->gameObject();
        if (made.centre) made.centre->addComponent<SphereCollider>().setRadius(0.15f);
        if (course) addCourseGrounds(*car);
        // The steering wheel, the dials and their needles throw their shadows inside the
        // cab, where nobody sees them: the shadow pass is spared their draws.
        for (GameObject* inside : {car->_steeringWheel.steeringWheelObject.get(),
                                   car->_speedometer._speedometerModel2.masterObject.get()})
            if (inside)
                for (MeshRenderer* r : inside->getComponentsInChildren<MeshRenderer>(true))
                    r->castShadows = false;
        if (course) addLevelCameras(engine, *course, *car);
        if (options.tune) options.tune(*car);

        auto* controller = ui->getComponent<RavoSceneController>();
        made.controller = controller;
        controller->startingVehicleName = carObject->name();
        controller->_StartingMode = options.autopilot
                                        ? RavoSceneController::StartMode::AIInControl
                                        : RavoSceneController::StartMode::StartInTheVehicle;
        controller->disableVehicleByDistance = false;
        controller->car.reset(carObject);

        made.fade = &fadeOverlay(engine);
        if (course) {
            for (const CourseVolume& v : course->volumes) {
                if (v.kind == "Finish" && !made.finish) made.finish = v.object;
                if (v.kind == "OutOfMap" && !made.outerVolume) made.outerVolume = v.object;
                if (v.kind == "DeathZone") made.deathZones.push_back(v.object);
                if (v.kind == "GasStation") made.gasStations.push_back(v.object);
            }
            if (!made.finish || !made.outerVolume) {
                problems.push_back(course->file + ": the course has no " +
                                   (made.finish ? "outer volume" : "finish"));
                return fail();
            }
        } else {
            made.finish =
                &volume(engine, "Finish", Vec3(0.0f, 3.0f, length), Vec3(width, 6.0f, 3.0f));
            made.outerVolume = &volume(engine, "OutOfMap", Vec3(0.0f, 10.0f, length * 0.5f + 5.0f),
                                       Vec3(width + 16.0f, 30.0f, length + 60.0f));
            for (std::size_t i = 0; i < options.deathZones.size(); ++i) {
                const LevelVolume& z = options.deathZones[i];
                made.deathZones.push_back(
                    &volume(engine, "DeathZone" + std::to_string(i + 1), z.center, z.size));
            }
            for (std::size_t i = 0; i < options.gasStations.size(); ++i) {
                const LevelVolume& g = options.gasStations[i];
                GameObject& stop =
                    volume(engine, "GasStation" + std::to_string(i + 1), g.center, g.size);
                stop.addComponent<GasStation>().fuel = g.fuel;
                made.gasStations.push_back(&stop);
            }
        }
        behaviourOn<Finish>(*made.finish).control.reset(ui);
        auto& outOfMap = behaviourOn<OutOfMap>(*made.outerVolume);
        outOfMap.animator.reset(made.fade);
        outOfMap.car.reset(carObject);
        outOfMap.sceneController.reset(ui);
        controller->outOfMap.reset(made.outerVolume);
        for (GameObject* zone : made.deathZones) {
            auto& death = behaviourOn<DeathOfMap>(*zone);
            death.animator.reset(made.fade);
            death.car.reset(carObject);
            death.sceneController.reset(ui);
            death.outOfMap.reset(&outOfMap);
        }
        for (GameObject* stop : made.gasStations) behaviourOn<GasStation>(*stop);

        GameObject& soundtrack = engine.createObject("Soundtrack");
        soundtrack.setTag("GameMusic");
        player(soundtrack, "level_music", true);
        soundtrack.addComponent<GameMusic>();
        controller->soundtrack.reset(&soundtrack);
        GameObject& clap = engine.createObject("Applause");
        clap.setTag("ClapSFX");
        player(clap, "applause", false);
        clap.addComponent<ClapSound>();
        GameObject& click = engine.createObject("ButtonClick");
        player(click, "button_click", false);
        click.addComponent<ButtonSound>();
        controller->btnClickSFX.reset(&click);

        AdmobService::create(engine);

        GameObject& hud = flowui::canvas(engine, "HudCanvas", -1);
        made.hud = &hudPanel(engine, hud);
        car->_speedometer._speedometerModel1.canvas_Gauges.reset(made.hud);
        if (!course && options.standInNotice) standInNotice(engine, level, hud);

        if (script) {
            // A drive file plays through the controller, as the player's keys would.
            controller->driverScript = DriveScriptPlayer(std::move(*script));
        } else if (options.autopilot && course) {
            car->AISettings._enableTheUseOfAI = true;
            auto& pilot = carObject->addComponent<LevelAutopilot>();
            pilot.car.reset(car);
            for (const CourseRoutePoint& p : course->route)
                pilot.route.push_back({p.position, p.speedKMh});
        } else if (options.autopilot) {
            car->AISettings._enableTheUseOfAI = true;
            GameObject& target = engine.createObject("RouteTarget");
            target.transform().setPosition(Vec3(0.0f, 0.5f, 8.0f));
            auto& route = target.addComponent<SimpleRuteExample>();
            route.positions = {Vec3(0.0f, 0.5f, 8.0f), Vec3(0.0f, 0.5f, length + 25.0f)};
            route.moveSpeed = 12.0f;
            auto& follower = carObject->addComponent<RavoAIFollowTargetExample>();
            follower._target.reset(&target.transform());
        }
        if (!options.telemetryFile.empty()) {
            // After the car, so each row holds what the car has just decided.
            auto& telemetry = engine.createObject("Telemetry").addComponent<TelemetryRecorder>();
            telemetry.car.reset(car);
            std::string error;
            if (!telemetry.open(options.telemetryFile, &error)) {
                problems.push_back(error);
                return fail();
            }
        }

        if (options.look || course) {
            if (!course) {
                // Only the road is solid and unpainted here; the volumes are triggers. A
                // course from a file brings its own look, its arch and its fuel stops' canopies.
                AddSandboxCourseLook(engine);
                AddSandboxSun(engine);
                paint(engine, *made.finish, Vec3(0.0f, 2.5f, 0.0f), Vec3(width, 0.6f, 0.3f),
                      Color(0.95f, 0.95f, 0.95f, 1.0f));
                paint(engine, *made.finish, Vec3(0.0f, -2.98f, 0.0f), Vec3(width, 0.02f, 1.0f),
                      Color(0.9f, 0.9f, 0.9f, 1.0f));
                for (const float side : {-1.0f, 1.0f})
                    paint(engine, *made.finish, Vec3(side * width * 0.5f, -0.5f, 0.0f),
                          Vec3(0.3f, 5.0f, 0.3f), Color(0.85f, 0.1f, 0.1f, 1.0f));
                for (GameObject* g : made.gasStations) {
                    const Vec3 size = g->getComponent<BoxCollider>()->size();
                    paint(engine, *g, Vec3(0.0f, -size.y * 0.5f + 0.01f, 0.0f),
                          Vec3(size.x, 0.02f, size.z), Color(0.95f, 0.75f, 0.1f, 1.0f));
                }
            }
            std::vector<WheelCollider*> wheels;
            for (int i = 0; i < 4; ++i) wheels.push_back(car->mainWheel(i));
            const CarBlueprint blueprint;
            SandboxCarLook look;
            look.bodySize = blueprint.bodySize;
            look.bodyCentre = blueprint.bodyCenter;
            look.wheelRadius = blueprint.wheelRadius;
            SandboxCarVisual::build(engine, *carObject->getComponent<Rigidbody>(), wheels, look);
            AddCarMirrors(engine, *carObject, hud.transform());

            // The level is seen through the car's own cameras; with nobody at the wheel
            // (the autopilot) a spectator keeps the car's chase camera on.
            if (options.autopilot) {
                GameObject& watcher = engine.createObject("Spectator");
                watcher.addComponent<VehicleCameraSpectator>().car.reset(car);
            }
        }
    }
    if (out) *out = made;
    return true;
}

}  // namespace sky
