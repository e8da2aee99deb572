#pragma once
// The one sound switch and the menu's music. The stored "music" flag (1 on, 0 off; on when
// absent) silences the whole game: the menu and level music, the clicks, the applause, the
// carousel's roll and the car. In the main menu this component plays the menu music and
// shows the state on its toggle button.
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/Sprite.h"

namespace sky {

class AudioSource;
class Button;
class Engine;

class Music : public Component {
public:
    // Scene references.
    Ref<Button> musicBtn;  ///< the toggle; its image shows the state
    Sprite onSprite, offSprite;

    Ref<AudioSource> audioSource;  ///< the menu music, on this object

    /// The stored flag: 1 on, 0 off, 1 when nothing is stored.
    static int playingEnabled(const Engine& engine);
    /// Sound on is the flag at 1; any other stored value counts as off.
    static bool soundOn(const Engine& engine) { return playingEnabled(engine) == 1; }
    /// Stores the other state of the flag (1 − the current one).
    static void toggleStored(Engine& engine);

    /// The toggle button's action: switches the flag and the menu music with it.
    void ToggleMusic();
    /// Starts or stops the menu music after the flag and shows the matching picture.
    void updatePlaying();

    void onAwake() override;
    void onStart() override;

    template <class V>
    void fields(V& v) {
        v("musicBtn", musicBtn);
    }
};

}  // namespace sky
