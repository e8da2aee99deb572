#include "app/GameSetup.h"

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
    // The drivable course comes first: it is where a player lands with no --scene.
    RegisterSandboxScene(engine);
    // An empty scene, handy for smoke runs of the executable.
    engine.scenes().add("Empty", 0, [](Engine&) { return true; });

    DriveSceneOptions drive;
    if (options.drive) drive.driveFile = *options.drive;
    if (options.telemetry) drive.telemetryFile = *options.telemetry;
    if (options.car) drive.carFile = *options.car;
    drive.autopilot = options.autopilot;
    registerDriveScene(engine, 2, std::move(drive));

    engine.scenes().add("ui-gallery", 3, [](Engine& e) { return BuildUiGallery(e); });
    RegisterRenderTestPageScene(engine.scenes());
    engine.scenes().add(kTouchUiPreviewScene, -1, [](Engine& e) { return BuildTouchUiPreview(e); });
}

}  // namespace sky
