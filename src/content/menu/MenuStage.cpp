#include "content/menu/MenuStage.h"

#include "content/CarPrefab.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/MathUtil.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/Renderer.h"
#include "scene/RavoSceneController.h"

namespace sky {
namespace {

GameObject& meshObject(Engine& engine, const std::string& name, Transform* parent,
                       std::shared_ptr<Mesh> mesh, Color color, float gloss) {
    GameObject& o = engine.createObject(name, parent);
    o.addComponent<MeshFilter>(std::move(mesh));
    auto material = std::make_shared<Material>("Standard");
    material->name = name;
    material->setColor(color);
    material->setFloat("_Glossiness", gloss);
    o.addComponent<MeshRenderer>().setSharedMaterial(material);
    return o;
}

Light& light(Engine& engine, const std::string& name, Transform& parent, LightType type,
             Vec3 position, Vec3 lookAt, Color color, float intensity) {
    GameObject& o = engine.createObject(name, &parent);
    o.transform().setPosition(position);
    o.transform().lookAt(lookAt);
    auto& l = o.addComponent<Light>();
    l.type = type;
    l.color = color;
    l.intensity = intensity;
    l.range = 18.0f;
    l.spotAngle = 50.0f;
    return l;
}

}  // namespace

void MenuStage::onAwake() {
    Engine& e = engine();
    Transform& root = transform();
    const Vec3 middle = root.position();

    if (Renderer* r = e.system<Renderer>()) {
        savedLook_ = r->settings();
        restoreLook_ = true;
        RenderSettings& look = r->settings();
        // A dark blue studio: the sky gradient is the ambient light, kept low so the lamps
        // model the car.
        look.skyZenith = Color(0.05f, 0.07f, 0.13f, 1.0f);
        look.skyHorizon = Color(0.14f, 0.18f, 0.30f, 1.0f);
        look.skyGround = Color(0.05f, 0.05f, 0.08f, 1.0f);
        look.ambientIntensity = 0.7f;
        look.fog = false;
        look.sunDisc = false;
        look.shadowDistance = 25.0f;
    }

    GameObject& table = meshObject(e, "Turntable", &root, CreateCylinderMesh(stageRadius, 0.3f, 64),
                                   Color(0.16f, 0.18f, 0.24f, 1.0f), 0.55f);
    table.transform().setLocalPosition(Vec3(0.0f, -0.15f, 0.0f));
    turntable_.reset(&table);
    GameObject& rim = meshObject(e, "TurntableRim", &table.transform(),
                                 CreateCylinderMesh(stageRadius + 0.12f, 0.22f, 64),
                                 Color(0.95f, 0.55f, 0.12f, 1.0f), 0.7f);
    rim.transform().setLocalPosition(Vec3(0.0f, -0.06f, 0.0f));

    light(e, "KeyLight", root, LightType::Directional, middle + Vec3(-4.0f, 7.0f, -5.0f), middle,
          Color(1.0f, 0.97f, 0.92f, 1.0f), 1.15f)
        .shadows = LightShadows::Soft;
    light(e, "RimLight", root, LightType::Spot, middle + Vec3(5.0f, 4.0f, 5.0f), middle,
          Color(0.45f, 0.65f, 1.0f, 1.0f), 2.2f);
    light(e, "FillLight", root, LightType::Point, middle + Vec3(-5.0f, 2.0f, -2.0f), middle,
          Color(1.0f, 0.7f, 0.45f, 1.0f), 0.9f);

    CarSpawn spawn;
    spawn.name = "MenuCar";
    spawn.position = middle;
    std::vector<std::string> problems;
    if (GameObject* made = spawnCar(e, spawn, &problems)) {
        car_.reset(made);
        // The car brought its scene controller along; it is the one to start in.
        if (auto* controller = RavoSceneController::findInScene(e))
            controller->startingVehicleName = made->name();
        // Parked for good: nothing pushes it, nothing drives it.
        if (auto* body = made->getComponent<Rigidbody>()) {
            body->setIsKinematic(true);
            body->setUseGravity(false);
        }
    } else {
        for (const auto& p : problems) Log::error("MainMenuScene: the car on the stage: " + p);
    }

    // The camera looks down on the stage from the front, the car a little right of the
    // screen's middle.
    GameObject& cam = e.createObject("Main Camera", &root);
    cam.setTag("MainCamera");
    const Vec3 eye = middle + Vec3(-carOffset, cameraHeight, -cameraDistance);
    cam.transform().setPosition(eye);
    cam.transform().lookAt(middle + Vec3(-carOffset, 0.55f, 0.0f));
    auto& camera = cam.addComponent<Camera>();
    camera.fieldOfView = 34.0f;
    camera.nearClipPlane = 0.3f;
    camera.farClipPlane = 200.0f;
    camera.clearFlags = CameraClearFlags::SolidColor;
    camera.backgroundColor = Color(0.05f, 0.07f, 0.12f, 1.0f);
    cam.addComponent<AudioListener>();
    place();
}

void MenuStage::place() {
    const Quat turn = AngleAxis(angle_, kWorldUp);
    if (GameObject* t = turntable_.get()) t->transform().setLocalRotation(turn);
    if (GameObject* c = car_.get()) {
        c->transform().setRotation(turn);
        c->transform().setPosition(transform().position());
    }
}

void MenuStage::onUpdate() {
    // Real time: the stage keeps turning whatever the game's time scale.
    angle_ = std::fmod(angle_ + turnSpeed * engine().time().unscaledDeltaTime, 360.0f);
    place();
    // A car on show makes no sound: its engine, horn and wind would play over the menu
    // music, and they are made as the car starts, so they are silenced as they come.
    if (GameObject* c = car_.get())
        for (AudioSource* s : c->getComponentsInChildren<AudioSource>(true))
            if (s->enabled()) s->setEnabled(false);
}

void MenuStage::onDestroy() {
    if (!restoreLook_) return;
    if (Renderer* r = engine().system<Renderer>()) r->settings() = savedLook_;
}

}  // namespace sky
