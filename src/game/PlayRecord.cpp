/*
 * Keeps the run's attempts in order, of which only the last can be open, and derives the report
 * and the decision to quit from them. levelStarted closes the previous attempt and appends a new
 * one. A finish only marks the attempt: it stays open until the next start or the scene's
 * unloading closes it.
 */
#include "game/PlayRecord.h"

#include <cmath>

#include "game/Levels.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace sky {
namespace {

PlayRecord* recordOf(Engine& engine) {
    return engine.system<PlayRecord>();
}

/// Milliseconds are plenty, and keep the report readable.
double rounded(double seconds) {
    // For example, 12.34567 becomes 12345.67, rounds to 12346 and comes back as 12.346.
    return std::round(seconds * 1000.0) / 1000.0;
}

}  // namespace

// The pointer leads into the vector, so it must not be kept across levelStarted, whose push_back
// may move the elements.
PlayRecord::Attempt* PlayRecord::current() {
    return !attempts_.empty() && attempts_.back().open ? &attempts_.back() : nullptr;
}

void PlayRecord::close(const Engine& engine) {
    Attempt* a = current();
    if (!a) return;
    // A finished attempt keeps the time taken at its finish; what passes on the finish screen is
    // not added.
    if (!a->finished) a->time = engine.time().time - a->startedAt;
    a->open = false;
}

void PlayRecord::levelStarted(Engine& engine, int level, double startedAt) {
    PlayRecord* r = recordOf(engine);
    if (!r) return;
    // Must come before the push: current() looks only at the last element, so an older open
    // attempt could no longer be closed or counted as failed.
    r->close(engine);
    Attempt a;
    a.level = level;
    a.startedAt = startedAt;
    r->attempts_.push_back(a);
}

void PlayRecord::levelFinished(Engine& engine) {
    PlayRecord* r = recordOf(engine);
    if (!r) return;
    Attempt* a = r->current();
    // The finish screen reopens each time a finished level is unpaused: the first counts.
    if (!a || a->finished) return;
    a->finished = true;
    a->time = static_cast<float>(engine.time().time) - static_cast<float>(a->startedAt);
    // Set once per run, so the wait for quitting counts from the first finish, even if more levels
    // are played after it.
    if (!r->finishedAtRealTime_) r->finishedAtRealTime_ = engine.time().realtimeSinceStartup;
}

void PlayRecord::noteRestartReason(Engine& engine, std::string_view reason) {
    PlayRecord* r = recordOf(engine);
    if (!r) return;
    if (Attempt* a = r->current(); a && a->restartReason.empty()) a->restartReason = reason;
}

void PlayRecord::advertShown(Engine& engine) {
    if (PlayRecord* r = recordOf(engine)) ++r->adsShown_;
}

void PlayRecord::onSceneUnloaded(Engine& engine) {
    close(engine);
}

void PlayRecord::onEndOfFrame(Engine& engine) {
    // Real time keeps the wait running while game time is paused. With a wait of 5 s and a finish
    // at 100 s, the run ends on the first frame at 105 s or later. The quitRequested test keeps
    // the request and its log line from repeating.
    if (quitAfterFinish && finishedAtRealTime_ &&
        engine.time().realtimeSinceStartup - *finishedAtRealTime_ >= *quitAfterFinish &&
        !engine.quitRequested()) {
        Log::info("the level is finished and nobody is there to go on: the run ends");
        engine.requestQuit();
    }
    if (quitAfterFailedAttempts && !engine.quitRequested()) {
        // Counted afresh each frame; the attempt still being played is left out, so a limit of 3
        // takes effect once the third unfinished one is closed.
        int failed = 0;
        for (const Attempt& a : attempts_)
            if (!a.open && !a.finished) ++failed;
        if (failed >= *quitAfterFailedAttempts) {
            Log::warning(std::to_string(failed) +
                         " attempts have ended without a finish: the run ends");
            engine.requestQuit();
        }
    }
}

Json PlayRecord::report(const Engine& engine) const {
    Json attempts = Json::array();
    for (const Attempt& a : attempts_) {
        // An attempt still being played has no stored time yet, so its time up to now is worked
        // out here.
        const double time = a.open && !a.finished ? engine.time().time - a.startedAt : a.time;
        attempts.push_back(
            {{"level", a.level},
             {"finished", a.finished},
             {"restartReason", a.restartReason.empty() ? Json(nullptr) : Json(a.restartReason)},
             {"time", rounded(time)}});
    }
    return {{"scene", engine.activeSceneName()},
            {"attempts", attempts},
            {"completedLevels", Levels::GetCompletedLevels(engine)},
            {"adsShown", adsShown_}};
}

}  // namespace sky
