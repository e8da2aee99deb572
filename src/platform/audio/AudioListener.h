#pragma once
// The ears of the scene. The camera the player looks through carries one; when several are
// active the one enabled last is heard. Low-pass and distortion filters on the listener's
// object act on everything heard (the cab cameras muffle the world this way).
#include "platform/core/Component.h"

namespace sky {

class AudioListener : public Component {
public:
    /// Global volume of everything heard, 0 - 1 (kept across scenes and listeners).
    static float volume();
    static void setVolume(float volume);

    void onEnable() override;
    void onDisable() override;
};

}  // namespace sky
