/*
 * Plays its object's clip as a one-shot when sound is on and the wired check reports the level
 * select shown.
 */
#include "game/RollSFX.h"

#include "game/Music.h"
#include "platform/audio/AudioSource.h"

namespace sky {

void RollSFX::onStart() {
    audio.reset(getComponent<AudioSource>());
}

void RollSFX::PlaySoundIfEnabled() {
    // Covers a call that comes before onStart.
    if (!audio) audio.reset(getComponent<AudioSource>());
    AudioSource* s = audio.get();
    if (s && Music::soundOn(engine()) && levelSelectShown && levelSelectShown())
        s->playOneShot(s->clip());
}

}  // namespace sky
