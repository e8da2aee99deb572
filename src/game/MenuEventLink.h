#pragma once
// One wire of the menu scene, written in the scene file: when something happens on this
// object (a click of its button, the end of an animator state, a page change of its
// carousel) it does one thing (show a panel, play a state, start the zoom-out, load a
// level, toggle the music, play a sound). The menu's panels, its continue animation and the
// carousel's zoom-out are wired this way, so a designer rewires them without code.
#include <array>
#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace sky {

class Animator;
class ButtonSound;
class MenuManager;
class Music;
class PlayGame;
class RollSFX;
class ScrollSnapBase;

class MenuEventLink : public Component {
public:
    enum class Source : int {
        Click = 0,         ///< the Button on this object
        AnimationEnd = 1,  ///< the Animator on this object finished `state`
        PageChanged = 2,   ///< the carousel on this object moved to another page
    };
    enum class Action : int {
        ShowMainMenu = 0,
        ShowLevelSelect = 1,
        ShowSettings = 2,
        ShowPaint = 3,
        BlockUIInteraction = 4,
        PlayState = 5,  ///< plays `play` on `animator`
        StartZoomOut = 6,
        PlaySelectedLevel = 7,
        AnimEventCallLastAvailableLevel = 8,
        PlayLastAvailableLevel = 9,
        ToggleMusic = 10,
        ClickSound = 11,
        RollSound = 12,
        OpenStorePage = 13,  ///< the store link of the build's settings
        Quit = 14,
        None = 15,  ///< a spare wire of a prefab that an instance does not use
    };

    Source on = Source::Click;
    std::string state;  ///< AnimationEnd: the state whose end fires
    Action action = Action::ClickSound;
    std::string play;  ///< PlayState: the state to play
    Ref<Animator> animator;
    Ref<MenuManager> menuManager;
    Ref<ScrollSnapBase> scrollSnap;
    Ref<PlayGame> playGame;
    Ref<Music> music;
    Ref<ButtonSound> sound;
    Ref<RollSFX> roll;

    /// Does the action now (the wired event calls it).
    void run();

    void onStart() override;

    template <class V>
    void fields(V& v) {
        v("on", on);
        v("state", state);
        v("action", action);
        v("play", play);
        v("animator", animator);
        v("menuManager", menuManager);
        v("scrollSnap", scrollSnap);
        v("playGame", playGame);
        v("music", music);
        v("sound", sound);
        v("roll", roll);
    }

private:
    /// A missing target is a scene fault: said once, then the link stays quiet.
    void missing(std::string_view what);
    bool warned_ = false;
};

constexpr std::array<std::string_view, 3> enumNames(MenuEventLink::Source) {
    return {"Click", "AnimationEnd", "PageChanged"};
}
constexpr std::array<std::string_view, 16> enumNames(MenuEventLink::Action) {
    return {"ShowMainMenu",
            "ShowLevelSelect",
            "ShowSettings",
            "ShowPaint",
            "BlockUIInteraction",
            "PlayState",
            "StartZoomOut",
            "PlaySelectedLevel",
            "AnimEventCallLastAvailableLevel",
            "PlayLastAvailableLevel",
            "ToggleMusic",
            "ClickSound",
            "RollSound",
            "OpenStorePage",
            "Quit",
            "None"};
}

}  // namespace sky
