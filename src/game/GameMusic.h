#pragma once
// The level music: one object named "Soundtrack" and tagged "GameMusic" that survives level
// loads, so the music runs on without a break through restarts and level changes. A level
// loaded later brings its own copy, which removes itself at once; going back to the menu
// removes the survivor (DestroyMusic), so the menu never plays it.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace sky {

class AudioSource;

class GameMusic : public Component {
public:
    Ref<AudioSource> audioSource;  ///< the level music, on this object

    void PlayMusic();
    void StopMusic();
    bool isPlaying() const;
    /// Removes every object tagged "GameMusic".
    void DestroyMusic();

    void onAwake() override;
    void onStart() override;

private:
    bool duplicate_ = false;
};

}  // namespace sky
