// What one frame of the sandbox costs the CPU: the game's car on the shared test course,
// driven round in a wide circle, simulated and drawn at 1280 x 720. The frame is everything
// the engine does in it (input, physics steps with the car's own work, frame updates, the
// camera, the drawn car's poses, gathering and GPU submission) but the copy of the finished
// picture to the window; that copy, where this machine's software GPU draws the whole frame,
// and the wait for the GPU are outside the timed part, so the figure is the cost a phone's
// CPU would pay. The whole frame with the drawing is timed beside it, for scale. Draw calls
// per frame are reported beside both.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "content/sandbox/SandboxScene.h"
#include "platform/app/Window.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/NullRenderer.h"
#include "support/BenchWindow.h"
#include "support/UntimedBlits.h"

namespace sky {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

SandboxScene gScene;  // the scene of the case running now

/// Round and round near the start at about 40 km/h, for as many frames as the timing takes:
/// off the throttle above that speed, so the circle never widens off the course.
SandboxSceneOptions circling() {
    SandboxSceneOptions o;
    o.script = [](double t) {
        SandboxControls c;
        const float kmh = gScene.body ? glm::length(gScene.body->velocity()) * 3.6f : 0.0f;
        c.vertical = t < 1.0 || kmh > 40.0f ? 0.0f : 0.7f;
        c.horizontal = 0.6f;
        return c;
    };
    return o;
}

bool buildSandbox(Engine& e, benchmark::State& state) {
    e.addSystem<Input>();
    const SandboxSceneOptions options = circling();
    e.scenes().add(kSandboxSceneName, kSandboxBuildIndex,
                   [options](Engine& en) { return BuildSandboxScene(en, options, &gScene); });
    if (!e.loadSceneNow(kSandboxSceneName)) {
        state.SkipWithError("the sandbox did not build");
        return false;
    }
    // Under way before timing: the engine started, the car rolling.
    for (int i = 0; i < 180; ++i) e.runFrame(kFrame);
    return true;
}

void report(benchmark::State& state, const Renderer& r) {
    // Where the car is, so a figure from a car that left the course shows as such.
    state.counters["kmh"] = glm::length(gScene.body->velocity()) * 3.6f;
    state.counters["carY"] = gScene.car->transform().position().y;
    const RenderStats& s = r.stats();
    state.counters["drawCalls"] = s.drawCalls;
    state.counters["sceneDraws"] = s.sceneDrawCalls;
    state.counters["shadowDraws"] = s.shadowDrawCalls;
    state.counters["triangles"] = s.triangles;
}

using bench::sharedWindow;

/// The sandbox on the shared window's context, under way; null (and the case skipped) when
/// there is no context or the renderer does not build.
GlRenderer* buildSandboxGl(Engine& e, benchmark::State& state, bool gles) {
    Window* w = sharedWindow(gles);
    if (!w) {
        state.SkipWithError("no GL context");
        return nullptr;
    }
    auto& r = e.addSystem<GlRenderer>(w->drawableSize().x, w->drawableSize().y);
    if (!r.ok()) {
        state.SkipWithError(r.error().c_str());
        return nullptr;
    }
    if (!buildSandbox(e, state)) return nullptr;
    r.finish();
    return &r;
}

void BM_SandboxFrameGl(benchmark::State& state) {
    Log::setMinimumLevel(LogLevel::Error);
    Engine e;
    GlRenderer* r = buildSandboxGl(e, state, state.range(0) != 0);
    if (!r) return;
    bench::UntimedBlits blits(state);
    for (auto _ : state) {
        e.runFrame(kFrame);
        state.PauseTiming();
        if (blits.take() == 0) {
            state.SkipWithError("the frame was never copied to the window");
            break;
        }
        r->finish();
        state.ResumeTiming();
    }
    report(state, *r);
}
BENCHMARK(BM_SandboxFrameGl)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("gles")
    // A fixed count: the untimed drawing of each frame takes many times the timed part, so
    // running until the timed part adds up to the usual half second would take minutes.
    ->Iterations(120)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// The whole frame, drawing included, in wall time.
void BM_SandboxWholeFrameGl(benchmark::State& state) {
    Log::setMinimumLevel(LogLevel::Error);
    Engine e;
    GlRenderer* r = buildSandboxGl(e, state, state.range(0) != 0);
    if (!r) return;
    for (auto _ : state) {
        e.runFrame(kFrame);
        r->finish();
    }
    report(state, *r);
}
BENCHMARK(BM_SandboxWholeFrameGl)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("gles")
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same frame with the null renderer: simulation and gathering without a GPU, so the
// difference to the case above is the GPU submission.
void BM_SandboxFrameNull(benchmark::State& state) {
    Log::setMinimumLevel(LogLevel::Error);
    Engine e;
    auto& r = e.addSystem<NullRenderer>(1280, 720);
    if (!buildSandbox(e, state)) return;
    for (auto _ : state) e.runFrame(kFrame);
    report(state, r);
}
BENCHMARK(BM_SandboxFrameNull)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sky

BENCHMARK_MAIN();
