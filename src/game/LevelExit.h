#pragma once
// What the out-of-map volume and the death zones share: the car's sounds fading while a
// restart of the level is under way, each volume on its own copies of the three volumes.
#include "platform/core/Ref.h"

namespace sky {

class Animator;
class GameObject;

struct LevelExitFade {
    float engineVolume = 0;       ///< faded into the car's volumeOfTheEngineSound
    float wheelImpactVolume = 0;  ///< faded into the wheel-knock source
    float collisionVolume = 0;    ///< faded into the collision source

    /// Takes the three volumes from the car's sound settings.
    void takeFrom(const GameObject* car);
    /// One frame of silencing while `restarting` and the level is not paused.
    void step(GameObject* car, const GameObject* sceneController, bool restarting, float dt);
};

/// Plays the fade overlay's "FadeIn" from its start.
void playFadeIn(const Ref<Animator>& animator, const GameObject& owner);

}  // namespace sky
