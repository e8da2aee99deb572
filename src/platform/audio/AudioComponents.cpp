/*
 * Ties each audio component type to the string a component registry knows it by; each string here
 * matches its type's name, so renaming a type does not by itself change the registered name.
 */
#include "platform/audio/AudioComponents.h"

#include "platform/audio/AudioDistortionFilter.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioLowPassFilter.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/EngineSoundLoop.h"
#include "platform/core/ComponentRegistry.h"

namespace sky {

void registerAudioComponents(ComponentRegistry& registry) {
    registry.add<AudioSource>("AudioSource");
    registry.add<AudioListener>("AudioListener");
    registry.add<AudioLowPassFilter>("AudioLowPassFilter");
    registry.add<AudioDistortionFilter>("AudioDistortionFilter");
    registry.add<EngineSoundLoop>("EngineSoundLoop");
}

}  // namespace sky
