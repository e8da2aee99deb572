/*
 * Starts a level restart when the tagged collider leaves this trigger, then passes that state to
 * the fade helper every frame. The public volumes are copies of the helper's values, refreshed
 * after each step.
 */
#include "game/OutOfMap.h"

#include "game/PlayRecord.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"

namespace sky {

void OutOfMap::onStart() {
    fade_.takeFrom(car.get());
    engineVolume = fade_.engineVolume;
    wheelImpactVolume = fade_.wheelImpactVolume;
    collisionVolume = fade_.collisionVolume;
    restartInProgress = false;
}

void OutOfMap::onTriggerExit(Collider& other) {
    // Other colliders may leave the volume without starting a restart.
    if (!other.gameObject().compareTag("COM")) return;
    restartInProgress = true;
    PlayRecord::noteRestartReason(engine(), "outOfMap");
    playFadeIn(animator, gameObject());
}

void OutOfMap::onUpdate() {
    fade_.step(car.get(), sceneController.get(), restartInProgress, engine().time().deltaTime);
    engineVolume = fade_.engineVolume;
    wheelImpactVolume = fade_.wheelImpactVolume;
    collisionVolume = fade_.collisionVolume;
}

}  // namespace sky
