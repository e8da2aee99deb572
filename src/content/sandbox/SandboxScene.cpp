#include "content/sandbox/SandboxScene.h"

#include <map>

#include "content/sandbox/SandboxCarVisual.h"
#include "content/sandbox/SandboxChaseCamera.h"
#include "content/sandbox/SandboxCourseLook.h"
#include "content/sandbox/SandboxEngineSound.h"
#include "content/sandbox/SandboxPlainCar.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/EngineSoundLoop.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"

namespace sky {
namespace {

void buildSharedCourse(Engine& engine, SandboxScene& s) {
    s.course = buildTestCourse(engine);
    s.start.position = s.course.start + kWorldUp * 0.6f;
    s.start.headingDegrees = s.course.startHeading;
}

/// The course paints its grounds by material (so asphalt, gravel and ice differ), and its
/// obstacles that share the road's material by their own colours (so a ramp stands out from
/// the road it rises from).
std::map<const GameObject*, Color> obstacleColours(const TestCourse& course) {
    std::map<const GameObject*, Color> out;
    for (const CoursePiece& p : course.pieces) {
        if (!p.object || p.object == course.ground || p.kind != CoursePiece::Kind::Box) continue;
        const auto* c = p.object->getComponent<Collider>();
        if (c && c->sharedMaterial() == course.asphalt) out[p.object] = p.colour;
    }
    return out;
}

}  // namespace

bool BuildSandboxScene(Engine& engine, const SandboxSceneOptions& options, SandboxScene* out) {
    if (!engine.system<PhysicsWorld>()) engine.addSystem<PhysicsWorld>();
    Engine::BuildScope scope(engine);
    SandboxScene s;
    if (options.course) {
        if (!options.course(engine, s.start)) return false;
        AddSandboxCourseLook(engine);
    } else {
        buildSharedCourse(engine, s);
        AddSandboxCourseLook(engine, obstacleColours(s.course));
    }

    GameObject& sunObject = engine.createObject("Sun");
    // Low and from the side, so the car throws a shadow the chase camera can see.
    sunObject.transform().setRotation(LookRotation(Vec3(0.35f, -0.75f, 0.55f)));
    s.sun = &sunObject.addComponent<Light>();
    s.sun->type = LightType::Directional;
    s.sun->color = Color(1.0f, 0.96f, 0.9f, 1.0f);
    s.sun->shadows = LightShadows::Soft;
    s.sun->shadowStrength = 0.8f;

    s.plainCar = &SandboxPlainCar::build(engine, s.start.position, s.start.headingDegrees);
    s.car = &s.plainCar->gameObject();
    s.visual = &SandboxCarVisual::build(
        engine, *s.plainCar->body,
        {s.plainCar->wheels.begin(), s.plainCar->wheels.end()});

    // The feeder first, so every frame it hands over the speed before the loop sets pitch.
    s.sound = &s.car->addComponent<SandboxEngineSound>();
    s.car->addComponent<EngineSoundLoop>();

    GameObject& driverObject = engine.createObject("SandboxDriver");
    s.driver = &driverObject.addComponent<SandboxDriver>();
    s.driver->car = s.plainCar;
    s.driver->script = options.script;

    GameObject& cam = engine.createObject("Main Camera");
    cam.setTag("MainCamera");
    s.camera = &cam.addComponent<Camera>();
    s.camera->fieldOfView = 60;
    s.camera->nearClipPlane = 0.3f;
    s.camera->farClipPlane = 900;
    s.camera->clearFlags = CameraClearFlags::Skybox;
    cam.addComponent<AudioListener>();
    s.chase = &cam.addComponent<SandboxChaseCamera>();
    s.chase->target = s.car;
    // Placed now, not at its first frame, so whoever reads the camera before then (a test,
    // the first render) sees the car.
    s.chase->snap();

    if (out) *out = s;
    return true;
}

void RegisterSandboxScene(Engine& engine) {
    engine.scenes().add(kSandboxSceneName, kSandboxBuildIndex,
                        [](Engine& e) { return BuildSandboxScene(e); });
}

}  // namespace sky
