/*
 * inside_ holds a collider count per vehicle, raised on entry and lowered on exit, and fuel is
 * added only on the step from 0 to 1.
 */
#include "game/GasStation.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "vehicle/RavoVehicleController.h"

namespace sky {

void GasStation::onStart() {
    if (BoxCollider* box = getComponent<BoxCollider>())
        box->setIsTrigger(true);
    else
        Log::error(gameObject().name() + ": a fuel stop needs a box collider to drive into");
}

void GasStation::onTriggerEnter(Collider& other) {
    RavoVehicleController* v = other.gameObject().getComponentInParent<RavoVehicleController>();
    if (!v) return;
    if (inside_[v]++ > 0) return;
    // With 40 of 50 litres and fuel 20 the sum of 60 is cut to 50; a negative fuel drains no lower
    // than 0.
    v->currentFuelLiters = std::clamp(v->currentFuelLiters + static_cast<float>(fuel), 0.0f,
                                      static_cast<float>(v->_fuel.capacityInLiters));
}

void GasStation::onTriggerExit(Collider& other) {
    RavoVehicleController* v = other.gameObject().getComponentInParent<RavoVehicleController>();
    auto it = v ? inside_.find(v) : inside_.end();
    // An exit with no counted entry is ignored.
    if (it != inside_.end() && --it->second <= 0) inside_.erase(it);
}

}  // namespace sky
