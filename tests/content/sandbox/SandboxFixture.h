#pragma once
// A small course for the sandbox's own tests: an asphalt road with grass either side, a
// ramp further down the road, and a headless engine with injected input and the null
// renderer around it.
#include <memory>
#include <string>

#include "content/sandbox/SandboxScene.h"
#include "platform/physics/PhysicMaterial.h"

namespace sky {

class Engine;
class Input;
class NullRenderer;

namespace test {

struct SandboxFixtureCourse {
    PhysicMaterialRef asphalt = std::make_shared<PhysicMaterial>("Asphalt", 0.9f);
    PhysicMaterialRef grass = std::make_shared<PhysicMaterial>("Grass", 0.6f);
    Vec3 roadPoint{0.0f, 0.0f, 12.0f};     ///< on the road's surface ahead of the start
    Vec3 grassPoint{-12.0f, 0.0f, 12.0f};  ///< on the grass's surface
    /// Builds the course; the car starts on the road a little off the world's origin, facing +Z.
    bool build(Engine& engine, SandboxStart& start) const;
};

struct SandboxRig {
    std::unique_ptr<Engine> engine;
    Input* input = nullptr;
    NullRenderer* renderer = nullptr;
    SandboxFixtureCourse course;
    SandboxScene scene;
};

/// A headless engine with the sandbox built on the fixture course; `script`, when given,
/// drives the car instead of the injected devices.
std::unique_ptr<SandboxRig> makeSandboxRig(SandboxDriver::Script script = {});
/// A headless engine with the sandbox as the game builds it: the game's car on the shared
/// test course, driven by the level's scene controller. `options` as the sandbox takes them
/// (a script, the car's options); with `touch` the input acts as a phone's (--touch).
std::unique_ptr<SandboxRig> makeGameSandboxRig(const SandboxSceneOptions& options = {},
                                               bool touch = false);
/// Draw calls of the rig's last rendered frame (kept here, away from the car's headers).
int lastDrawCalls(const SandboxRig& rig);

}  // namespace test
}  // namespace sky
