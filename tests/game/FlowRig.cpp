/*
 * Wires up an engine on which the game's scenes can load one another with no window and no audible
 * sound. The constructor attaches the store, adds the systems and registers the scenes, but loads
 * none; a test calls load() first and then moves the game on with frames() or until(). Each level
 * load refills `level`, through which tests reach the controller and the car.
 */
#include "FlowRig.h"

#include <gtest/gtest.h>

#include "app/GameSetup.h"
#include "game/FlowScenes.h"
#include "game/Levels.h"
#include "game/PlayRecord.h"
#include "platform/ads/DesktopAdvertSdk.h"
#include "platform/app/InputUiBridge.h"
#include "platform/app/PlatformAppServices.h"
#include "platform/audio/AudioSystem.h"
#include "platform/input/Input.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/NullRenderer.h"
#include "platform/ui/UiSystem.h"
#include "support/TestSupport.h"

namespace sky::test {

LevelCourseOptions tinyLevel() {
    LevelCourseOptions o;
    o.length = 20.0f;
    o.look = false;
    o.standInNotice = false;
    return o;
}

FlowRig::FlowRig(const std::string& name, int levels, std::function<LevelCourseOptions(int)> shape)
    : shape_(shape ? std::move(shape) : [](int) { return tinyLevel(); }) {
    registerAllComponentsOnce();
    store = std::make_unique<PrefsStore>(tempDir(name) + "/prefs.json");
    engine.setPrefs(store.get());
    input = &engine.addSystem<Input>(Input::Source::Injected);
    input->setWindowSize(1280, 720);
    app = &engine.addSystem<PlatformAppServices>(engine);
    ui = &engine.addSystem<UiSystem>();
    // The same size as the input's window, so that injected positions and the UI's layout agree.
    ui->setScreenSize(Vec2(1280.0f, 720.0f));
    engine.addSystem<InputUiBridge>(*input, *ui, nullptr);
    engine.addSystem<PhysicsWorld>();
    engine.addSystem<NullRenderer>(1280, 720);
    AudioOptions silent;
    silent.noSound = true;
    engine.addSystem<AudioSystem>(silent);
    adverts = &engine.addSystem<DesktopAdvertSdk>(engine);
    record = &engine.addSystem<PlayRecord>();

    engine.scenes().add("MainMenuScene", kMainMenuBuildIndex,
                        [](Engine& e) { return BuildMainMenuScene(e); });
    for (int n = 1; n <= levels; ++n)
        engine.scenes().add(Levels::sceneName(n), n, [this, n](Engine& e) {
            // Emptied first, so nothing from the level before shows through. Only level scenes do
            // this: after a load of the menu, `level` still describes the last level, whose
            // objects are gone. The captured `this` means the rig must not move.
            level = LevelCourse{};
            return BuildLevelCourse(e, n, shape_(n), &level);
        });
    engine.scenes().add("GameCompletedScene", kGameCompletedBuildIndex,
                        [](Engine& e) { return BuildGameCompletedScene(e); });
    engine.scenes().add("RateScene", kRateSceneBuildIndex,
                        [](Engine& e) { return BuildRateScene(e); });
}

FlowRig::~FlowRig() {
    // Members die in reverse order, so the store goes before the engine; the engine has to let go
    // of it first.
    engine.setPrefs(nullptr);
}

bool FlowRig::load(const std::string& scene) {
    return engine.loadSceneNow(scene);
}

void FlowRig::frames(int n, float dt) {
    runFrames(engine, n, dt);
}

bool FlowRig::until(const std::function<bool()>& done, int limit) {
    // The condition is asked before each frame and once more after the last, so one that already
    // holds runs no frame. The default limit of 6000 frames is 100 s of play.
    for (int i = 0; i < limit; ++i) {
        if (done()) return true;
        engine.runFrame(1.0f / 60.0f);
    }
    return done();
}

}  // namespace sky::test
