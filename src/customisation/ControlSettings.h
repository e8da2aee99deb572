#pragma once
// The player's choice between the on-screen steering buttons and tilting the phone, kept in
// the stored preferences under "O". The level's scene controller reads it every frame.
#include <string_view>

namespace sky {

class Engine;

class ControlSettings {
public:
    static constexpr std::string_view control = "O";  ///< stored-preferences key of the mode
    static constexpr int CTRL_TOUCH = 0;              ///< steer with the on-screen buttons
    static constexpr int CTRL_TILT = 1;               ///< steer by tilting the device

    /// The stored mode; CTRL_TOUCH when nothing is stored or the engine has no store.
    static int GetControl(const Engine& engine);
    /// Choose steering by the on-screen buttons or by tilt. The store is written only when
    /// the choice differs from the stored one.
    static void SetTouchControl(Engine& engine);
    static void SetTiltControl(Engine& engine);
};

}  // namespace sky
