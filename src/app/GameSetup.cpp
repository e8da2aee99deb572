#include "app/GameSetup.h"

#include <algorithm>

#include "app/CommandLine.h"
#include "content/CarPrefab.h"
#include "content/course/CourseBuilder.h"
#include "content/course/CoursePreview.h"
#include "content/example/ExampleParts.h"
#include "content/example/ExampleSceneRegistration.h"
#include "content/menu/MenuComponents.h"
#include "content/sandbox/SandboxScene.h"
#include "customisation/CustomisationComponents.h"
#include "game/FlowScenes.h"
#include "game/GameComponents.h"
#include "game/LevelWatch.h"
#include "game/Levels.h"
#include "platform/audio/AudioComponents.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/render/RenderTestPage.h"
#include "platform/ui/UiComponents.h"
#include "platform/ui/UiGallery.h"
#include "scene/DriveScene.h"
#include "scene/SceneComponents.h"
#include "scene/TouchUiPreviewScene.h"

namespace sky {

void registerAllComponents(ComponentRegistry& registry) {
    registerUiComponents(registry);
    registerAudioComponents(registry);
    registerVehicleComponents(registry);
    registerSceneComponents(registry);
    registerGameComponents(registry);
    registerCourseComponents(registry);
    registerCustomisationComponents(registry);
    registerExampleComponents(registry);
    registerMenuComponents(registry);
}

void registerAllComponentsOnce() {
    static const bool done = [] {
        registerAllComponents(ComponentRegistry::global());
        return true;
    }();
    (void)done;
}

namespace {

/// The numbered build belongs to the game's own scenes (the menu at 0, level n at n): a
/// developer's scene is reached by its name alone.
void byNameOnly(Engine& engine, std::string_view name) {
    const SceneEntry* e = engine.scenes().find(name);
    if (!e) return;
    SceneEntry copy = *e;
    engine.scenes().add(copy.name, -1, std::move(copy.build));
}

}  // namespace

void registerAllScenes(Engine& engine, const Options& options) {
    DriveSceneOptions car;
    if (options.drive) car.driveFile = *options.drive;
    if (options.telemetry) car.telemetryFile = *options.telemetry;
    if (options.car) car.carFile = *options.car;
    car.autopilot = options.autopilot;

    RegisterSandboxScene(engine, car);
    byNameOnly(engine, kSandboxSceneName);
    // An empty scene, handy for smoke runs of the executable.
    engine.scenes().add("Empty", -1, [](Engine&) { return true; });
    RegisterTestCourseScene(engine, car);
    byNameOnly(engine, kTestCourseSceneName);
    engine.scenes().add("ui-gallery", -1, [](Engine& e) { return BuildUiGallery(e); });
    RegisterRenderTestPageScene(engine.scenes());
    engine.scenes().add(kTouchUiPreviewScene, -1, [](Engine& e) { return BuildTouchUiPreview(e); });
    // The course kit's showcase: the example level with a ramp, a gap and a narrow bridge.
    registerCoursePreview(engine, "levels/level03.json");
    // On foot beside three cars, with the switch bar, the help panel and day and night.
    registerExampleScene(engine);

    // The game's own scenes take the numbered build (and replace any developer scene that
    // was registered with a number): the main menu at 0, where a player lands with no
    // --scene, and the levels.
    LevelCourseOptions level;
    level.driveFile = car.driveFile;
    level.telemetryFile = car.telemetryFile;
    level.carFile = car.carFile;
    level.autopilot = car.autopilot;
    registerFlowScenes(engine, level);
    if (options.watch && options.level) {
        // The watched level is built from the last version of its file that built.
        const int n = *options.level;
        level.courseFile = levelFileOf(n);
        auto& watch = engine.addSystem<LevelWatch>(n, level);
        engine.scenes().add(Levels::sceneName(n), n,
                            [w = &watch](Engine& e) { return w->build(e); });
    }
}

const std::vector<std::string_view>& playerCarScenes() {
    static const std::vector<std::string_view> scenes = {kSandboxSceneName, kTestCourseSceneName};
    return scenes;
}

bool sceneHasPlayerCar(std::string_view scene) {
    // Where the game starts without --scene.
    if (scene.empty()) scene = kFirstSceneName;
    const auto& all = playerCarScenes();
    if (std::find(all.begin(), all.end(), scene) != all.end()) return true;
    const int level = Levels::levelOfScene(scene);
    return level >= 1 && level <= Levels::NUMBER_OF_LEVELS && Levels::sceneName(level) == scene;
}

}  // namespace sky
