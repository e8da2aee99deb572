#pragma once
// What happened in a run of the game, level attempt by level attempt: which level, whether
// it was finished, what restarted it and how long it took in game time, and how many
// adverts were shown. The command line's run report is written from it. The game's parts
// tell it through the static calls, which do nothing when the engine keeps no record.
//
// It can also end a run that nobody watches: once an attempt has been finished, or once a
// number of attempts have gone by without a finish.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/Fields.h"

namespace sky {

class Engine;

class PlayRecord : public EngineSystem {
public:
    struct Attempt {
        int level = 0;
        bool finished = false;
        std::string restartReason;  ///< "outOfMap", "deathZone", "restart", "stuck"; empty: none
        double time = 0;            ///< s of game time, from the start to the finish or the end
        double startedAt = 0;       ///< s of game time
        bool open = true;           ///< still being played
    };

    /// Ends the run this many seconds of real time after an attempt is finished.
    std::optional<float> quitAfterFinish;
    /// Ends the run when this many attempts have ended without a finish.
    std::optional<int> quitAfterFailedAttempts;

    // The game's reports.
    /// `startedAt`: s of game time the attempt began at.
    static void levelStarted(Engine& engine, int level, double startedAt);
    static void levelFinished(Engine& engine);
    /// The first reason given for the current attempt is kept.
    static void noteRestartReason(Engine& engine, std::string_view reason);
    static void advertShown(Engine& engine);

    const std::vector<Attempt>& attempts() const { return attempts_; }
    int adsShown() const { return adsShown_; }

    /// The run report: "scene" (the scene at the time of the call), "attempts" (each with
    /// "level", "finished", "restartReason" (null for none) and "time"), "completedLevels"
    /// (the stored count) and "adsShown".
    Json report(const Engine& engine) const;

    void onSceneUnloaded(Engine& engine) override;
    void onEndOfFrame(Engine& engine) override;

private:
    Attempt* current();
    void close(const Engine& engine);

    std::vector<Attempt> attempts_;
    int adsShown_ = 0;
    std::optional<double> finishedAtRealTime_;
};

}  // namespace sky
