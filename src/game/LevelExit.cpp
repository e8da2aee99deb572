/*
 * Quiets the car's sounds while a level is on its way to a restart, and starts the fade of the
 * picture. The volumes are copied from the car first, and repeated steps then count those copies
 * down and push them back out.
 */
#include "game/LevelExit.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/Animator.h"
#include "scene/RavoSceneController.h"
#include "vehicle/RavoVehicleController.h"

namespace sky {
namespace {

AudioSource* source(const SceneRef& ref) {
    GameObject* o = ref.get();
    return o ? o->getComponent<AudioSource>() : nullptr;
}

}  // namespace

void LevelExitFade::takeFrom(const GameObject* car) {
    const RavoVehicleController* v = car ? car->getComponent<RavoVehicleController>() : nullptr;
    // Without a car the stored volumes stay as they were.
    if (!v) return;
    engineVolume = v->_sounds.volumeOfTheEngineSound;
    wheelImpactVolume = v->_sounds.volumeWheelImpact;
    collisionVolume = v->_sounds.volumeCollisionSounds;
}

void LevelExitFade::step(GameObject* car, const GameObject* sceneController, bool restarting,
                         float dt) {
    const RavoSceneController* c =
        sceneController ? sceneController->getComponent<RavoSceneController>() : nullptr;
    // A missing controller counts as not paused; a pause holds the volumes where they are, and the
    // fade resumes from there.
    if (!restarting || (c && c->pause)) return;
    RavoVehicleController* v = car ? car->getComponent<RavoVehicleController>() : nullptr;
    if (!v) return;
    if (AudioSource* skid = source(v->skiddingSoundAUD); skid && !skid->mute()) skid->setMute(true);
    // Each fade stops at its first value at or below 0.1.
    if (engineVolume > 0.1f) {
        // Written to the car's own setting, not to an audio source. From 1.0 down to 0.1 takes
        // about 0.64 s at this rate.
        engineVolume -= 1.4f * dt;
        v->_sounds.volumeOfTheEngineSound = engineVolume;
    }
    if (wheelImpactVolume > 0.1f) {
        // Counts down even with no source to receive it.
        wheelImpactVolume -= 3.0f * dt;
        if (AudioSource* knocks = source(v->beatsOnWheelSoundAUD))
            knocks->setVolume(wheelImpactVolume);
    }
    if (collisionVolume > 0.1f) {
        collisionVolume -= 3.0f * dt;
        if (AudioSource* hits = source(v->beatsSoundAUD)) hits->setVolume(collisionVolume);
    }
}

void playFadeIn(const Ref<Animator>& animator, const GameObject& owner) {
    if (Animator* a = animator.get())
        a->play("FadeIn");
    else
        Log::error(owner.name() + ": no fade animator to play \"FadeIn\"");
}

}  // namespace sky
