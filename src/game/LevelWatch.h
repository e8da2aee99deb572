#pragma once
// The level designer's loop (`skyway --level N --watch`): the level's file is looked at
// again every little while, and an edit is played at once. The level is rebuilt from the
// new text with the camera kept (the car's camera in use and where it stood), so the
// designer sees the change from where they were looking. An edit that does not read or
// build is shown on the screen and in the log, each message naming the file and the place,
// and the last version that did stays loaded.
//
// The looks are counted on a clock that tests set, so a test edits the file and calls for
// a look without waiting for the disk's time stamps or the wall clock.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/LevelCourse.h"
#include "platform/core/EngineSystem.h"

namespace sky {

struct LevelRecord;

class LevelWatch : public EngineSystem {
public:
    /// Watches level `level`, built with `options` from `options.courseFile`.
    LevelWatch(int level, LevelCourseOptions options);

    /// s; what the looks are counted on: the engine's real time unless a test sets it.
    std::function<double()> clock;
    double interval = 0.5;  ///< s between looks at the file

    enum class Look {
        Unchanged,  ///< the file says what it said at the last look
        Reloaded,   ///< an edit that reads: the level is rebuilt from it
        Refused,    ///< an edit with errors: shown and logged, the level stays as it was
    };
    /// Looks at the file now, whatever the clock says.
    Look look(Engine& engine);
    /// The errors of the last edit refused; empty once an edit reads again.
    const std::vector<std::string>& errors() const { return errors_; }
    int reloads() const { return reloads_; }
    /// How often a rebuilt level has been given back the camera it was looked at through.
    int camerasKept() const { return camerasKept_; }

    /// Builds the watched level's scene: the last version of the file that built.
    bool build(Engine& engine);

    void onEndOfFrame(Engine& engine) override;

private:
    /// What is wrong, over the level that stays.
    void showErrors(Engine& engine);

    int level_;
    LevelCourseOptions options_;
    std::string seen_;  ///< the file's text at the last look
    bool read_ = false;
    std::shared_ptr<const LevelRecord> good_;     ///< the last version that read
    std::shared_ptr<const LevelRecord> built_;    ///< the last version that built
    std::shared_ptr<const LevelRecord> pending_;  ///< read, to be built at the next load
    std::vector<std::string> errors_;
    double lastLook_ = -1e30;
    int reloads_ = 0;
    int camerasKept_ = 0;

    // The camera to put back once the rebuilt level has had its first frame.
    bool restoreCamera_ = false;
    bool reloading_ = false;
    long long builtAtFrame_ = 0;
    int cameraIndex_ = 0;
    Vec3 cameraPosition_{0.0f};
    Quat cameraRotation_{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace sky
