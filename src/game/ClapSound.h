#pragma once
// The applause at the finish: one object tagged "ClapSFX" that survives scene loads (a
// copy brought by a later level removes itself), played over itself while sound is on.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace sky {

class AudioSource;

class ClapSound : public Component {
public:
    Ref<AudioSource> audio;

    void PlaySoundIfEnabled();
    void onAwake() override;
    void onStart() override;

private:
    bool duplicate_ = false;
};

}  // namespace sky
