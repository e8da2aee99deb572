#include "app/GameRun.h"

#include <cmath>
#include <cstdio>

#include "app/CommandLine.h"
#include "app/GameSetup.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/PrefsStore.h"

namespace sky {
namespace {

constexpr float kHeadlessFrame = 1.0f / 60.0f;

}  // namespace

int runGame(const Options& options) {
    PrefsStore prefs(PrefsStore::resolvePath(options.prefs));
    Engine engine;
    engine.setPrefs(&prefs);
    engine.random().setSeed(options.seed);
    Random::shared().setSeed(options.seed);
    registerAllScenes(engine);

    std::string scene = options.scene;
    if (scene.empty()) {
        if (engine.scenes().count() == 0) {
            Log::error("the build has no scenes");
            return 1;
        }
        scene = engine.scenes().all().front().name;
    }
    if (!engine.scenes().find(scene)) {
        std::fprintf(stderr, "skyway: unknown scene \"%s\"; known scenes:", scene.c_str());
        for (const auto& s : engine.scenes().all()) std::fprintf(stderr, " %s", s.name.c_str());
        std::fprintf(stderr, "\n");
        return 2;
    }
    if (!engine.loadSceneNow(scene)) return 1;

    // Headless runs use a fixed frame length so that they repeat exactly.
    long long frames = -1;
    if (options.frames) frames = *options.frames;
    const double stopAt = options.seconds ? *options.seconds : -1.0;
    for (long long n = 0;; ++n) {
        if (frames >= 0 && n >= frames) break;
        if (stopAt >= 0.0 && engine.time().time >= stopAt - 1e-9) break;
        if (engine.quitRequested()) break;
        if (frames < 0 && stopAt < 0.0 && !options.headless) {
            // The windowed loop arrives with the app layer; until then run headless.
        }
        engine.runFrame(kHeadlessFrame);
    }
    return 0;
}

}  // namespace sky
