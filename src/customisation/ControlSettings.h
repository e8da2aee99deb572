#pragma once
// The player's choice between the on-screen steering buttons and tilting the phone, kept in
// the stored preferences under "O". Two of these exist: one in the main menu's settings
// panel (with the tilt slider it dims in button mode) and one on the level's pause screen
// (which shows and hides the level's own steering buttons and tilt slider through the
// scene controller). The level's scene controller reads the mode every frame.
//
// The four pictures of the choices are given in code; left empty, the component draws its
// own (a pair of arrow buttons, a tilted phone; each plain and selected).
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/Sprite.h"

namespace sky {

class Button;
class Engine;
class RavoSceneController;
class Slider;
class Text;
class UiImage;

class ControlSettings : public Component {
public:
    static constexpr std::string_view control = "O";  ///< stored-preferences key of the mode
    static constexpr int CTRL_TOUCH = 0;              ///< steer with the on-screen buttons
    static constexpr int CTRL_TILT = 1;               ///< steer by tilting the device

    // Scene references.
    Ref<Button> btnTouchControl, btnTiltControl;
    Ref<UiImage> touchImage, tiltImage;
    Sprite touchSprite, touchSelectedSprite, tiltSprite, tiltSelectedSprite;
    Ref<RavoSceneController> sceneController;  ///< empty in the menu, set in a level
    bool isMainMenu = false;
    Ref<Slider> slider;  ///< the menu's tilt sensitivity slider
    Ref<Text> text;      ///< its caption
    Ref<UiImage> sliderFill;

    /// The stored mode; CTRL_TOUCH when nothing is stored or the engine has no store.
    static int GetControl(const Engine& engine);
    /// Store a mode; the store is written only when the choice differs from the stored one.
    static void SetTouchControl(Engine& engine);
    static void SetTiltControl(Engine& engine);

    /// Choose a mode: store it, show it on the two pictures, and pass it to the level's
    /// steering buttons and slider (in a level) or to the menu's slider.
    void SetTouchControl();
    void SetTiltControl();
    /// The buttons' clicks: in a level the level's click sound first.
    void SetTouchControlWSound();
    void SetTiltControlWSound();
    /// The menu's slider takes input and shows in full only in tilt mode.
    void EnableSlider(bool enable);

    /// The pictures drawn when the scene gives none.
    struct Pictures {
        Sprite touch, touchSelected, tilt, tiltSelected;
    };
    static const Pictures& defaultPictures();

    void onStart() override;

    template <class V>
    void fields(V& v) {
        v("btnTouchControl", btnTouchControl);
        v("btnTiltControl", btnTiltControl);
        v("touchImage", touchImage);
        v("tiltImage", tiltImage);
        v("sceneController", sceneController);
        v("isMainMenu", isMainMenu);
        v("slider", slider);
        v("text", text);
        v("sliderFill", sliderFill);
    }

private:
    void clickSound();
    void show(bool tilt);
};

}  // namespace sky
