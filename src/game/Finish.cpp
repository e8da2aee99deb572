/*
 * The trigger only latches inFinishArea, and onUpdate does the work in the next frame that finds
 * the level unpaused.
 */
#include "game/Finish.h"

#include "game/ClapSound.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "scene/RavoSceneController.h"

namespace sky {

void Finish::onStart() {
    sceneController.reset(control ? control->getComponent<RavoSceneController>() : nullptr);
    if (!sceneController)
        Log::error(gameObject().name() + ": its control object carries no scene controller");
    // The applause object is looked up once, here; without one the finish still works, only with
    // no clap.
    GameObject* clap = engine().findWithTag("ClapSFX");
    clapSound.reset(clap ? clap->getComponent<ClapSound>() : nullptr);
}

void Finish::onTriggerEnter(Collider& other) {
    if (other.gameObject().compareTag("COM") && !finished) inFinishArea = true;
}

void Finish::onUpdate() {
    RavoSceneController* c = sceneController.get();
    // The pause check keeps the applause from restarting each frame under the finish screen.
    if (!inFinishArea || !c || c->pause) return;
    finished = true;
    c->Mobile_Pause(true);
    if (ClapSound* clap = clapSound.get()) clap->PlaySoundIfEnabled();
}

}  // namespace sky
