#pragma once
// What the input system consumes: plain events, free of SDL types. The SDL layer turns the
// platform's events into these, and headless tests queue them directly, so both paths run
// through the same bookkeeping.
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <optional>
#include <string>
#include <variant>

#include "platform/input/KeyCode.h"

namespace sky {

/// A keyboard key (or the Android back key, which arrives as Escape). Repeats come from
/// holding a key down; they never count as a fresh press.
struct KeyEvent {
    KeyCode key = KeyCode::None;
    bool down = true;
    bool repeat = false;
};

/// The mouse moved to `position` (window pixels, origin top-left, y down). Without a delta
/// the move is measured from the last known position.
struct MouseMotionEvent {
    glm::vec2 position{0.0f};
    std::optional<glm::vec2> delta;
};

/// Button 0 left, 1 right, 2 middle, 3 back, 4 forward.
struct MouseButtonEvent {
    int button = 0;
    bool down = true;
    glm::vec2 position{0.0f};
};

/// Wheel notches; positive y scrolls away from the player (up).
struct MouseWheelEvent {
    float x = 0.0f;
    float y = 0.0f;
};

enum class TouchAction { Down, Move, Up, Cancel };

/// One finger of one touch device, position in window pixels (origin top-left, y down).
struct TouchEvent {
    std::int64_t device = 0;
    std::int64_t finger = 0;
    TouchAction action = TouchAction::Down;
    glm::vec2 position{0.0f};
};

enum class GamepadAxis { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight, Count };

/// A gamepad came or went; `pad` is the platform's id for it.
struct GamepadConnectionEvent {
    int pad = 0;
    bool connected = true;
    std::string name;
};

/// Sticks -1 ... 1 (x right, y down as the pad reports it), triggers 0 ... 1.
struct GamepadAxisEvent {
    int pad = 0;
    GamepadAxis axis = GamepadAxis::LeftX;
    float value = 0.0f;
};

/// Button in the game-controller order (see KeyCode.h), read as JoystickButton0 ...
struct GamepadButtonEvent {
    int pad = 0;
    int button = 0;
    bool down = true;
};

/// Device acceleration in units of g, in screen axes: x to the right of the screen, y up
/// the screen, z out of the screen towards the player. A phone lying flat face up reads
/// (0, 0, -1); tilting its right edge down makes x positive.
struct AccelerationEvent {
    glm::vec3 value{0.0f, 0.0f, -1.0f};
};

/// Text typed this frame (UTF-8), for text fields.
struct TextEvent {
    std::string utf8;
};

/// The window lost focus or the app went to the background: every held key, button and
/// finger lets go, so nothing stays stuck down while the player is elsewhere.
struct ReleaseAllEvent {};

using InputEvent = std::variant<KeyEvent, MouseMotionEvent, MouseButtonEvent, MouseWheelEvent,
                                TouchEvent, GamepadConnectionEvent, GamepadAxisEvent,
                                GamepadButtonEvent, AccelerationEvent, TextEvent, ReleaseAllEvent>;

}  // namespace sky
