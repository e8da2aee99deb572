#include "game/ButtonSound.h"

#include "game/Music.h"
#include "platform/audio/AudioSource.h"

namespace sky {

void ButtonSound::onStart() {
    audio.reset(getComponent<AudioSource>());
}

void ButtonSound::PlaySoundIfEnabled() {
    // A click can come before the first frame (a button pressed in the frame the level
    // starts): the source is taken then.
    if (!audio) audio.reset(getComponent<AudioSource>());
    AudioSource* s = audio.get();
    if (s && Music::soundOn(engine())) s->playOneShot(s->clip());
}

}  // namespace sky
