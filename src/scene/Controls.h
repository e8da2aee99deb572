#pragma once
// The scene controller's key and touch-button bindings: seventeen commands, each with a
// keyboard key and an optional on-screen button, and a switch for each of the two. Stored
// with the scene; the level designer picks the keys and wires the buttons.
//
// Every command has four fields, in this order: the key works, the button is shown and
// works, the key, the button.
#include <array>
#include <string_view>

#include "platform/core/Ref.h"
#include "platform/input/KeyCode.h"
#include "platform/ui/Button.h"

namespace sky {

// One row per command, in the order of the record: the key field, the button field and
// the default key. The enable flags are named after the key field.
// clang-format off
#define SKYWAY_CONTROLS_COMMANDS(C_)                                              \
    C_(manualOrAutoGears,      manualOrAutoGearsMobileButton,      O)            \
    C_(increasedGear,          increasedGearMobileButton,          LeftShift)    \
    C_(decreasedGear,          decreasedGearMobileButton,          LeftControl)  \
    C_(flashesRightAlert,      flashesRightAlertMobileButton,      E)            \
    C_(flashesLeftAlert,       flashesLeftAlertMobileButton,       Q)            \
    C_(mainLightsInput,        mainLightsMobileButton,             L)            \
    C_(extraLightsInput,       extraLightsMobileButton,            K)            \
    C_(headlightsInput,        headlightsMobileButton,             J)            \
    C_(warningLightsInput,     warningLightsMobileButton,          H)            \
    C_(reloadScene,            reloadSceneMobileButton,            R)            \
    C_(pause,                  pauseMobileButton,                  P)            \
    C_(startTheVehicle,        startTheVehicleMobileButton,        F)            \
    C_(enterEndExit,           enterEndExitMobileButton,           T)            \
    C_(hornInput,              hornMobileButton,                   B)            \
    C_(handBrakeInput,         handBrakeMobileButton,              Space)        \
    C_(switchingCameras,       switchingCamerasMobileButton,       C)            \
    C_(changeSuspensionHeight, changeSuspensionHeightMobileButton, I)
// clang-format on

struct Controls {
    /// The commands, in the order of the record.
    enum class Command : int {
#define SKYWAY_CONTROLS_ENUM(key, button, def) key,
        SKYWAY_CONTROLS_COMMANDS(SKYWAY_CONTROLS_ENUM)
#undef SKYWAY_CONTROLS_ENUM
    };
    static constexpr int kCommandCount = 17;

#define SKYWAY_CONTROLS_MEMBERS(key, button, def) \
    bool enable_##key##_Input_key = true;         \
    bool enable_##key##_Button_Mobile = true;     \
    KeyCode key = KeyCode::def;                   \
    Ref<Button> button;
    SKYWAY_CONTROLS_COMMANDS(SKYWAY_CONTROLS_MEMBERS)
#undef SKYWAY_CONTROLS_MEMBERS

    template <class V>
    void fields(V& v) {
#define SKYWAY_CONTROLS_FIELDS(key, button, def)                      \
    v("enable_" #key "_Input_key", enable_##key##_Input_key);         \
    v("enable_" #key "_Button_Mobile", enable_##key##_Button_Mobile); \
    v(#key, key);                                                     \
    v(#button, button);
        SKYWAY_CONTROLS_COMMANDS(SKYWAY_CONTROLS_FIELDS)
#undef SKYWAY_CONTROLS_FIELDS
    }

    /// The four fields of one command, for the code that treats all commands alike
    /// (the key check, the button wiring, the button visibility).
    struct Binding {
        bool& keyEnabled;
        bool& buttonEnabled;
        KeyCode& key;
        Ref<Button>& button;
    };
    Binding binding(Command c);
    bool keyEnabled(Command c) const {
        return const_cast<Controls*>(this)->binding(c).keyEnabled;
    }
    bool buttonEnabled(Command c) const {
        return const_cast<Controls*>(this)->binding(c).buttonEnabled;
    }
    KeyCode key(Command c) const {
        return const_cast<Controls*>(this)->binding(c).key;
    }
    /// The key field's name ("manualOrAutoGears"), for messages.
    static std::string_view commandName(Command c);
    static constexpr Command command(int index) {
        return static_cast<Command>(index);
    }
};

}  // namespace sky
