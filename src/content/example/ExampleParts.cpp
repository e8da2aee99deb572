/*
 * Builds the contents of the demonstration scene from marker components and swings the limbs of a
 * walking figure. The builders read their fields once in onAwake, so changing a field later
 * rebuilds nothing, while the swing is worked out each frame from the velocity of the body above
 * the figure. The register function ties the type names in scene files to these classes and has to
 * run before a file that uses them is loaded.
 */
#include "content/example/ExampleParts.h"

#include <cmath>
#include <vector>

#include "content/CarModelNames.h"
#include "content/CarPrefab.h"
#include "customisation/ColorApply.h"
#include "content/TestCourse.h"
#include "content/sandbox/SandboxCarVisual.h"
#include "content/sandbox/SandboxCourseLook.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "scene/RavoAIFollowTargetExample.h"
#include "vehicle/RavoVehicleController.h"

namespace sky {

void ExampleGrounds::onAwake() {
    Engine::BuildScope scope(engine());
    buildTestCourse(engine());
    AddSandboxCourseLook(engine());
}

void ExampleCar::onAwake() {
    CarSpawn spawn;
    spawn.name = carName;
    spawn.position = transform().position();
    // Only the yaw is taken over, so a tilted marker still gives just a place and a heading.
    spawn.headingDegrees = transform().eulerAngles().y;
    GameObject* o = nullptr;
    {
        // The car and what rides on it wake together, before the controller starts.
        Engine::BuildScope scope(engine());
        o = spawnCar(engine(), spawn);
        // On failure `car` stays unset, so whoever reads it must expect an empty reference.
        if (!o) {
            Log::error(gameObject().name() + ": the car '" + carName + "' could not be built");
            return;
        }
        auto* c = o->getComponent<RavoVehicleController>();
        c->automaticGears = automaticGears;
        car.reset(c);
        if (auto* body = o->getComponent<Rigidbody>()) {
            std::vector<WheelCollider*> wheels;
            // The order counts: SandboxCarVisual pairs entry i with the i-th wheel of the model.
            for (int i = 0; i < 4; ++i) wheels.push_back(c->mainWheel(i));
            const CarBlueprint blueprint;
            SandboxCarLook look;
            look.bodySize = blueprint.bodySize;
            look.bodyCentre = blueprint.bodyCenter;
            look.wheelRadius = blueprint.wheelRadius;
            // This paint shows only when the visual falls back to boxes; a drawn model is coloured
            // slot by slot below.
            look.paint = paint;
            SandboxCarVisual::build(engine(), *body, wheels, look);
        }
        // The model's paint slots take the marker's colour, so the cars tell apart: the
        // player's own paint is for the car of a level.
        if (auto* apply = o->getComponent<ColorApply>()) apply->setEnabled(false);
        for (MeshRenderer* r : o->getComponentsInChildren<MeshRenderer>(true)) {
            if (r->gameObject().name() != carmodel::kBody) continue;
            const auto& materials = r->materials();
            // A body with fewer slots, or with an empty one, is skipped here rather than indexed.
            for (int slot : {carmodel::kBodyPaintSlot, carmodel::kBodyPaintSlot2})
                if (slot < static_cast<int>(materials.size()) && materials[slot])
                    materials[slot]->setColor(paint);
        }
        if (aiTarget) {
            // The car takes the AI driver itself once the follower is active.
            c->AISettings._enableTheUseOfAI = true;
            // The follower's fields are filled while the scope is still open, so they are set when
            // it wakes with the car.
            auto& ai = o->addComponent<RavoAIFollowTargetExample>();
            ai._target = aiTarget;
            ai.vehicleSpeedKMh = vehicleSpeedKMh;
        }
    }
}

void PrimitiveShape::onAwake() {
    std::shared_ptr<Mesh> mesh;
    switch (shape) {
        case Shape::Box:
            mesh = CreateCubeMesh(size);
            break;
        case Shape::Sphere:
            // `size.x` is halved to a radius, so the default 1.0 gives 0.5; y and z play no part.
            mesh = CreateSphereMesh(size.x * 0.5f, 16, 12);
            break;
        case Shape::Cylinder:
            mesh = CreateCylinderMesh(size.x * 0.5f, size.y, 16);
            break;
    }
    auto material = std::make_shared<Material>("Standard");
    material->name = gameObject().name();
    material->setColor(color);
    material->setColor("_EmissionColor", emission);
    material->setFloat("_Glossiness", glossiness);
    // A mesh filter already on the object wins: the new mesh is dropped and `shape` and `size`
    // have no effect. An existing renderer is kept too, but its material is replaced.
    if (!getComponent<MeshFilter>()) gameObject().addComponent<MeshFilter>(std::move(mesh));
    auto* renderer = getComponent<MeshRenderer>();
    if (!renderer) renderer = &gameObject().addComponent<MeshRenderer>();
    renderer->setSharedMaterial(std::move(material));
}

void WalkerFigure::onUpdate() {
    const Rigidbody* body = gameObject().getComponentInParent<Rigidbody>();
    if (!body) return;
    const Vec3 v = body->velocity();
    // Vertical speed is left out, so falling or jumping does not move the limbs.
    const float speed = std::sqrt(v.x * v.x + v.z * v.z);
    const float dt = engine().time().deltaTime;
    // Up to 0.2 m/s counts as standing. A phase past pi first loses a full turn, so the limbs take
    // the shorter way back: 5.0 becomes about -1.28 and reaches 0 in some 0.21 s.
    if (speed > 0.2f) {
        // One stride is one full turn: at 2.8 m/s with a stride of 1.4 m the phase goes round
        // twice a second. `strideLength` must not be zero.
        phase = std::fmod(phase + dt * speed / strideLength * 2.0f * kPi, 2.0f * kPi);
    } else {
        // Standing: the limbs come back to hang straight.
        phase = MoveTowards(phase > kPi ? phase - 2.0f * kPi : phase, 0.0f, dt * 6.0f);
    }
    // Running swings wider than walking, up to half as much again.
    const float amount = swingDegrees * std::min(1.5f, std::max(speed, 0.2f) / 3.0f);
    // `amount` equals `swingDegrees` at 3 m/s and stops growing at 4.5 m/s, which is 45 degrees
    // for the default 30. When standing, the phase running to 0 brings the swing to rest.
    const float swing = std::sin(phase) * (speed > 0.2f ? amount : swingDegrees);
    // Each arm moves with the opposite leg at four fifths of its angle: a swing of 30 puts the
    // left leg at 30, the right arm at 24 and the other two at the negatives.
    const struct {
        const char* name;
        float sign;
    } limbs[] = {{"LegLeft", 1.0f}, {"LegRight", -1.0f}, {"ArmLeft", -0.8f}, {"ArmRight", 0.8f}};
    for (const auto& l : limbs)
        if (Transform* t = transform().find(l.name))
            t->setLocalEulerAngles(Vec3(swing * l.sign, 0.0f, 0.0f));
}

void registerExampleComponents(ComponentRegistry& registry) {
    registry.add<ExampleGrounds>("ExampleGrounds");
    registry.add<ExampleCar>("ExampleCar");
    registry.add<PrimitiveShape>("PrimitiveShape");
    registry.add<WalkerFigure>("WalkerFigure");
    // The head camera and the sun and lamps are placed in the scene file like any piece;
    // another subsystem may have named them already.
    if (!registry.find("Camera")) registry.add<Camera>("Camera");
    if (!registry.find("Light")) registry.add<Light>("Light");
}

}  // namespace sky
