#pragma once
// The tilt sensitivity: how strongly the phone's sideways acceleration steers. One value
// for the whole app run, so a setting made in the menu holds in every level; it is kept in
// the stored preferences under "SM" when the player lets go of the slider.
#include <string_view>

namespace sky {

class Engine;

class Sensitivity {
public:
    static constexpr std::string_view MULTIPLIER_PREFS_KEY = "SM";
    static constexpr float defaultMultiplier = 2.25f;

    /// The multiplier in force; read by the scene controller in tilt mode.
    static inline float TILT_MULTIPLIER = defaultMultiplier;

    /// The stored multiplier; 2.25 when none is stored.
    static float GetTiltMultiplier(const Engine& engine);
    static void SetTiltMultiplier(Engine& engine, float multiplier);
};

}  // namespace sky
