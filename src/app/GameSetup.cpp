#include "app/GameSetup.h"

#include <algorithm>

#include "app/CommandLine.h"
#include "content/CarPrefab.h"
#include "content/sandbox/SandboxScene.h"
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
}

void registerAllComponentsOnce() {
    static const bool done = [] {
        registerAllComponents(ComponentRegistry::global());
        return true;
    }();
    (void)done;
}

void registerAllScenes(Engine& engine, const Options& options) {
    DriveSceneOptions car;
    if (options.drive) car.driveFile = *options.drive;
    if (options.telemetry) car.telemetryFile = *options.telemetry;
    if (options.car) car.carFile = *options.car;
    car.autopilot = options.autopilot;

    // The drivable course comes first: it is where a player lands with no --scene.
    RegisterSandboxScene(engine, car);
    // An empty scene, handy for smoke runs of the executable.
    engine.scenes().add("Empty", 0, [](Engine&) { return true; });
    RegisterTestCourseScene(engine, car);
    engine.scenes().add("ui-gallery", 3, [](Engine& e) { return BuildUiGallery(e); });
    RegisterRenderTestPageScene(engine.scenes());
    engine.scenes().add(kTouchUiPreviewScene, -1, [](Engine& e) { return BuildTouchUiPreview(e); });
}

const std::vector<std::string_view>& playerCarScenes() {
    static const std::vector<std::string_view> scenes = {kSandboxSceneName, kTestCourseSceneName};
    return scenes;
}

bool sceneHasPlayerCar(std::string_view scene) {
    // The first scene registered, where the game starts without --scene.
    if (scene.empty()) scene = kSandboxSceneName;
    const auto& all = playerCarScenes();
    return std::find(all.begin(), all.end(), scene) != all.end();
}

}  // namespace sky
