/*
 * Plays the clip as a one-shot while sound is on; the flag set in onAwake stops a rejected copy
 * from looking up a source or playing.
 */
#include "game/ClapSound.h"

#include "game/Music.h"
#include "game/SurvivingObject.h"
#include "platform/audio/AudioSource.h"

namespace sky {

void ClapSound::onAwake() {
    duplicate_ = !keepFirstOfTag(*this, "ClapSFX");
}

void ClapSound::onStart() {
    if (!duplicate_) audio.reset(getComponent<AudioSource>());
}

void ClapSound::PlaySoundIfEnabled() {
    if (duplicate_) return;
    if (!audio) audio.reset(getComponent<AudioSource>());
    AudioSource* s = audio.get();
    if (s && Music::soundOn(engine())) s->playOneShot(s->clip());
}

}  // namespace sky
