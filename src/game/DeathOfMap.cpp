#include "game/DeathOfMap.h"

#include "game/OutOfMap.h"
#include "game/PlayRecord.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"

namespace sky {

void DeathOfMap::onStart() {
    fade_.takeFrom(car.get());
    engineVolume = fade_.engineVolume;
    wheelImpactVolume = fade_.wheelImpactVolume;
    collisionVolume = fade_.collisionVolume;
    // A zone built from a level file cannot name the outer volume (the course kit makes
    // that one last, around everything else): the level's own is the one to share.
    if (!outOfMap) outOfMap.reset(engine().findObjectOfType<OutOfMap>());
    if (!outOfMap) Log::error(gameObject().name() + ": no outer volume to share the restart with");
}

void DeathOfMap::onTriggerEnter(Collider& other) {
    if (!other.gameObject().compareTag("COM")) return;
    if (OutOfMap* o = outOfMap.get()) o->restartInProgress = true;
    PlayRecord::noteRestartReason(engine(), "deathZone");
    playFadeIn(animator, gameObject());
}

void DeathOfMap::onUpdate() {
    const OutOfMap* o = outOfMap.get();
    fade_.step(car.get(), sceneController.get(), o && o->restartInProgress,
               engine().time().deltaTime);
    engineVolume = fade_.engineVolume;
    wheelImpactVolume = fade_.wheelImpactVolume;
    collisionVolume = fade_.collisionVolume;
}

}  // namespace sky
