#pragma once
// The game's flow on tiny levels, headless: an engine with its systems in the game's order
// (input injected, UI, physics, silent sound), its own store, and a build of the menu, the
// levels asked for (each a short straight made by the level builder without its look), the
// game-completed scene and the rating prompt.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "game/LevelCourse.h"
#include "platform/core/Engine.h"
#include "platform/core/PrefsStore.h"

namespace sky {

class DesktopAdvertSdk;
class Input;
class PlatformAppServices;
class PlayRecord;
class UiSystem;

namespace test {

class FlowRig {
public:
    /// Levels 1 … `levels`, each built with `shape(n)`'s options.
    explicit FlowRig(const std::string& name, int levels = 3,
                     std::function<LevelCourseOptions(int)> shape = {});
    ~FlowRig();

    Engine engine;
    std::unique_ptr<PrefsStore> store;
    Input* input = nullptr;
    UiSystem* ui = nullptr;
    PlatformAppServices* app = nullptr;
    DesktopAdvertSdk* adverts = nullptr;
    PlayRecord* record = nullptr;
    /// What the builder made for the level loaded last.
    LevelCourse level;

    bool load(const std::string& scene);
    /// Frames of the headless game's length (1/60 s).
    void frames(int n, float dt = 1.0f / 60.0f);
    /// Frames until `done` answers true, at most `limit`; false when it never did.
    bool until(const std::function<bool()>& done, int limit = 6000);
    std::string scene() const { return engine.activeSceneName(); }

private:
    std::function<LevelCourseOptions(int)> shape_;
};

/// A tiny level: a 20 m straight.
LevelCourseOptions tinyLevel();

}  // namespace test
}  // namespace sky
