// Cost of the engine's per-frame dispatch: 1,000 objects with 3 components each, every
// component taking its physics step, frame update and after-frame update.
#include <benchmark/benchmark.h>

#include "platform/core/Engine.h"

namespace {

struct Counter : sky::Component {
    int n = 0;
    void onFixedUpdate() override { ++n; }
    void onUpdate() override { ++n; }
    void onLateUpdate() override { ++n; }
};
struct Mover : sky::Component {
    void onUpdate() override {
        transform().setLocalPosition(transform().localPosition() + sky::Vec3(0, 0, 0.001f));
    }
};
struct Idle : sky::Component {};

void BM_FrameDispatch(benchmark::State& state) {
    sky::Engine engine;
    const int objects = static_cast<int>(state.range(0));
    for (int i = 0; i < objects; ++i) {
        sky::GameObject& o = engine.createObject("o" + std::to_string(i));
        o.addComponent<Counter>();
        o.addComponent<Mover>();
        o.addComponent<Idle>();
    }
    const float dt = 0.02f;
    engine.time().fixedDeltaTime = dt;  // exactly one physics step per frame
    engine.runFrame(dt);
    for (auto _ : state) engine.runFrame(dt);
    // Three hooks (physics step, frame, after frame) for each of the three components.
    const auto calls = static_cast<int64_t>(objects) * 3 * 3;
    state.SetItemsProcessed(state.iterations() * calls);
    state.counters["per_component_call"] =
        benchmark::Counter(static_cast<double>(state.iterations() * calls),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameDispatch)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
