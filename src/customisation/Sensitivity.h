#pragma once
// The tilt sensitivity: how strongly the phone's sideways acceleration steers. One value
// for the whole app run, so a setting made in the menu holds in every level; while the
// player drags the slider every value steers at once, and it is kept in the stored
// preferences under "SM" when the player lets go.
//
// On the slider of the menu's settings panel and of the level's pause screen. The slider's
// value changes and the end of its drags are wired here when the component starts.
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace sky {

class Engine;
class Slider;

class Sensitivity : public Component {
public:
    static constexpr std::string_view MULTIPLIER_PREFS_KEY = "SM";
    static constexpr float defaultMultiplier = 2.25f;

    /// The multiplier in force; read by the scene controller in tilt mode.
    static inline float TILT_MULTIPLIER = defaultMultiplier;

    Ref<Slider> slider;  ///< the slider served; the one on this object when not set

    /// The stored multiplier; 2.25 when none is stored.
    static float GetTiltMultiplier(const Engine& engine);
    static void SetTiltMultiplier(Engine& engine, float multiplier);

    /// The slider's value-changed event: the value steers from now on.
    void Slider_Changed(float newValue);
    /// The slider's end of drag: the value in force is stored.
    void EndDrag();

    void onStart() override;

    template <class V>
    void fields(V& v) {
        v("slider", slider);
    }
};

}  // namespace sky
