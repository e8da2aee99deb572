#pragma once
// The carousel's roll: a whoosh and a tick each time the level carousel moves a page, heard
// only while the level select is shown and sound is on.
#include <functional>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace sky {

class AudioSource;

class RollSFX : public Component {
public:
    Ref<AudioSource> audio;
    /// Whether the menu shows its level select; wired by the menu scene. Unset: never shown.
    std::function<bool()> levelSelectShown;

    void PlaySoundIfEnabled();
    void onStart() override;
};

}  // namespace sky
