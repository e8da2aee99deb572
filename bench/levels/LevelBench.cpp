// The levels built from their files: the load from the file to the first frame headless, the
// frame on the GPU at 1280 x 720 in the largest level (CPU time, with the draw calls as
// counters), and the memory the process holds while a level is loaded.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/GameSetup.h"
#include "content/course/CourseBuilder.h"
#include "game/LevelCourse.h"
#include "platform/core/Engine.h"
#include "platform/core/FileRead.h"
#include "platform/core/Log.h"
#include "platform/core/SceneFile.h"
#include "platform/input/Input.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/NullRenderer.h"
#include "platform/ui/UiSystem.h"
#include "support/BenchWindow.h"
#include "support/UntimedBlits.h"
#include "vehicle/RavoVehicleController.h"

namespace sky {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

/// MB the process holds in memory now.
double residentMB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * 4096.0 / (1024.0 * 1024.0);
}

bool build(Engine& e, int level, benchmark::State& state, LevelCourse* out = nullptr,
           bool autopilot = false) {
    registerAllComponentsOnce();
    LevelCourseOptions o;
    o.courseFile = levelFileOf(level);
    o.autopilot = autopilot;
    std::vector<std::string> errors;
    if (!BuildLevelCourse(e, level, o, out, &errors)) {
        state.SkipWithError((errors.empty() ? "the level did not build" : errors.front()).c_str());
        return false;
    }
    return true;
}

void BM_LevelLoad(benchmark::State& state) {
    Log::setMinimumLevel(LogLevel::Error);
    const int level = static_cast<int>(state.range(0));
    double length = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto e = std::make_unique<Engine>();
        e->addSystem<PhysicsWorld>();
        e->addSystem<NullRenderer>(1280, 720);
        state.ResumeTiming();
        LevelCourse made;
        if (!build(*e, level, state, &made)) break;
        e->runFrame(kFrame);
        state.PauseTiming();
        length = made.course ? made.course->length : 0.0;
        state.counters["residentMB"] = residentMB();
        e.reset();
        state.ResumeTiming();
    }
    state.counters["courseM"] = length;
}

/// A course as long as the longest a level is meant to be (90 s for a good player, some
/// 1.6 km): the longest level file present with its pieces laid three times over, written
/// beside the benchmark's other temporary files. Empty when there is no level file.
std::string longCourseFile(int from) {
    std::ifstream in(assetPath(levelFileOf(from)));
    Json level = Json::parse(in, nullptr, false);
    if (level.is_discarded() || !level.contains("pieces")) return {};
    Json pieces = Json::array();
    for (int k = 0; k < 3; ++k)
        for (const Json& p : level["pieces"]) pieces.push_back(p);
    level["pieces"] = pieces;
    const std::string path =
        (std::filesystem::temp_directory_path() / "skyway-bench-long-course.json").string();
    std::ofstream(path) << level.dump(1);
    return path;
}

void BM_LevelLoadLongCourse(benchmark::State& state) {
    Log::setMinimumLevel(LogLevel::Error);
    static int from = 0;
    static std::string file;
    if (file.empty()) {
        const std::vector<int> present = levelFilesPresent();
        if (!present.empty()) from = present.back();
        if (from) file = longCourseFile(from);
    }
    if (file.empty()) {
        state.SkipWithError("no level file to lengthen");
        return;
    }
    registerAllComponentsOnce();
    double length = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto e = std::make_unique<Engine>();
        e->addSystem<PhysicsWorld>();
        e->addSystem<NullRenderer>(1280, 720);
        state.ResumeTiming();
        LevelCourseOptions o;
        o.courseFile = file;
        LevelCourse made;
        std::vector<std::string> errors;
        if (!BuildLevelCourse(*e, from, o, &made, &errors)) {
            state.SkipWithError(errors.empty() ? "the course did not build"
                                               : errors.front().c_str());
            break;
        }
        e->runFrame(kFrame);
        state.PauseTiming();
        length = made.course ? made.course->length : 0.0;
        state.counters["residentMB"] = residentMB();
        e.reset();
        state.ResumeTiming();
    }
    state.counters["courseM"] = length;
}

/// The level file with the longest course: the one whose frame costs most.
int largestLevel() {
    int best = 0;
    double longest = -1.0;
    for (int n : levelFilesPresent()) {
        Engine e;
        e.addSystem<PhysicsWorld>();
        e.addSystem<NullRenderer>(64, 64);
        registerAllComponentsOnce();
        LevelCourseOptions o;
        o.courseFile = levelFileOf(n);
        LevelCourse made;
        if (BuildLevelCourse(e, n, o, &made) && made.course && made.course->length > longest) {
            longest = made.course->length;
            best = n;
        }
    }
    return best;
}

void BM_LevelFrameGl(benchmark::State& state) {
    Log::setMinimumLevel(LogLevel::Error);
    const bool gles = state.range(0) != 0;
    static const int level = largestLevel();
    Window* w = bench::sharedWindow(gles);
    if (!w || level == 0) {
        state.SkipWithError(w ? "no level file" : "no GL context");
        return;
    }
    Engine e;
    e.addSystem<Input>(Input::Source::Injected);
    auto& ui = e.addSystem<UiSystem>();
    ui.setScreenSize(Vec2(w->drawableSize()));
    e.addSystem<PhysicsWorld>();
    auto& r = e.addSystem<GlRenderer>(w->drawableSize().x, w->drawableSize().y);
    if (!r.ok()) {
        state.SkipWithError(r.error().c_str());
        return;
    }
    LevelCourse made;
    if (!build(e, level, state, &made, true)) return;
    // Under way: the car has left the start under the autopilot.
    for (int i = 0; i < 180; ++i) e.runFrame(kFrame);
    r.finish();
    bench::UntimedBlits blits(state);
    for (auto _ : state) {
        e.runFrame(kFrame);
        state.PauseTiming();
        if (blits.take() == 0) {
            state.SkipWithError("the frame was never copied to the window");
            break;
        }
        r.finish();
        state.ResumeTiming();
    }
    const RenderStats& s = r.stats();
    state.counters["level"] = level;
    state.counters["drawCalls"] = s.drawCalls;
    state.counters["sceneDraws"] = s.sceneDrawCalls;
    state.counters["shadowDraws"] = s.shadowDrawCalls;
    state.counters["triangles"] = s.triangles;
    state.counters["kmh"] = made.car ? made.car->KMh : 0.0f;
    state.counters["residentMB"] = residentMB();
}

// The same frame with the null renderer: the game's own work (physics, the car, the
// autopilot, the UI) apart from what the GL driver does, which on a machine without a GPU
// is the software rasteriser's.
void BM_LevelFrameHeadless(benchmark::State& state) {
    Log::setMinimumLevel(LogLevel::Error);
    static const int level = largestLevel();
    if (level == 0) {
        state.SkipWithError("no level file");
        return;
    }
    Engine e;
    e.addSystem<Input>(Input::Source::Injected);
    e.addSystem<UiSystem>().setScreenSize(Vec2(1280.0f, 720.0f));
    e.addSystem<PhysicsWorld>();
    auto& r = e.addSystem<NullRenderer>(1280, 720);
    LevelCourse made;
    if (!build(e, level, state, &made, true)) return;
    for (int i = 0; i < 180; ++i) e.runFrame(kFrame);
    for (auto _ : state) e.runFrame(kFrame);
    state.counters["level"] = level;
    state.counters["drawCalls"] = r.stats().drawCalls;
    state.counters["kmh"] = made.car ? made.car->KMh : 0.0f;
    state.counters["residentMB"] = residentMB();
}

}  // namespace

BENCHMARK(BM_LevelLoadLongCourse)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelFrameHeadless)->Iterations(600)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_LevelFrameGl)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("gles")
    // A fixed count: the untimed drawing of each frame takes many times the timed part.
    ->Iterations(120)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

}  // namespace sky

int main(int argc, char** argv) {
    // One case of the load per level file present.
    for (int n : sky::levelFilesPresent())
        benchmark::RegisterBenchmark(("BM_LevelLoad/level" + std::to_string(n)).c_str(),
                                     sky::BM_LevelLoad)
            ->Arg(n)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(10);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
