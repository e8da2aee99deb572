#pragma once
// Keyboard keys, mouse buttons and gamepad buttons as one set of key codes, each with the
// name a player reads on screen ("T", "LeftShift", "Space") and that scene files store.
//
// The list below is the only place a key is declared: the enum, its names and its count all
// come from it. Values run from 0 without gaps, so a stored name maps to exactly one value.
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

// clang-format off
#define SKYWAY_KEY_CODES(KEY_)                                                                   \
    KEY_(None) KEY_(Backspace) KEY_(Tab) KEY_(Clear) KEY_(Return) KEY_(Pause) KEY_(Escape)       \
    KEY_(Space) KEY_(Quote) KEY_(Comma) KEY_(Minus) KEY_(Period) KEY_(Slash) KEY_(Alpha0)        \
    KEY_(Alpha1) KEY_(Alpha2) KEY_(Alpha3) KEY_(Alpha4) KEY_(Alpha5) KEY_(Alpha6)                \
    KEY_(Alpha7) KEY_(Alpha8) KEY_(Alpha9) KEY_(Semicolon) KEY_(Equals) KEY_(LeftBracket)        \
    KEY_(Backslash) KEY_(RightBracket) KEY_(BackQuote) KEY_(A) KEY_(B) KEY_(C) KEY_(D)           \
    KEY_(E) KEY_(F) KEY_(G) KEY_(H) KEY_(I) KEY_(J) KEY_(K) KEY_(L) KEY_(M) KEY_(N) KEY_(O)      \
    KEY_(P) KEY_(Q) KEY_(R) KEY_(S) KEY_(T) KEY_(U) KEY_(V) KEY_(W) KEY_(X) KEY_(Y) KEY_(Z)      \
    KEY_(Delete) KEY_(Keypad0) KEY_(Keypad1) KEY_(Keypad2) KEY_(Keypad3) KEY_(Keypad4)           \
    KEY_(Keypad5) KEY_(Keypad6) KEY_(Keypad7) KEY_(Keypad8) KEY_(Keypad9) KEY_(KeypadPeriod)     \
    KEY_(KeypadDivide) KEY_(KeypadMultiply) KEY_(KeypadMinus) KEY_(KeypadPlus)                   \
    KEY_(KeypadEnter) KEY_(KeypadEquals) KEY_(UpArrow) KEY_(DownArrow) KEY_(RightArrow)          \
    KEY_(LeftArrow) KEY_(Insert) KEY_(Home) KEY_(End) KEY_(PageUp) KEY_(PageDown) KEY_(F1)       \
    KEY_(F2) KEY_(F3) KEY_(F4) KEY_(F5) KEY_(F6) KEY_(F7) KEY_(F8) KEY_(F9) KEY_(F10)            \
    KEY_(F11) KEY_(F12) KEY_(F13) KEY_(F14) KEY_(F15) KEY_(Numlock) KEY_(CapsLock)               \
    KEY_(ScrollLock) KEY_(RightShift) KEY_(LeftShift) KEY_(RightControl) KEY_(LeftControl)       \
    KEY_(RightAlt) KEY_(LeftAlt) KEY_(RightMeta) KEY_(LeftMeta) KEY_(AltGr) KEY_(Help)           \
    KEY_(Print) KEY_(SysReq) KEY_(Menu) KEY_(Mouse0) KEY_(Mouse1) KEY_(Mouse2) KEY_(Mouse3)      \
    KEY_(Mouse4) KEY_(JoystickButton0) KEY_(JoystickButton1) KEY_(JoystickButton2)               \
    KEY_(JoystickButton3) KEY_(JoystickButton4) KEY_(JoystickButton5) KEY_(JoystickButton6)      \
    KEY_(JoystickButton7) KEY_(JoystickButton8) KEY_(JoystickButton9) KEY_(JoystickButton10)     \
    KEY_(JoystickButton11) KEY_(JoystickButton12) KEY_(JoystickButton13)                         \
    KEY_(JoystickButton14) KEY_(JoystickButton15) KEY_(JoystickButton16)                         \
    KEY_(JoystickButton17) KEY_(JoystickButton18) KEY_(JoystickButton19)
// clang-format on

namespace sky {

enum class KeyCode : int {
#define SKYWAY_KEY_ENUM(name) name,
    SKYWAY_KEY_CODES(SKYWAY_KEY_ENUM)
#undef SKYWAY_KEY_ENUM
};

inline constexpr std::size_t kKeyCodeCount = 0
#define SKYWAY_KEY_COUNT(name) +1
    SKYWAY_KEY_CODES(SKYWAY_KEY_COUNT)
#undef SKYWAY_KEY_COUNT
    ;

/// Mouse buttons as key codes: left, right, middle, back, forward.
inline constexpr int kMouseButtonCount = 5;
/// Gamepad buttons as key codes, in the game-controller button order (A, B, X, Y, Back,
/// Guide, Start, left stick, right stick, left shoulder, right shoulder, d-pad up, down,
/// left, right, then the extra buttons).
inline constexpr int kGamepadButtonCount = 20;

inline constexpr std::array<std::string_view, kKeyCodeCount> kKeyCodeNames = {
#define SKYWAY_KEY_NAME(name) #name,
    SKYWAY_KEY_CODES(SKYWAY_KEY_NAME)
#undef SKYWAY_KEY_NAME
};

/// The names of every key code, indexed by value. Field lists write key codes by these names.
constexpr const std::array<std::string_view, kKeyCodeCount>& enumNames(KeyCode) {
    return kKeyCodeNames;
}

/// The player-facing name ("LeftShift"); "None" for a value outside the list.
std::string_view keyName(KeyCode key);
/// The key code with this exact name, or nothing.
std::optional<KeyCode> keyCodeFromName(std::string_view name);

constexpr KeyCode mouseButtonKey(int button) {
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button);
}
constexpr KeyCode gamepadButtonKey(int button) {
    return static_cast<KeyCode>(static_cast<int>(KeyCode::JoystickButton0) + button);
}
constexpr bool isValidKeyCode(KeyCode key) {
    return static_cast<int>(key) >= 0 && static_cast<std::size_t>(key) < kKeyCodeCount;
}

}  // namespace sky
