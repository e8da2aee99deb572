// The controller's creation, start-up, the registry's hand-overs, the frame step and the
// switching off of far vehicles.
#include "scene/RavoSceneController.h"

#include <charconv>
#include <glm/geometric.hpp>

#include "customisation/ControlSettings.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "vehicle/RavoVehicleController.h"

namespace sky {
namespace {

// Active in the scene, or about to be: a scene build brings objects to life one by one, and
// a car waking early must still find the controller built beside it.
bool activeChain(const GameObject& o) {
    for (const Transform* t = &o.transform(); t; t = t->parent())
        if (!t->gameObject().activeSelf() || t->gameObject().isDestroyed()) return false;
    return true;
}

/// The number after the first five characters of a level scene's name ("Level12" gives
/// 12); 0 for any other name, so a test course or a misnamed scene still runs.
int levelNumber(const std::string& name) {
    if (name.size() <= 5) return 0;
    int n = 0;
    const char* b = name.data() + 5;
    const char* e = name.data() + name.size();
    auto [p, ec] = std::from_chars(b, e, n);
    return ec == std::errc() && p == e ? n : 0;
}

}  // namespace

RavoSceneController* RavoSceneController::findInScene(Engine& engine) {
    for (RavoSceneController* c : engine.findObjectsOfType<RavoSceneController>(true))
        if (!c->isDestroyed() && c->enabled() && activeChain(c->gameObject())) return c;
    return nullptr;
}

RavoVehicleController* RavoSceneController::vehicleAt(int index) const {
    if (index < 0 || index >= static_cast<int>(vehicles.size())) return nullptr;
    GameObject* o = vehicles[static_cast<std::size_t>(index)].get();
    return o ? o->getComponent<RavoVehicleController>() : nullptr;
}

RavoVehicleController* RavoSceneController::drivenByPlayer() const {
    RavoVehicleController* c = vehicleCode.get();
    return c && c->_vehicleState == RavoVehicleController::ControlState::isPlayer ? c : nullptr;
}

Input* RavoSceneController::input() const {
    return engine().system<Input>();
}

bool RavoSceneController::hasHands() const {
    return driverScript || input();
}

// ---- creation -----------------------------------------------------------------------------

void RavoSceneController::CheckEqualKeyCodes() {
    // Every key counts, enabled or not: a disabled command switched on later must not
    // start sharing a key.
    for (int i = 0; i < Controls::kCommandCount; ++i) {
        const KeyCode key = controls.key(Controls::command(i));
        int same = 0;
        for (int j = 0; j < Controls::kCommandCount; ++j)
            if (controls.key(Controls::command(j)) == key) ++same;
        if (same > 1) {
            Log::error(
                "There are similar commands in the 'controls' list. Use different keys for each "
                "command.");
            error = true;
        }
    }
}

void RavoSceneController::onAwake() {
    lastRestart = static_cast<float>(engine().time().time);
    error = false;
    CheckEqualKeyCodes();

    std::vector<RavoSceneController*> all;
    for (RavoSceneController* c : engine().findObjectsOfType<RavoSceneController>(true))
        if (!c->isDestroyed()) all.push_back(c);
    if (all.size() >= 2) {
        Log::error(
            "Only one controller is allowed per scene, otherwise the controllers would "
            "conflict with each other.");
        error = true;
        for (RavoSceneController* c : all) c->gameObject().setActive(false);
    }
}

// ---- start-up -----------------------------------------------------------------------------

void RavoSceneController::onStart() {
    // The advert interval starts counting with the first level played in the app's run,
    // even one that a configuration error keeps from being played.
    GameObject* adverts = engine().findWithTag("Admob");
    admob.reset(adverts ? adverts->getComponent<AdmobService>() : nullptr);
    if (AdmobService* a = admob.get(); a && !a->TimerEverStarted()) a->ResetAdTimer();

    if (error) {
        for (RavoVehicleController* v : engine().findObjectsOfType<RavoVehicleController>(true))
            v->gameObject().setActive(false);
        return;
    }

    currentLevel = levelNumber(engine().activeSceneName());
    InitializeUI();
    HideLeftRightButton(ControlSettings::GetControl(engine()) == ControlSettings::CTRL_TILT);

    if (vehicles.empty()) {
        if (_StartingMode == StartMode::StartInThePlayer && player) player->setActive(true);
        EnableOrDisableButtons(false);
        lastCountOfList = 0;
        return;
    }

    // The starting vehicle: the last entry with the wanted name, else the first.
    int index = -1;
    for (int i = 0; i < static_cast<int>(vehicles.size()); ++i) {
        RavoVehicleController* v = vehicleAt(i);
        if (!v) continue;
        v->_vehicleState = RavoVehicleController::ControlState::isNull;
        v->theEngineIsRunning = false;
        if (v->gameObject().name() == startingVehicleName) index = i;
    }
    if (index < 0) {
        Log::warning(
            "The name entered in the variable 'Starting Vehicle Name' does not match any "
            "vehicles present in the scene, so the first vehicle of the list will be "
            "designated as initial.");
        index = 0;
    }
    currentVehicle = index;
    vehicleCode.reset(vehicleAt(index));

    if (RavoVehicleController* starting = vehicleCode.get()) {
        if (_StartingMode == StartMode::StartInThePlayer) {
            if (player) {
                player->setActive(true);
                EnableOrDisableButtons(false);
            } else {
                _StartingMode = StartMode::StartInTheVehicle;
            }
        }
        if (_StartingMode == StartMode::StartInTheVehicle) {
            if (player) player->setActive(false);
            starting->EnterInVehicle(true);
            EnableOrDisableButtons(true);
            starting->theEngineIsRunning = starting->_vehicleSettings.startOn;
        } else if (_StartingMode == StartMode::AIInControl) {
            starting->EnterInVehicle(false);
            EnableOrDisableButtons(false);
            starting->theEngineIsRunning = starting->_vehicleSettings.startOn;
        }
    }
    lastCountOfList = static_cast<int>(vehicles.size());
}

void RavoSceneController::SetUpFirstVehicleOnRunTime() {
    vehicleCode.reset(vehicleAt(0));
    RavoVehicleController* first = vehicleCode.get();
    if (!first) return;
    switch (_StartingMode) {
        case StartMode::StartInTheVehicle:
            if (!player || !player->activeInHierarchy()) {
                first->EnterInVehicle(true);
                EnableOrDisableButtons(true);
                first->theEngineIsRunning = first->_vehicleSettings.startOn;
            }
            break;
        case StartMode::AIInControl:
            first->EnterInVehicle(false);
            EnableOrDisableButtons(false);
            first->theEngineIsRunning = first->_vehicleSettings.startOn;
            break;
        case StartMode::StartInThePlayer:
            first->ExitTheVehicle();
            EnableOrDisableButtons(false);
            break;
    }
}

// ---- the frame step -----------------------------------------------------------------------

void RavoSceneController::onUpdate() {
    if (driverScript) {
        scriptBefore_ = scriptNow_.keys;
        scriptNow_ = driverScript(engine().time().time);
    }

    backKeyStep();  // also in the error state: both of its actions then do nothing
    if (error || vehicles.empty()) {
        lastCountOfList = 0;
        if (player) player->setActive(true);
        return;
    }
    if (vehicles.size() == 1 && lastCountOfList == 0) {
        SetUpFirstVehicleOnRunTime();
        lastCountOfList = 1;
    }
    readDriverInputs();
    reloadKeyStep();
    pauseKeyStep();

    vehicleCode.reset(vehicleAt(currentVehicle));
    // Taken once: the later steps of this frame go by who drove when it began, even when
    // the player gets in or out on the way.
    const bool inside = drivenByPlayer() != nullptr;
    EnableOrDisableButtons(inside);
    enterExitStep(inside);
    hintStep(inside);
    SetCurrentVehicleInputs();
    farVehiclePass(inside);
}

void RavoSceneController::farVehiclePass(bool inside) {
    if (!disableVehicleByDistance) return;
    timerOptimizationLoop += engine().time().deltaTime;
    if (timerOptimizationLoop <= 0.2f) return;
    timerOptimizationLoop = 0.0f;
    Vec3 reference;
    if (inside && vehicleCode)
        reference = vehicleCode->transform().position();
    else if (player)
        reference = player->transform().position();
    else
        return;
    for (const auto& entry : vehicles)
        if (GameObject* o = entry.get())
            o->setActive(glm::distance(o->transform().position(), reference) < distanceDisable);
}

}  // namespace sky
