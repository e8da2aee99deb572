#include "customisation/SteerSensibility.h"

#include "scene/RavoButton.h"
#include "scene/RavoSceneController.h"
#include "vehicle/RavoVehicleController.h"

namespace sky {

SteerSensibility::SteerSensibility()
    : kmhCap(100), targetSensibility(3.0f), startSensibility(6.0f), dif(3.0f) {}

float SteerSensibility::sensibilityAt(float v) const {
    if (v <= 0.0f) return startSensibility;
    if (v >= static_cast<float>(kmhCap)) return targetSensibility;
    return startSensibility - v / static_cast<float>(kmhCap) * dif;
}

void SteerSensibility::onUpdate() {
    if (!button) button.reset(getComponent<RavoButton>());
    RavoButton* b = button.get();
    if (!b) return;
    const RavoVehicleController* c = car.get();
    if (!c) {
        // The level's UI is a prefab that does not know the level's car: the one the
        // player drives is the one to follow.
        if (!controller_) controller_.reset(RavoSceneController::findInScene(engine()));
        if (const RavoSceneController* sc = controller_.get()) c = sc->vehicleCode.get();
    }
    b->sensibility = sensibilityAt(c ? c->KMh : 0.0f);
}

}  // namespace sky
