#include "content/sandbox/SandboxCarVisual.h"

#include "content/sandbox/SandboxPose.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"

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

}  // namespace

SandboxCarVisual& SandboxCarVisual::build(Engine& e, Rigidbody& body,
                                          const std::vector<WheelCollider*>& wheels,
                                          const SandboxCarLook& look) {
    Engine::BuildScope scope(e);
    // The visual is an object of its own, not a child of the body: the body's transform holds
    // the last physics step, while the picture wants the pose between steps.
    GameObject& root = e.createObject("SandboxCarVisual");
    auto& visual = root.addComponent<SandboxCarVisual>();
    visual.body = &body;

    // The hull is a little narrower than the track and rides above the axles, so the
    // wheels show beside and below it as they steer and bounce.
    const Vec3 lower(look.bodySize.x * 0.88f, look.bodySize.y * 0.62f, look.bodySize.z);
    GameObject& hull = part(e, "Body", &root.transform(), CreateCubeMesh(lower),
                            paint("CarPaint", look.paint, 0.7f, 0.3f));
    hull.transform().setLocalPosition(
        look.bodyCentre +
        Vec3(0.0f, look.bodySize.y * 0.5f - lower.y * 0.5f - look.bodySize.y * 0.2f, 0.0f));
    visual.hull = &hull.transform();
    visual.hullSize = lower;
    const Vec3 top(look.bodySize.x * 0.78f, look.bodySize.y * 0.5f, look.bodySize.z * 0.48f);
    GameObject& cabin = part(e, "Cabin", &root.transform(), CreateCubeMesh(top),
                             paint("CarGlass", look.cabin, 0.9f, 0.0f));
    cabin.transform().setLocalPosition(
        hull.transform().localPosition() +
        Vec3(0.0f, lower.y * 0.5f + top.y * 0.5f, -look.bodySize.z * 0.06f));

    auto tyreMesh = CreateCylinderMesh(look.wheelRadius, look.wheelWidth, 20);
    auto hubMesh = CreateCubeMesh(
        Vec3(look.wheelWidth + 0.02f, look.wheelRadius * 1.3f, look.wheelRadius * 0.35f));
    auto tyreMat = paint("Tyre", look.tyre, 0.15f, 0.0f);
    auto hubMat = paint("Hub", look.hub, 0.6f, 0.8f);
    for (WheelCollider* w : wheels) {
        GameObject& view = e.createObject("WheelView", &root.transform());
        // Cylinders stand along +Y; a wheel's axle is its pose's X axis.
        GameObject& tyre = part(e, "Tyre", &view.transform(), tyreMesh, tyreMat);
        tyre.transform().setLocalRotation(AngleAxis(90.0f, kWorldForward));
        // A bar across the hub shows the spin.
        part(e, "Hub", &view.transform(), hubMesh, hubMat);
        visual.wheels.push_back({w, &view.transform()});
    }
    return visual;
}

void SandboxCarVisual::follow() {
    if (!body) return;
    const SandboxPose drawn = SandboxDrawPose(*body);
    transform().setPositionAndRotation(drawn.position, drawn.rotation);
    // The wheels' poses belong to the last step; shift them by the same rigid move that takes
    // the body from its last step to its drawn pose.
    const Vec3 lastPos = body->position();
    const Quat toDrawn = drawn.rotation * glm::inverse(body->rotation());
    for (const WheelView& v : wheels) {
        if (!v.wheel || !v.view) continue;
        Vec3 p;
        Quat r;
        v.wheel->GetWorldPose(p, r);
        v.view->setPositionAndRotation(drawn.position + toDrawn * (p - lastPos), toDrawn * r);
    }
}

}  // namespace sky
