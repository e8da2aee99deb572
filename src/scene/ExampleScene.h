#pragma once
// The demonstration scene's manager: a help panel listing what each key does, by the names
// of the keys the scene controller is bound to, shown while somebody drives, and a button
// that turns day into night and back, with the sun, the sky's light and, when asked, the
// street lamps following.
#include <array>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Ref.h"
#include "platform/render/Light.h"
#include "platform/render/RenderSettings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"

namespace sky {

class RavoSceneController;

class ExampleScene : public Component {
public:
    enum class StartD : int { Day = 0, Night = 1 };

    StartD initialState = StartD::Day;
    Ref<GameObject> DirectionalLight;             ///< the sun
    Color dayColor{1.0f, 1.0f, 1.0f, 1.0f};       ///< the sky's light by day
    Color nightColor{0.05f, 0.05f, 0.05f, 1.0f};  ///< the sky's light by night
    bool UIVisualizer = true;                     ///< show the help panel
    bool enableStreetLampsOnNight = false;        ///< the lamps follow day and night

    Ref<GameObject> lightsObject, meshLightsOn, meshLightsOff;
    std::vector<Ref<Light>> streetLamps;
    Ref<GameObject> canvasScene;
    bool night = false, controllsIsNull = false, playerIsNull = false;
    Ref<RavoSceneController> controls;
    Ref<Button> dayNightButton;
    Ref<UiImage> backGround;
    Ref<Text> controlsText, increaseText, decreaseText, enterAndExitText, startVehicleText,
        lightsText, reloadText, hornText, handBrakeText, switchCamerasText, pauseText,
        manualOrAutoGearsText, heightText;
    Ref<GameObject> player;

    template <class V>
    void fields(V& v) {
        v("initialState", initialState);
        v("DirectionalLight", DirectionalLight);
        v("dayColor", dayColor);
        v("nightColor", nightColor);
        v("UIVisualizer", UIVisualizer);
        v("enableStreetLampsOnNight", enableStreetLampsOnNight);
    }

    /// The day/night button: the other one of the two.
    void DayNightButton();
    /// Shows or hides the help panel (its background, texts and the day/night button).
    void EnableUI(bool enable);

    void onAwake() override;
    void onStart() override;
    void onUpdate() override;

private:
    void applyLighting();
    /// Every help text, the authored first line included.
    std::vector<Text*> helpTexts() const;
    RenderSettings daySky_;  ///< the scene's sky as authored, which the day keeps
    bool haveDaySky_ = false;
};

constexpr std::array<std::string_view, 2> enumNames(ExampleScene::StartD) {
    return {"Day", "Night"};
}

}  // namespace sky
