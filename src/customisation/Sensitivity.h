#pragma once
// The tilt sensitivity: how strongly the phone's sideways acceleration steers. One value
// for the whole app run, so a setting made in the menu holds in every level.
namespace sky {

class Sensitivity {
public:
    /// The multiplier in force; read by the scene controller in tilt mode.
    static inline float TILT_MULTIPLIER = 2.25f;
};

}  // namespace sky
