#include "game/Music.h"

#include "game/StoredPrefs.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiImage.h"

namespace sky {

int Music::playingEnabled(const Engine& engine) {
    return StoredPrefs::getInt(engine, "music", 1);
}

void Music::toggleStored(Engine& engine) {
    // Only 0 and 1 are ever written: a stray value (read as off) toggles to on.
    StoredPrefs::setInt(engine, "music", playingEnabled(engine) == 1 ? 0 : 1);
}

void Music::onAwake() {
    // The menu is reached from paused levels and finish screens: it always runs at speed.
    engine().setTimeScale(1.0f);
}

void Music::onStart() {
    audioSource.reset(getComponent<AudioSource>());
    if (Button* b = musicBtn.get()) b->onClick.addListener([this] { ToggleMusic(); });
    updatePlaying();
}

void Music::ToggleMusic() {
    toggleStored(engine());
    updatePlaying();
}

void Music::updatePlaying() {
    AudioSource* source = audioSource.get();
    UiImage* image = musicBtn ? musicBtn->getComponent<UiImage>() : nullptr;
    if (playingEnabled(engine()) != 0) {
        if (source && !source->isPlaying()) source->play();
        if (image && onSprite.valid()) image->sprite = onSprite;
    } else {
        if (source && source->isPlaying()) source->stop();
        if (image && offSprite.valid()) image->sprite = offSprite;
    }
}

}  // namespace sky
