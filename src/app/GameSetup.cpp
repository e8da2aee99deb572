#include "app/GameSetup.h"

#include "content/sandbox/SandboxScene.h"
#include "platform/core/Engine.h"

namespace sky {

void registerAllComponents(ComponentRegistry&) {}

void registerAllScenes(Engine& engine) {
    // An empty scene, handy for smoke runs of the executable.
    engine.scenes().add("Empty", 0, [](Engine&) { return true; });
    RegisterSandboxScene(engine);
}

}  // namespace sky
