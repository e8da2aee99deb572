#include "content/sandbox/SandboxCarVisual.h"

#include "content/CarModel.h"
#include "content/CarModelNames.h"
#include "content/CarPrefab.h"
#include "content/sandbox/SandboxPose.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/GltfModel.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "vehicle/RavoVehicleController.h"

namespace sky {
namespace {

std::shared_ptr<Material> paint(const char* name, const Color& c, float gloss, float metal) {
    auto m = std::make_shared<Material>("Standard");
    m->name = name;
    m->setColor(c);
    m->setFloat("_Glossiness", gloss);
    m->setFloat("_Metallic", metal);
    return m;
}

GameObject& part(Engine& e, const char* name, Transform* parent, std::shared_ptr<Mesh> mesh,
                 std::shared_ptr<Material> material) {
    GameObject& o = e.createObject(name, parent);
    o.addComponent<MeshFilter>(std::move(mesh));
    o.addComponent<MeshRenderer>().setSharedMaterial(std::move(material));
    return o;
}

Transform* findByName(Transform& t, std::string_view name) {
    if (t.gameObject().name() == name) return &t;
    for (int i = 0; i < t.childCount(); ++i)
        if (Transform* f = findByName(*t.child(i), name)) return f;
    return nullptr;
}

bool isBelow(const Transform* t, const Transform& ancestor) {
    for (; t; t = t->parent())
        if (t == &ancestor) return true;
    return false;
}

/// The painted lower body of the model, in the car's frame: from the sills to the beltline.
constexpr Vec3 kModelHullCentre{0.0f, 0.52f, 0.0f};

}  // namespace

bool SandboxCarVisual::useCarsModel(const std::vector<WheelCollider*>& colliders) {
    const auto* car = body->gameObject().getComponent<RavoVehicleController>();
    if (!car || car->_damage.deformMesh.meshes.empty()) return false;
    const WheelClass* records[4] = {&car->_wheels.rightFrontWheel, &car->_wheels.leftFrontWheel,
                                    &car->_wheels.rightRearWheel, &car->_wheels.leftRearWheel};
    std::vector<WheelView> views;
    for (std::size_t i = 0; i < 4; ++i) {
        Transform* view = records[i]->wheelMesh.get();
        if (!view || !isBelow(view, body->transform())) return false;
        WheelCollider* w = i < colliders.size() ? colliders[i] : records[i]->wheelCollider.get();
        views.push_back({w, view, true});
    }
    GameObject* shell = car->_damage.deformMesh.meshes.front().get();
    if (!shell) return false;
    wheels = std::move(views);
    hull = &shell->transform();
    hullCentre = kModelHullCentre;
    hullSize = CarBlueprint().bodySize;
    return true;
}

bool SandboxCarVisual::useOwnModel(Engine& e, const std::vector<WheelCollider*>& colliders,
                                   const SandboxCarLook& look) {
    std::string error;
    const std::shared_ptr<const GltfModel> model =
        LoadCarModel(FindModelFile(look.modelFile), &error);
    if (!model) {
        Log::error("sandbox: the car's model cannot be drawn (" + error +
                   "); the car is drawn as boxes");
        return false;
    }
    GameObject& copy = model->instantiate(e, &transform(), kCarModelObject);
    // The model's frame is the game car's; this car's body may sit elsewhere in its own.
    const Vec3 offset = look.bodyCentre - CarBlueprint().bodyCenter;
    copy.transform().setLocalPosition(offset);
    // Lamps unlit: no car lights this car.
    for (const char* lit :
         {carmodel::kMainLightsLow, carmodel::kMainLightsHigh, carmodel::kHeadlightsOn,
          carmodel::kBrakeLightsOn, carmodel::kReverseLightsOn, carmodel::kBlinkerRightOn,
          carmodel::kBlinkerLeftOn})
        if (Transform* t = findByName(copy.transform(), lit)) t->gameObject().setActive(false);
    std::vector<WheelView> views;
    for (std::size_t i = 0; i < colliders.size() && i < 4; ++i) {
        Transform* view = findByName(copy.transform(), carmodel::kWheelMeshes[i]);
        if (!view) {
            Log::error(std::string("sandbox: the car's model has no \"") +
                       carmodel::kWheelMeshes[i] + "\"; the car is drawn as boxes");
            e.destroyImmediate(copy);
            return false;
        }
        views.push_back({colliders[i], view, false});
    }
    Transform* shell = findByName(copy.transform(), carmodel::kBody);
    wheels = std::move(views);
    hull = shell ? shell : &copy.transform();
    hullCentre = kModelHullCentre;
    hullSize = look.bodySize;
    return true;
}

void SandboxCarVisual::buildBoxes(Engine& e, const std::vector<WheelCollider*>& colliders,
                                  const SandboxCarLook& look) {
    Transform& root = transform();
    // The hull is a little narrower than the track and rides above the axles, so the
    // wheels show beside and below it as they steer and bounce.
    const Vec3 lower(look.bodySize.x * 0.88f, look.bodySize.y * 0.62f, look.bodySize.z);
    GameObject& box =
        part(e, "Body", &root, CreateCubeMesh(lower), paint("CarPaint", look.paint, 0.7f, 0.3f));
    box.transform().setLocalPosition(
        look.bodyCentre +
        Vec3(0.0f, look.bodySize.y * 0.5f - lower.y * 0.5f - look.bodySize.y * 0.2f, 0.0f));
    hull = &box.transform();
    hullCentre = Vec3(0.0f);
    hullSize = lower;
    const Vec3 top(look.bodySize.x * 0.78f, look.bodySize.y * 0.5f, look.bodySize.z * 0.48f);
    GameObject& cabin =
        part(e, "Cabin", &root, CreateCubeMesh(top), paint("CarGlass", look.cabin, 0.9f, 0.0f));
    cabin.transform().setLocalPosition(
        box.transform().localPosition() +
        Vec3(0.0f, lower.y * 0.5f + top.y * 0.5f, -look.bodySize.z * 0.06f));

    auto tyreMesh = CreateCylinderMesh(look.wheelRadius, look.wheelWidth, 20);
    auto hubMesh = CreateCubeMesh(
        Vec3(look.wheelWidth + 0.02f, look.wheelRadius * 1.3f, look.wheelRadius * 0.35f));
    auto tyreMat = paint("Tyre", look.tyre, 0.15f, 0.0f);
    auto hubMat = paint("Hub", look.hub, 0.6f, 0.8f);
    for (WheelCollider* w : colliders) {
        GameObject& view = e.createObject("WheelView", &root);
        // Cylinders stand along +Y; a wheel's axle is its pose's X axis.
        GameObject& tyre = part(e, "Tyre", &view.transform(), tyreMesh, tyreMat);
        tyre.transform().setLocalRotation(AngleAxis(90.0f, kWorldForward));
        // A bar across the hub shows the spin.
        part(e, "Hub", &view.transform(), hubMesh, hubMat);
        wheels.push_back({w, &view.transform(), false});
    }
}

SandboxCarVisual& SandboxCarVisual::build(Engine& e, Rigidbody& body,
                                          const std::vector<WheelCollider*>& colliders,
                                          const SandboxCarLook& look) {
    Engine::BuildScope scope(e);
    // The visual is an object of its own, not a child of the body: the body's transform holds
    // the last physics step, while the picture wants the pose between steps.
    GameObject& root = e.createObject("SandboxCarVisual");
    auto& visual = root.addComponent<SandboxCarVisual>();
    visual.body = &body;
    visual.model =
        look.useModel && (visual.useCarsModel(colliders) || visual.useOwnModel(e, colliders, look));
    if (!visual.model) visual.buildBoxes(e, colliders, look);
    return visual;
}

void SandboxCarVisual::follow() {
    if (!body) return;
    const SandboxPose drawn = SandboxDrawPose(*body);
    transform().setPositionAndRotation(drawn.position, drawn.rotation);
    // The wheels' poses belong to the last step. A wheel riding on the body is drawn where
    // the body is drawn, so it takes its pose as it is; one of the visual's own is shifted
    // by the same rigid move that takes the body from its last step to its drawn pose.
    const Vec3 lastPos = body->position();
    const Quat toDrawn = drawn.rotation * glm::inverse(body->rotation());
    for (const WheelView& v : wheels) {
        if (!v.wheel || !v.view) continue;
        Vec3 p;
        Quat r;
        v.wheel->GetWorldPose(p, r);
        if (v.onBody)
            v.view->setPositionAndRotation(p, r);
        else
            v.view->setPositionAndRotation(drawn.position + toDrawn * (p - lastPos), toDrawn * r);
    }
}

}  // namespace sky
