#include "scene/RavoSceneController.h"

#include <glm/geometric.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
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

}  // namespace

RavoSceneController* RavoSceneController::findInScene(Engine& engine) {
    for (RavoSceneController* c : engine.findObjectsOfType<RavoSceneController>(true))
        if (!c->isDestroyed() && c->enabled() && activeChain(c->gameObject())) return c;
    return nullptr;
}

void RavoSceneController::onAwake() {
    lastRestart = static_cast<float>(engine().time().time);
    error = false;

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

RavoVehicleController* RavoSceneController::vehicleAt(int index) const {
    if (index < 0 || index >= static_cast<int>(vehicles.size())) return nullptr;
    GameObject* o = vehicles[static_cast<std::size_t>(index)].get();
    return o ? o->getComponent<RavoVehicleController>() : nullptr;
}

void RavoSceneController::onStart() {
    if (error) {
        for (RavoVehicleController* v : engine().findObjectsOfType<RavoVehicleController>(true))
            v->gameObject().setActive(false);
        return;
    }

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

    if (RavoVehicleController* car = vehicleCode.get()) {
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
            car->EnterInVehicle(true);
            EnableOrDisableButtons(true);
            car->theEngineIsRunning = car->_vehicleSettings.startOn;
        } else if (_StartingMode == StartMode::AIInControl) {
            car->EnterInVehicle(false);
            EnableOrDisableButtons(false);
            car->theEngineIsRunning = car->_vehicleSettings.startOn;
        }
    }
    lastCountOfList = static_cast<int>(vehicles.size());
}

void RavoSceneController::SetUpFirstVehicleOnRunTime() {
    vehicleCode.reset(vehicleAt(0));
    RavoVehicleController* car = vehicleCode.get();
    if (!car) return;
    switch (_StartingMode) {
        case StartMode::StartInTheVehicle:
            if (!player || !player->activeInHierarchy()) {
                car->EnterInVehicle(true);
                EnableOrDisableButtons(true);
                car->theEngineIsRunning = car->_vehicleSettings.startOn;
            }
            break;
        case StartMode::AIInControl:
            car->EnterInVehicle(false);
            EnableOrDisableButtons(false);
            car->theEngineIsRunning = car->_vehicleSettings.startOn;
            break;
        case StartMode::StartInThePlayer:
            car->ExitTheVehicle();
            EnableOrDisableButtons(false);
            break;
    }
}

void RavoSceneController::onUpdate() {
    if (error || vehicles.empty()) {
        lastCountOfList = 0;
        if (player) player->setActive(true);
        return;
    }
    if (vehicles.size() == 1 && lastCountOfList == 0) {
        SetUpFirstVehicleOnRunTime();
        lastCountOfList = 1;
    }
    vehicleCode.reset(vehicleAt(currentVehicle));
    const bool inside =
        vehicleCode && vehicleCode->_vehicleState == RavoVehicleController::ControlState::isPlayer;
    EnableOrDisableButtons(inside);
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

void RavoSceneController::SetStuck(bool isStuck) {
    const float now = static_cast<float>(engine().time().time);
    if (now <= lastRestart + 3.0f || now <= oneSecondCheck) return;
    oneSecondCheck = now + 1.5f;
    stuck = isStuck;
}

void RavoSceneController::EnableOrDisableButtons(bool) {}

}  // namespace sky
