/*
 * Drives the sandbox scene in a fresh engine with controls that depend only on script time and the
 * steering factor, then hashes the state after a fixed number of equal frames.
 */
#include "SandboxDeterminism.h"

#include "content/sandbox/SandboxScene.h"
#include "content/sandbox/SandboxStateHash.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/render/NullRenderer.h"

namespace sky::test {

std::uint64_t RunSandboxDeterminism(const DeterminismRun& run) {
    Engine engine;
    // Seeded before the scene is built, so numbers drawn from this generator during the build
    // repeat too.
    engine.random().setSeed(1);
    engine.addSystem<Input>();
    engine.addSystem<NullRenderer>(1280, 720);
    SandboxSceneOptions options;
    const float k = run.steering;
    options.script = [k](double t) {
        SandboxControls c;
        if (t >= 1.0 && t < 4.0) c.vertical = 1.0f;
        // Only horizontal is scaled by k, so runs with different steering get the same controls
        // until t reaches 4.
        if (t >= 4.0 && t < 5.0) c.vertical = 0.7f, c.horizontal = 0.6f * k;
        if (t >= 5.0 && t < 5.5) c.handbrake = true, c.horizontal = 0.8f * k;
        if (t >= 5.5 && t < 7.0) c.vertical = -1.0f;
        if (t >= 7.0) c.vertical = 0.8f, c.horizontal = -0.5f * k;
        return c;
    };
    engine.scenes().add(kSandboxSceneName, kSandboxBuildIndex,
                        [&options](Engine& e) { return BuildSandboxScene(e, options); });
    if (!engine.loadSceneNow(kSandboxSceneName)) return 0;
    for (int i = 0; i < run.frames; ++i) engine.runFrame(1.0f / 60.0f);
    return SandboxStateHash(engine);
}

}  // namespace sky::test
