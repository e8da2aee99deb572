// CPU per frame of the scene controller's frame step with the whole touch UI of a level up
// (every command button, the pedals, the steering buttons, the camera stick and the zoom
// buttons shown, two fingers down), against the keyboard scheme on the same level; and a
// whole headless frame of that level (input, UI events, every update, UI layout and
// batching) for scale. The target for the frame step is 50 microseconds or less.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/GameSetup.h"
#include "content/CarPrefab.h"
#include "platform/app/InputUiBridge.h"
#include "platform/core/Engine.h"
#include "platform/core/Prefab.h"
#include "platform/input/Input.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "scene/RavoSceneController.h"
#include "scene/TouchUiPreviewScene.h"
#include "vehicle/RavoVehicleController.h"

namespace sky {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct LevelWithTouchUi {
    Engine engine;
    Input& input;
    UiSystem& ui;
    RavoSceneController* controller = nullptr;
    RavoVehicleController* car = nullptr;

    explicit LevelWithTouchUi(bool touch)
        : input(engine.addSystem<Input>()), ui(engine.addSystem<UiSystem>()) {
        registerAllComponentsOnce();
        engine.addSystem<InputUiBridge>(input, ui, nullptr);
        ui.setScreenSize(Vec2(2400.0f, 1080.0f));
        input.setWindowSize(2400, 1080);
        input.setTouchScreenEmulation(touch);
        {
            Engine::BuildScope scope(engine);
            const Json overrides = {
                {"", {{"RavoSceneController", {{"startingVehicleName", "Ravo"}}}}}};
            GameObject* root = Prefab::instantiate(engine, kLevelUiPrefab, nullptr, overrides);
            controller = root ? root->getComponent<RavoSceneController>() : nullptr;
            CarSpawn spawn;
            spawn.recordsFile.clear();
            car = spawnCar(engine, spawn)->getComponent<RavoVehicleController>();
            car->automaticGears = false;
            car->_sounds.hornSound = "horn";
            car->_cameras.cameras.resize(2);
            car->_suspension.vehicleCustomHeights = {0.2f, 0.3f};
        }
        engine.runFrame(kFrame);
        // Every control of the car shows: its lights and an orbiting camera.
        car->kelt_useMainLights = car->kelt_useHeadLights = car->kelt_useExtraLights = true;
        car->kelt_useWarningOrFlashingLights = true;
        car->cameraTypeIndice = 1;
        engine.runFrame(kFrame);
        if (touch) {
            hold(1, *controller->buttonUp);
            hold(2, *controller->buttonRight);
        }
        for (int i = 0; i < 30; ++i) engine.runFrame(kFrame);
    }

    void hold(std::int64_t finger, const Component& on) {
        const auto* r = on.getComponent<RectTransform>();
        const Vec2 at = r->localToScreenPoint(r->rect().center());
        input.injectTouch(finger, TouchAction::Down, glm::vec2(at.x, 1080.0f - at.y));
    }
};

void frameStep(benchmark::State& state, bool touch) {
    LevelWithTouchUi level(touch);
    if (!level.controller) {
        state.SkipWithError("the level UI prefab could not be placed");
        return;
    }
    for (auto _ : state) {
        level.controller->onUpdate();
        benchmark::DoNotOptimize(level.car->verticalInput);
    }
    // How much of the UI was up: controls shown below Canvas/Default.
    int shown = 0;
    if (Transform* d = level.controller->transform().find("Canvas/Default"))
        for (Transform* child : d->children()) shown += child->gameObject().activeSelf() ? 1 : 0;
    state.counters["controlsShown"] = shown;
}

void BM_ControllerFrameStep_TouchUi(benchmark::State& state) {
    frameStep(state, true);
}
BENCHMARK(BM_ControllerFrameStep_TouchUi);

void BM_ControllerFrameStep_Keyboard(benchmark::State& state) {
    frameStep(state, false);
}
BENCHMARK(BM_ControllerFrameStep_Keyboard);

void BM_WholeHeadlessFrame_TouchUi(benchmark::State& state) {
    LevelWithTouchUi level(true);
    if (!level.controller) {
        state.SkipWithError("the level UI prefab could not be placed");
        return;
    }
    for (auto _ : state) level.engine.runFrame(kFrame);
    state.counters["batches"] = static_cast<double>(level.ui.buildBatches().size());
}
BENCHMARK(BM_WholeHeadlessFrame_TouchUi);

}  // namespace
}  // namespace sky

BENCHMARK_MAIN();
