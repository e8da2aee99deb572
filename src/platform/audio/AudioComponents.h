#pragma once
// Registers the audio components with a scene file registry under their own names:
// "AudioSource", "AudioListener", "AudioLowPassFilter", "AudioDistortionFilter",
// "EngineSoundLoop".
namespace sky {

class ComponentRegistry;

void registerAudioComponents(ComponentRegistry& registry);

}  // namespace sky
