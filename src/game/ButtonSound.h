#pragma once
// The interface click: its own audio source, whose clip is the click, played over earlier
// clicks while sound is on.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace sky {

class AudioSource;

class ButtonSound : public Component {
public:
    Ref<AudioSource> audio;

    void PlaySoundIfEnabled();
    void onStart() override;
};

}  // namespace sky
