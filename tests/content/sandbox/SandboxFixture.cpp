/*
 * Lays out the fixture course from box slabs and wraps an engine and a loaded sandbox scene into a
 * rig. Both rig makers add input and renderer first, register a scene whose builder fills
 * rig.scene, then load it at once and return null if that fails. The scene callbacks keep
 * references into the heap-allocated rig, so it must outlive any use of them.
 */
#include "SandboxFixture.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/NullRenderer.h"

namespace sky::test {

bool SandboxFixtureCourse::build(Engine& e, SandboxStart& start) const {
    auto slab = [&](const char* name, const Vec3& centre, const Vec3& size,
                    const PhysicMaterialRef& m, float pitch = 0.0f) {
        GameObject& o = e.createObject(name);
        o.transform().setPositionAndRotation(centre, AngleAxis(pitch, kWorldRight));
        auto& box = o.addComponent<BoxCollider>();
        box.setSize(size);
        box.setSharedMaterial(m);
    };
    // Tops at y = 0.
    slab("Road", Vec3(0, -0.5f, 60), Vec3(10, 1, 160), asphalt);
    // Centred at x = -15 and 20 wide, it spans -25 to -5 and so meets the road's left edge without
    // a gap.
    slab("Grass", Vec3(-15, -0.5f, 60), Vec3(20, 1, 160), grass);
    slab("GrassRight", Vec3(15, -0.5f, 60), Vec3(20, 1, 160), grass);
    // Tilted by 10 degrees, the 8 long slab has its lower top edge near 0.4 - 0.69 + 0.20 = -0.1,
    // below the road surface, so the car meets no step.
    slab("Ramp", Vec3(0, 0.4f, 70), Vec3(6, 0.4f, 8), asphalt, -10.0f);
    start.position = Vec3(-1.0f, 0.8f, 6.0f);  // away from the origin on purpose
    start.headingDegrees = 0;
    return true;
}

namespace {

std::unique_ptr<SandboxRig> fixtureRig(SandboxDriver::Script script) {
    auto rig = std::make_unique<SandboxRig>();
    rig->engine = std::make_unique<Engine>();
    rig->input = &rig->engine->addSystem<Input>();
    rig->renderer = &rig->engine->addSystem<NullRenderer>(1280, 720);
    SandboxSceneOptions o;
    const SandboxFixtureCourse* course = &rig->course;
    o.course = [course](Engine& e, SandboxStart& s) { return course->build(e, s); };
    o.script = std::move(script);
    // Binds the rig object itself, not the local unique_ptr, which is gone once the function
    // returns; the options are copied for the same reason.
    rig->engine->scenes().add("sandbox-fixture", 0, [&rig = *rig, o](Engine& e) {
        return BuildSandboxScene(e, o, &rig.scene);
    });
    if (!rig->engine->loadSceneNow("sandbox-fixture")) return nullptr;
    return rig;
}

}  // namespace

std::unique_ptr<SandboxRig> makeSandboxRig(SandboxDriver::Script script) {
    return fixtureRig(std::move(script));
}

std::unique_ptr<SandboxRig> makeGameSandboxRig(const SandboxSceneOptions& options, bool touch) {
    auto rig = std::make_unique<SandboxRig>();
    rig->engine = std::make_unique<Engine>();
    rig->input = &rig->engine->addSystem<Input>();
    // Set before the scene loads, so touch mode is already on while the scene is being built.
    rig->input->setTouchScreenEmulation(touch);
    rig->renderer = &rig->engine->addSystem<NullRenderer>(1280, 720);
    rig->engine->scenes().add(
        kSandboxSceneName, kSandboxBuildIndex,
        [&rig = *rig, options](Engine& e) { return BuildSandboxScene(e, options, &rig.scene); });
    if (!rig->engine->loadSceneNow(kSandboxSceneName)) return nullptr;
    return rig;
}

int lastDrawCalls(const SandboxRig& rig) {
    return rig.renderer->stats().drawCalls;
}

}  // namespace sky::test
