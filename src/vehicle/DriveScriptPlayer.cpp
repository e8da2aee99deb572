#include "vehicle/DriveScriptPlayer.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "scene/RavoSceneController.h"
#include "vehicle/RavoVehicleController.h"

namespace sky {

void DriveScriptPlayer::onStart() {
    startTime_ = engine().time().time;
}

double DriveScriptPlayer::elapsed() const {
    return engine().time().time - startTime_;
}

bool DriveScriptPlayer::finished() const {
    return !script_ || elapsed() >= script_->endTime();
}

RavoVehicleController* DriveScriptPlayer::target() const {
    if (car) return car.get();
    if (auto* scene = RavoSceneController::findInScene(engine())) return scene->vehicleCode.get();
    return nullptr;
}

void DriveScriptPlayer::onUpdate() {
    if (!script_) return;
    RavoVehicleController* c = target();
    // Like the scene controller, only a car the player sits in takes the inputs.
    if (!c || c->_vehicleState != RavoVehicleController::ControlState::isPlayer) return;

    const int index = script_->indexAt(elapsed());
    if (index < 0) return;
    // Every row passed since the last frame presses its keys, so a slow frame loses none.
    for (int i = lastIndex_ + 1; i <= index; ++i)
        pressKeys(*c, script_->rows()[static_cast<std::size_t>(i)]);
    lastIndex_ = index;

    const DriveRow& row = script_->rows()[static_cast<std::size_t>(index)];
    c->verticalInput = row.verticalInput;
    c->horizontalInput = row.horizontalInput;
    c->mouseXInput = c->mouseYInput = c->mouseScrollWheelInput = 0.0f;

    if (c->automaticGears) c->handBrakeTrue = row.handbrake;
    if (!c->theEngineIsRunning && c->youCanCall && std::fabs(c->verticalInput) > 0.5f &&
        c->_vehicleSettings.turnOnWhenAccelerating && c->currentFuelLiters > 0.0f) {
        c->enableEngineSound = true;
        c->startRoutine("StartEngineCoroutine", Value(true));
    }
}

void DriveScriptPlayer::pressKeys(RavoVehicleController& c, const DriveRow& row) {
    if (row.toggleMode) c.automaticGears = !c.automaticGears;
    // The manual handbrake toggles on each press of the key.
    if (!c.automaticGears && row.handbrake && !handbrakeHeld_) c.handBrakeTrue = !c.handBrakeTrue;
    handbrakeHeld_ = row.handbrake;
    if (!c.automaticGears) {
        if (row.gearUp && c.currentGear < c._vehicleTorque.numberOfGears && !c.changinGears)
            c.startRoutine("ChangeGears", Value(c.currentGear + 1));
        if (row.gearDown && c.currentGear >= 0 && !c.changinGears)
            c.startRoutine("ChangeGears", Value(c.currentGear - 1));
    }
    if (row.engineKey && c.youCanCall) {
        if (c.theEngineIsRunning) {
            c.startRoutine("StartEngineCoroutine", Value(false));
        } else if (c.currentFuelLiters > 0.0f) {
            c.enableEngineSound = true;
            c.startRoutine("StartEngineCoroutine", Value(true));
        }
    }
}

}  // namespace sky
