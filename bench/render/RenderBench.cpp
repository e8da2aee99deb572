// What rendering costs the CPU per frame: gathering, culling, light choice and sorting (the
// null renderer, which does all of that and draws nothing), and the GPU back end's
// submission on a real offscreen context at 1280 x 720, beside the whole frame as this
// machine's software GPU draws it. Draw calls per frame are reported as counters next to the
// times.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "platform/app/Window.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/Light.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderTestPage.h"
#include "support/BenchWindow.h"
#include "support/UntimedBlits.h"

namespace sky {
namespace {

/// The test page plus a field of `boxes` extra boxes around it, and a ring of 12 point
/// lights, so gathering has real work: a course has a few hundred pieces.
void buildScene(Engine& e, int boxes) {
    BuildRenderTestPage(e);
    auto mesh = CreateCubeMesh(Vec3(1.0f));
    auto mat = std::make_shared<Material>();
    mat->setColor(Color(0.6f, 0.6f, 0.3f, 1.0f));
    const int side = 1 + static_cast<int>(std::sqrt(static_cast<float>(boxes)));
    for (int i = 0; i < boxes; ++i) {
        GameObject& o = e.createObject("piece");
        o.transform().setPosition(Vec3(static_cast<float>(i % side - side / 2) * 3.0f, 0.5f,
                                       static_cast<float>(i / side) * 3.0f - 10.0f));
        o.addComponent<MeshFilter>(mesh);
        o.addComponent<MeshRenderer>().setSharedMaterial(mat);
    }
    for (int i = 0; i < 12; ++i) {
        GameObject& o = e.createObject("lamp");
        float a = static_cast<float>(i) * 0.52f;
        o.transform().setPosition(Vec3(std::cos(a) * 12.0f, 2.0f, std::sin(a) * 12.0f + 10.0f));
        auto& l = o.addComponent<Light>();
        l.range = 8;
        l.color = Color(1.0f, 0.8f, 0.5f, 1.0f);
    }
}

void report(benchmark::State& state, const Renderer& r) {
    const RenderStats& s = r.stats();
    state.counters["drawCalls"] = s.drawCalls;
    state.counters["sceneDraws"] = s.sceneDrawCalls;
    state.counters["shadowDraws"] = s.shadowDrawCalls;
    state.counters["triangles"] = s.triangles;
}

void BM_GatherNull(benchmark::State& state) {
    Log::setMinimumLevel(LogLevel::Error);
    Engine e;
    auto& r = e.addSystem<NullRenderer>(1280, 720);
    buildScene(e, static_cast<int>(state.range(0)));
    for (int i = 0; i < 3; ++i) e.runFrame(1.0f / 60.0f);
    for (auto _ : state) r.render(e);
    report(state, r);
}
BENCHMARK(BM_GatherNull)->Arg(0)->Arg(150)->Arg(600)->Unit(benchmark::kMicrosecond);

using bench::sharedWindow;

// render() without its copy of the finished picture to the window: the submission cost a
// phone's CPU would pay. The copy, where the software GPU draws the whole frame, and the wait
// for the GPU are outside the timed part.
void BM_GlSubmit(benchmark::State& state) {
    Log::setMinimumLevel(LogLevel::Error);
    const bool gles = state.range(1) != 0;
    Window* w = sharedWindow(gles);
    if (!w) {
        state.SkipWithError("no GL context");
        return;
    }
    Engine e;
    auto& r = e.addSystem<GlRenderer>(w->drawableSize().x, w->drawableSize().y);
    if (!r.ok()) {
        state.SkipWithError(r.error().c_str());
        return;
    }
    buildScene(e, static_cast<int>(state.range(0)));
    for (int i = 0; i < 3; ++i) e.runFrame(1.0f / 60.0f);
    r.finish();
    bench::UntimedBlits blits(state);
    for (auto _ : state) {
        r.render(e);
        state.PauseTiming();
        if (blits.take() == 0) {
            state.SkipWithError("the frame was never copied to the window");
            break;
        }
        r.finish();
        state.ResumeTiming();
    }
    report(state, r);
}
BENCHMARK(BM_GlSubmit)
    ->Args({0, 0})
    ->Args({150, 0})
    ->Args({0, 1})
    ->Args({150, 1})
    ->ArgNames({"boxes", "gles"})
    // A fixed count: the untimed drawing of each frame takes many times the timed part, so
    // running until the timed part adds up to the usual half second would take minutes.
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond);

// The same frames whole, for scale: render() and the software GPU's drawing, in wall time.
void BM_GlFrame(benchmark::State& state) {
    Log::setMinimumLevel(LogLevel::Error);
    Window* w = sharedWindow(state.range(1) != 0);
    if (!w) {
        state.SkipWithError("no GL context");
        return;
    }
    Engine e;
    auto& r = e.addSystem<GlRenderer>(w->drawableSize().x, w->drawableSize().y);
    if (!r.ok()) {
        state.SkipWithError(r.error().c_str());
        return;
    }
    buildScene(e, static_cast<int>(state.range(0)));
    for (int i = 0; i < 3; ++i) e.runFrame(1.0f / 60.0f);
    r.finish();
    for (auto _ : state) {
        r.render(e);
        r.finish();
    }
    report(state, r);
}
BENCHMARK(BM_GlFrame)
    ->Args({0, 0})
    ->Args({150, 0})
    ->Args({0, 1})
    ->Args({150, 1})
    ->ArgNames({"boxes", "gles"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace sky

BENCHMARK_MAIN();
