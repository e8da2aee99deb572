/*
 * Turns SDL's events into the plain InputEvents of InputEvent.h and holds the SDL handles that
 * some of those events depend on. translateSdlEvent takes one SDL event, runs it through the small
 * converters for keys, mouse buttons, sticks, finger positions and acceleration, and appends the
 * outcome to the caller's list. Its result tells the caller whether the event is used up or must
 * still go on to the app. SdlInputDevices starts the SDL subsystems, opens the accelerometer, and
 * opens or closes gamepads when translateSdlEvent passes it their device events. Without a devices
 * object, gamepad connections and acceleration yield nothing, while the other events translate the
 * same.
 */
#include "platform/input/SdlInput.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <string>

#include "platform/core/Log.h"

namespace sky {
namespace {

// One row ties a KeyCode to the two ways SDL describes a key. Several rows may share a KeyCode
// (Escape and Menu have two each), so the table maps from SDL to KeyCode and has no unique way
// back.
struct KeyMapping {
    KeyCode key;
    // What the key means in the player's keyboard layout.
    SDL_Keycode sym;
    // Where the key sits on the keyboard, whatever the layout.
    SDL_Scancode scan;
};

// clang-format off
constexpr KeyMapping kKeys[] = {
    {KeyCode::Backspace, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE},
    {KeyCode::Tab, SDLK_TAB, SDL_SCANCODE_TAB},
    {KeyCode::Clear, SDLK_CLEAR, SDL_SCANCODE_CLEAR},
    {KeyCode::Return, SDLK_RETURN, SDL_SCANCODE_RETURN},
    {KeyCode::Pause, SDLK_PAUSE, SDL_SCANCODE_PAUSE},
    {KeyCode::Escape, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE},
    // The Android back key reads as Escape, as the game expects of a phone.
    {KeyCode::Escape, SDLK_AC_BACK, SDL_SCANCODE_AC_BACK},
    {KeyCode::Space, SDLK_SPACE, SDL_SCANCODE_SPACE},
    {KeyCode::Quote, SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE},
    {KeyCode::Comma, SDLK_COMMA, SDL_SCANCODE_COMMA},
    {KeyCode::Minus, SDLK_MINUS, SDL_SCANCODE_MINUS},
    {KeyCode::Period, SDLK_PERIOD, SDL_SCANCODE_PERIOD},
    {KeyCode::Slash, SDLK_SLASH, SDL_SCANCODE_SLASH},
    {KeyCode::Alpha0, SDLK_0, SDL_SCANCODE_0},
    {KeyCode::Alpha1, SDLK_1, SDL_SCANCODE_1},
    {KeyCode::Alpha2, SDLK_2, SDL_SCANCODE_2},
    {KeyCode::Alpha3, SDLK_3, SDL_SCANCODE_3},
    {KeyCode::Alpha4, SDLK_4, SDL_SCANCODE_4},
    {KeyCode::Alpha5, SDLK_5, SDL_SCANCODE_5},
    {KeyCode::Alpha6, SDLK_6, SDL_SCANCODE_6},
    {KeyCode::Alpha7, SDLK_7, SDL_SCANCODE_7},
    {KeyCode::Alpha8, SDLK_8, SDL_SCANCODE_8},
    {KeyCode::Alpha9, SDLK_9, SDL_SCANCODE_9},
    {KeyCode::Semicolon, SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON},
    {KeyCode::Equals, SDLK_EQUALS, SDL_SCANCODE_EQUALS},
    {KeyCode::LeftBracket, SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET},
    {KeyCode::Backslash, SDLK_BACKSLASH, SDL_SCANCODE_BACKSLASH},
    {KeyCode::RightBracket, SDLK_RIGHTBRACKET, SDL_SCANCODE_RIGHTBRACKET},
    {KeyCode::BackQuote, SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE},
    {KeyCode::A, SDLK_a, SDL_SCANCODE_A}, {KeyCode::B, SDLK_b, SDL_SCANCODE_B},
    {KeyCode::C, SDLK_c, SDL_SCANCODE_C}, {KeyCode::D, SDLK_d, SDL_SCANCODE_D},
    {KeyCode::E, SDLK_e, SDL_SCANCODE_E}, {KeyCode::F, SDLK_f, SDL_SCANCODE_F},
    {KeyCode::G, SDLK_g, SDL_SCANCODE_G}, {KeyCode::H, SDLK_h, SDL_SCANCODE_H},
    {KeyCode::I, SDLK_i, SDL_SCANCODE_I}, {KeyCode::J, SDLK_j, SDL_SCANCODE_J},
    {KeyCode::K, SDLK_k, SDL_SCANCODE_K}, {KeyCode::L, SDLK_l, SDL_SCANCODE_L},
    {KeyCode::M, SDLK_m, SDL_SCANCODE_M}, {KeyCode::N, SDLK_n, SDL_SCANCODE_N},
    {KeyCode::O, SDLK_o, SDL_SCANCODE_O}, {KeyCode::P, SDLK_p, SDL_SCANCODE_P},
    {KeyCode::Q, SDLK_q, SDL_SCANCODE_Q}, {KeyCode::R, SDLK_r, SDL_SCANCODE_R},
    {KeyCode::S, SDLK_s, SDL_SCANCODE_S}, {KeyCode::T, SDLK_t, SDL_SCANCODE_T},
    {KeyCode::U, SDLK_u, SDL_SCANCODE_U}, {KeyCode::V, SDLK_v, SDL_SCANCODE_V},
    {KeyCode::W, SDLK_w, SDL_SCANCODE_W}, {KeyCode::X, SDLK_x, SDL_SCANCODE_X},
    {KeyCode::Y, SDLK_y, SDL_SCANCODE_Y}, {KeyCode::Z, SDLK_z, SDL_SCANCODE_Z},
    {KeyCode::Delete, SDLK_DELETE, SDL_SCANCODE_DELETE},
    {KeyCode::Keypad0, SDLK_KP_0, SDL_SCANCODE_KP_0},
    {KeyCode::Keypad1, SDLK_KP_1, SDL_SCANCODE_KP_1},
    {KeyCode::Keypad2, SDLK_KP_2, SDL_SCANCODE_KP_2},
    {KeyCode::Keypad3, SDLK_KP_3, SDL_SCANCODE_KP_3},
    {KeyCode::Keypad4, SDLK_KP_4, SDL_SCANCODE_KP_4},
    {KeyCode::Keypad5, SDLK_KP_5, SDL_SCANCODE_KP_5},
    {KeyCode::Keypad6, SDLK_KP_6, SDL_SCANCODE_KP_6},
    {KeyCode::Keypad7, SDLK_KP_7, SDL_SCANCODE_KP_7},
    {KeyCode::Keypad8, SDLK_KP_8, SDL_SCANCODE_KP_8},
    {KeyCode::Keypad9, SDLK_KP_9, SDL_SCANCODE_KP_9},
    {KeyCode::KeypadPeriod, SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD},
    {KeyCode::KeypadDivide, SDLK_KP_DIVIDE, SDL_SCANCODE_KP_DIVIDE},
    {KeyCode::KeypadMultiply, SDLK_KP_MULTIPLY, SDL_SCANCODE_KP_MULTIPLY},
    {KeyCode::KeypadMinus, SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS},
    {KeyCode::KeypadPlus, SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS},
    {KeyCode::KeypadEnter, SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER},
    {KeyCode::KeypadEquals, SDLK_KP_EQUALS, SDL_SCANCODE_KP_EQUALS},
    {KeyCode::UpArrow, SDLK_UP, SDL_SCANCODE_UP},
    {KeyCode::DownArrow, SDLK_DOWN, SDL_SCANCODE_DOWN},
    {KeyCode::RightArrow, SDLK_RIGHT, SDL_SCANCODE_RIGHT},
    {KeyCode::LeftArrow, SDLK_LEFT, SDL_SCANCODE_LEFT},
    {KeyCode::Insert, SDLK_INSERT, SDL_SCANCODE_INSERT},
    {KeyCode::Home, SDLK_HOME, SDL_SCANCODE_HOME},
    {KeyCode::End, SDLK_END, SDL_SCANCODE_END},
    {KeyCode::PageUp, SDLK_PAGEUP, SDL_SCANCODE_PAGEUP},
    {KeyCode::PageDown, SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN},
    {KeyCode::F1, SDLK_F1, SDL_SCANCODE_F1}, {KeyCode::F2, SDLK_F2, SDL_SCANCODE_F2},
    {KeyCode::F3, SDLK_F3, SDL_SCANCODE_F3}, {KeyCode::F4, SDLK_F4, SDL_SCANCODE_F4},
    {KeyCode::F5, SDLK_F5, SDL_SCANCODE_F5}, {KeyCode::F6, SDLK_F6, SDL_SCANCODE_F6},
    {KeyCode::F7, SDLK_F7, SDL_SCANCODE_F7}, {KeyCode::F8, SDLK_F8, SDL_SCANCODE_F8},
    {KeyCode::F9, SDLK_F9, SDL_SCANCODE_F9}, {KeyCode::F10, SDLK_F10, SDL_SCANCODE_F10},
    {KeyCode::F11, SDLK_F11, SDL_SCANCODE_F11}, {KeyCode::F12, SDLK_F12, SDL_SCANCODE_F12},
    {KeyCode::F13, SDLK_F13, SDL_SCANCODE_F13}, {KeyCode::F14, SDLK_F14, SDL_SCANCODE_F14},
    {KeyCode::F15, SDLK_F15, SDL_SCANCODE_F15},
    {KeyCode::Numlock, SDLK_NUMLOCKCLEAR, SDL_SCANCODE_NUMLOCKCLEAR},
    {KeyCode::CapsLock, SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK},
    {KeyCode::ScrollLock, SDLK_SCROLLLOCK, SDL_SCANCODE_SCROLLLOCK},
    {KeyCode::RightShift, SDLK_RSHIFT, SDL_SCANCODE_RSHIFT},
    {KeyCode::LeftShift, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT},
    {KeyCode::RightControl, SDLK_RCTRL, SDL_SCANCODE_RCTRL},
    {KeyCode::LeftControl, SDLK_LCTRL, SDL_SCANCODE_LCTRL},
    {KeyCode::RightAlt, SDLK_RALT, SDL_SCANCODE_RALT},
    {KeyCode::LeftAlt, SDLK_LALT, SDL_SCANCODE_LALT},
    {KeyCode::RightMeta, SDLK_RGUI, SDL_SCANCODE_RGUI},
    {KeyCode::LeftMeta, SDLK_LGUI, SDL_SCANCODE_LGUI},
    {KeyCode::AltGr, SDLK_MODE, SDL_SCANCODE_MODE},
    {KeyCode::Help, SDLK_HELP, SDL_SCANCODE_HELP},
    {KeyCode::Print, SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN},
    {KeyCode::SysReq, SDLK_SYSREQ, SDL_SCANCODE_SYSREQ},
    {KeyCode::Menu, SDLK_MENU, SDL_SCANCODE_MENU},
    {KeyCode::Menu, SDLK_APPLICATION, SDL_SCANCODE_APPLICATION},
};
// clang-format on

int mouseButtonIndex(Uint8 sdlButton) {
    // SDL counts left 1, middle 2, right 3, while this code has right as 1 and middle as 2, so
    // subtracting one would swap those two.
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        case SDL_BUTTON_X1:
            return 3;
        case SDL_BUTTON_X2:
            return 4;
        default:
            // Further buttons have no KeyCode. Callers must drop the -1, because
            // mouseButtonKey(-1) would land on Menu, the entry just before Mouse0.
            return -1;
    }
}

// The negative side is one step longer than the positive, so each side has its own divisor: -32768
// gives -1, 32767 gives 1 and -16384 gives -0.5. One shared divisor would leave one end short of,
// or beyond, full travel.
float stickValue(Sint16 raw, bool trigger) {
    // SDL reports -32768 ... 32767; both ends map to full travel.
    float v = static_cast<float>(raw) / (raw < 0 ? 32768.0f : 32767.0f);
    // Triggers rest at 0 and have no negative half, so a negative reading becomes 0.
    return trigger ? std::clamp(v, 0.0f, 1.0f) : std::clamp(v, -1.0f, 1.0f);
}

// Gives the size that scales finger positions to window pixels. Each way of not knowing the window
// ends in the caller's fallback size, so touches still translate without a real window.
glm::vec2 windowSizeOf(Uint32 windowId, glm::vec2 fallback) {
    // Window id 0 names no window, and windows can be looked up only while SDL's video subsystem
    // runs, which a headless run may not have started.
    if (windowId == 0 || SDL_WasInit(SDL_INIT_VIDEO) == 0) return fallback;
    SDL_Window* w = SDL_GetWindowFromID(windowId);
    if (!w) return fallback;
    int width = 0, height = 0;
    SDL_GetWindowSize(w, &width, &height);
    // A size of zero would collapse all finger positions onto one edge or onto the origin.
    if (width <= 0 || height <= 0) return fallback;
    return {static_cast<float>(width), static_cast<float>(height)};
}

// Reads the orientation of display 0. Without video the answer is unknown, which
// accelerationFromSdl treats as not turned.
int currentOrientation() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return SDL_ORIENTATION_UNKNOWN;
    return static_cast<int>(SDL_GetDisplayOrientation(0));
}

}  // namespace

// The layout's meaning goes first, then the position on the keyboard. The two passes must stay
// separate: on a French layout the key at position A types q, and a single pass testing both
// fields would stop at the A row on its scancode before reaching the Q row.
KeyCode keyCodeFromSdl(int sdlKeycode, int sdlScancode) {
    for (const auto& m : kKeys)
        if (m.sym == sdlKeycode) return m.key;
    // Reached when the layout gives a symbol that is not in the table. On a Russian layout the key
    // at position T types a Cyrillic letter, and its scancode still makes it KeyCode::T.
    for (const auto& m : kKeys)
        if (m.scan == sdlScancode) return m.key;
    return KeyCode::None;
}

// Converts m/s² in the device's own axes to g in screen axes. Flat and face up, SDL reads about
// (0, 0, 9.81), which becomes (0, 0, -1), the resting value of AccelerationEvent.
glm::vec3 accelerationFromSdl(const float a[3], int orientation) {
    // SDL measures the push that holds the device up against gravity; the game reads the
    // pull of gravity itself, in g.
    const glm::vec3 d = glm::vec3(a[0], a[1], a[2]) * (-1.0f / SDL_STANDARD_GRAVITY);
    // So far d follows the device's axes, and the cases turn it to match the picture on the
    // screen. The turn happens within the screen's plane, so z stays as it is.
    switch (orientation) {
        // Held upright this way, gravity pulls towards the left edge: d = (-1, 0, 0) becomes (0,
        // -1, 0), straight down the screen.
        case SDL_ORIENTATION_LANDSCAPE:  // turned anticlockwise: the right edge is on top
            return {-d.y, d.x, d.z};
        // Here gravity pulls towards the right edge: d = (1, 0, 0) also becomes (0, -1, 0).
        case SDL_ORIENTATION_LANDSCAPE_FLIPPED:  // turned clockwise: the left edge is on top
            return {d.y, -d.x, d.z};
        case SDL_ORIENTATION_PORTRAIT_FLIPPED:
            return {-d.x, -d.y, d.z};
        // Upright portrait and an unknown orientation both keep the device's axes.
        default:
            return d;
    }
}

// ---- devices ---------------------------------------------------------------------------

SdlInputDevices::SdlInputDevices() {
    // The game answers the back key itself (pause screen, quit from the menu), so SDL must
    // hand it over instead of letting the system close the activity.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    // Events come first: gamepads and sensors report through the event queue, so if this fails
    // neither is attempted.
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) == 0) {
        events_ = true;
    } else {
        Log::error(std::string("input: SDL events unavailable: ") + SDL_GetError());
        return;
    }
    // Missing gamepad support is not fatal. openController checks controllersReady_ and turns
    // requests down, while the other inputs carry on.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
        controllersReady_ = true;
    else
        Log::warning(std::string("input: no gamepad support: ") + SDL_GetError());
    // Sensors are optional too, and a failed start is passed over without a log line.
    if (SDL_InitSubSystem(SDL_INIT_SENSOR) == 0) {
        sensorsReady_ = true;
        for (int i = 0; i < SDL_NumSensors(); ++i) {
            if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL) continue;
            // The first accelerometer that opens is kept. One that fails to open is skipped and
            // the search goes on.
            accel_ = SDL_SensorOpen(i);
            if (accel_) {
                // Sensor updates name their sensor by instance id, not by the index it was opened
                // with, so the id is kept for matching them.
                accelId_ = static_cast<int>(SDL_SensorGetInstanceID(accel_));
                Log::info(std::string("input: accelerometer ") + SDL_SensorGetName(accel_));
                break;
            }
        }
    }
}

// Handles close before the subsystems they belong to shut down, and the subsystems stop in the
// reverse order of the constructor. SDL counts starts and stops per subsystem, so each flag keeps
// a stop paired with a start that succeeded.
SdlInputDevices::~SdlInputDevices() {
    for (auto& c : controllers_) SDL_GameControllerClose(c.handle);
    if (accel_) SDL_SensorClose(accel_);
    if (sensorsReady_) SDL_QuitSubSystem(SDL_INIT_SENSOR);
    if (controllersReady_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (events_) SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

// Opens the pad at this device index and returns its instance id, the number its later events
// carry. The result is -1 both when opening fails and when the pad is already open, and `name` is
// written only on success.
int SdlInputDevices::openController(int deviceIndex, std::string& name) {
    if (!controllersReady_) return -1;
    // SDL announces the pads present at start-up as well; a pad already open stays as is.
    const int id = static_cast<int>(SDL_JoystickGetDeviceInstanceID(deviceIndex));
    // Opening a pad twice would raise SDL's reference count and add a second entry, so a single
    // closeController would leave the pad open.
    if (id >= 0 && isOpenController(id)) return -1;
    SDL_GameController* gc = SDL_GameControllerOpen(deviceIndex);
    if (!gc) {
        Log::warning(std::string("input: could not open gamepad: ") + SDL_GetError());
        return -1;
    }
    // A device index can shift as pads come and go, whereas the instance id stays with the pad
    // while it is connected.
    const int instance =
        static_cast<int>(SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc)));
    // SDL may have no name for the pad, and a std::string must not be built from a null pointer.
    const char* n = SDL_GameControllerName(gc);
    name = n ? n : "gamepad";
    controllers_.push_back({gc, instance});
    Log::info("input: gamepad connected: " + name);
    return instance;
}

// Returns false for a pad that is not in the list, so translateSdlEvent reports no disconnection
// for a pad it never opened.
bool SdlInputDevices::closeController(int instanceId) {
    auto it = std::find_if(controllers_.begin(), controllers_.end(),
                           [&](const Controller& c) { return c.id == instanceId; });
    if (it == controllers_.end()) return false;
    // The handle is closed before the erase, since the list entry is what holds it.
    SDL_GameControllerClose(it->handle);
    controllers_.erase(it);
    Log::info("input: gamepad disconnected");
    return true;
}

bool SdlInputDevices::isOpenController(int instanceId) const {
    return std::any_of(controllers_.begin(), controllers_.end(),
                       [&](const Controller& c) { return c.id == instanceId; });
}

// ---- events ----------------------------------------------------------------------------

bool translateSdlEvent(const SDL_Event& e, SdlInputDevices* devices, glm::vec2 fallbackSize,
                       std::vector<InputEvent>& out) {
    // True means the event is used up, even when it added nothing to `out`; false means the app
    // should still look at it. New events are appended, and what `out` already holds stays.
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // A key outside the table, such as F16, comes back as None: it is used up but adds no
            // event.
            KeyCode key = keyCodeFromSdl(e.key.keysym.sym, e.key.keysym.scancode);
            if (key != KeyCode::None)
                out.push_back(KeyEvent{key, e.type == SDL_KEYDOWN, e.key.repeat != 0});
            return true;
        }
        case SDL_TEXTINPUT:
            out.push_back(TextEvent{std::string(e.text.text)});
            return true;
        case SDL_TEXTEDITING:
            return true;  // composition in progress; the finished text arrives as TEXTINPUT

        // Mouse events that SDL makes up from fingers are dropped: the fingers themselves
        // are pointers already.
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID)
                out.push_back(MouseMotionEvent{
                    {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)},
                    glm::vec2(static_cast<float>(e.motion.xrel),
                              static_cast<float>(e.motion.yrel))});
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const int b = mouseButtonIndex(e.button.button);
            // A sixth or later button has index -1 and is dropped here.
            if (e.button.which != SDL_TOUCH_MOUSEID && b >= 0)
                out.push_back(MouseButtonEvent{
                    b,
                    e.type == SDL_MOUSEBUTTONDOWN,
                    {static_cast<float>(e.button.x), static_cast<float>(e.button.y)}});
            return true;
        }
        case SDL_MOUSEWHEEL:
            if (e.wheel.which != SDL_TOUCH_MOUSEID) {
                // With "natural" scrolling the system reports reversed values and marks them as
                // flipped. Undoing that keeps positive y meaning up on every system.
                const float sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
                out.push_back(MouseWheelEvent{e.wheel.preciseX * sign, e.wheel.preciseY * sign});
            }
            return true;

        // And fingers that SDL makes up from the mouse likewise.
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return true;
            // SDL gives finger positions as fractions of the window: (0.5, 0.25) in an 800 by 600
            // window becomes (400, 150) pixels.
            const glm::vec2 size = windowSizeOf(e.tfinger.windowID, fallbackSize);
            TouchEvent t;
            t.device = static_cast<std::int64_t>(e.tfinger.touchId);
            t.finger = static_cast<std::int64_t>(e.tfinger.fingerId);
            t.action = e.type == SDL_FINGERDOWN ? TouchAction::Down
                       : e.type == SDL_FINGERUP ? TouchAction::Up
                                                : TouchAction::Move;
            t.position = glm::vec2(e.tfinger.x, e.tfinger.y) * size;
            out.push_back(t);
            return true;
        }

        case SDL_CONTROLLERDEVICEADDED:
            // In this event `which` is a device index, while the removal event below carries an
            // instance id. From here on the code uses the id that openController returns.
            if (devices) {
                std::string name;
                const int id = devices->openController(e.cdevice.which, name);
                // A pad that was already open returns -1, so a repeated announcement from SDL does
                // not produce a second connection event.
                if (id >= 0) out.push_back(GamepadConnectionEvent{id, true, name});
            }
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            // The pad is closed first, and the event goes out only if it was really open.
            if (devices && devices->closeController(e.cdevice.which))
                out.push_back(GamepadConnectionEvent{e.cdevice.which, false, {}});
            return true;
        case SDL_CONTROLLERAXISMOTION: {
            // GamepadAxis lists the axes in SDL's own order, which is what lets the number be cast
            // directly. Anything from Count upwards would be no valid axis.
            if (e.caxis.axis >= static_cast<int>(GamepadAxis::Count)) return true;
            const auto axis = static_cast<GamepadAxis>(e.caxis.axis);
            const bool trigger =
                axis == GamepadAxis::TriggerLeft || axis == GamepadAxis::TriggerRight;
            out.push_back(
                GamepadAxisEvent{e.caxis.which, axis, stickValue(e.caxis.value, trigger)});
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            // The limit keeps gamepadButtonKey inside the enum: button 19 is JoystickButton19, the
            // last key code, and 20 would fall past the end.
            if (e.cbutton.button < kGamepadButtonCount)
                out.push_back(GamepadButtonEvent{e.cbutton.which, e.cbutton.button,
                                                 e.type == SDL_CONTROLLERBUTTONDOWN});
            return true;
        // These add no input event, but they count as used up, so the app does not receive them.
        case SDL_CONTROLLERDEVICEREMAPPED:
        case SDL_CONTROLLERTOUCHPADDOWN:
        case SDL_CONTROLLERTOUCHPADMOTION:
        case SDL_CONTROLLERTOUCHPADUP:
        case SDL_CONTROLLERSENSORUPDATE:
        // The raw joystick events repeat what the game-controller events say.
        case SDL_JOYAXISMOTION:
        case SDL_JOYBALLMOTION:
        case SDL_JOYHATMOTION:
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
        case SDL_JOYDEVICEADDED:
        case SDL_JOYDEVICEREMOVED:
        case SDL_JOYBATTERYUPDATED:
            return true;

        case SDL_SENSORUPDATE:
            // Updates from sensors other than the opened accelerometer are ignored. The
            // orientation is read anew for each sample, so turning the device takes effect with
            // the next one.
            if (devices && e.sensor.which == devices->accelerometerId())
                out.push_back(
                    AccelerationEvent{accelerationFromSdl(e.sensor.data, currentOrientation())});
            return true;

        case SDL_WINDOWEVENT:
            // Keys let go while another window has the keyboard never reach us; let go of
            // them all now. The event still goes on to the app (it pauses on focus loss).
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) out.push_back(ReleaseAllEvent{});
            return false;
        // Whatever is not named above, such as SDL_QUIT, is left to the app.
        default:
            return false;
    }
}

}  // namespace sky
