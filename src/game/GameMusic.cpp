/*
 * keepFirstOfTag decides in onAwake whether this copy stays, and onStart relies on that to leave a
 * rejected one without a source, so its play and stop calls do nothing.
 */
#include "game/GameMusic.h"

#include "game/Music.h"
#include "game/SurvivingObject.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"

namespace sky {

void GameMusic::onAwake() {
    duplicate_ = !keepFirstOfTag(*this, "GameMusic");
}

void GameMusic::onStart() {
    if (duplicate_) return;
    audioSource.reset(getComponent<AudioSource>());
    if (Music::soundOn(engine())) PlayMusic();
}

void GameMusic::PlayMusic() {
    if (AudioSource* s = audioSource.get()) s->play();
}

void GameMusic::StopMusic() {
    if (AudioSource* s = audioSource.get()) s->stop();
}

bool GameMusic::isPlaying() const {
    const AudioSource* s = audioSource.get();
    return s && s->isPlaying();
}

void GameMusic::DestroyMusic() {
    // The list can hold this very object; the loop relies on destroy leaving it alive until the
    // frame ends.
    for (GameObject* o : engine().findObjectsWithTag("GameMusic")) {
        // Silent from now on, not only from the end of the frame.
        for (AudioSource* s : o->getComponents<AudioSource>()) s->stop();
        engine().destroy(*o);
    }
}

}  // namespace sky
