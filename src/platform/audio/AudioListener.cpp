/*
 * Keeps one volume for the whole process, whichever listener is active, and tells the AudioSystem,
 * if there is one, when a listener is enabled or disabled.
 */
#include "platform/audio/AudioListener.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"

namespace sky {

namespace {
float g_volume = 1.0f;
}

float AudioListener::volume() {
    return g_volume;
}

void AudioListener::setVolume(float volume) {
    // Infinity gives full volume, not the nearer limit.
    g_volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
}

void AudioListener::onEnable() {
    if (auto* audio = engine().system<AudioSystem>()) audio->listenerEnabled(*this);
}

void AudioListener::onDisable() {
    if (auto* audio = engine().system<AudioSystem>()) audio->listenerDisabled(*this);
}

}  // namespace sky
