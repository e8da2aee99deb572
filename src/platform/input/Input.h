#pragma once
// The input system: keys, named axes, pointers (mouse and fingers), gamepads and device
// acceleration, updated once at the start of every frame.
//
// Events arrive in two ways. With Source::Sdl the system polls SDL itself in onInput (the
// first hook of a frame), turns input events into plain InputEvents and hands every other
// event (window, app lifecycle, quit) to the platform event handler. With Source::Injected it
// touches no SDL at all and only takes the events queued through inject...(), which is how
// headless runs and tests drive it. Either way the events of a frame are applied in arrival
// order, then the axes move by the frame's real (unscaled) duration, so steering still
// answers while the game is paused.
//
// Axes:
//   "Horizontal"  D / RightArrow positive, A / LeftArrow negative; gamepad left stick x
//   "Vertical"    W / UpArrow positive, S / DownArrow negative; gamepad left stick up, or
//                 right trigger minus left trigger, whichever is pushed further
//   "Mouse X", "Mouse Y"   mouse movement this frame (pixels) x 0.1, y positive upwards
//   "Mouse ScrollWheel"    wheel notches this frame x 0.1, positive scrolling up
// A keyboard axis rises towards its key's direction and falls back to 0 at 3 per second and
// jumps to 0 first when the opposite key takes over; the gamepad value is used as it is
// (past the dead zone). Where both give a value, the one further from 0 wins.
#include <bitset>
#include <functional>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/input/InputEvent.h"
#include "platform/input/KeyCode.h"
#include "platform/input/Pointer.h"

union SDL_Event;

namespace sky {

class SdlInputDevices;

/// How a keyboard axis follows its keys.
struct AxisSettings {
    float gravity = 3.0f;      ///< 1/s, fall back towards 0 with no key held
    float sensitivity = 3.0f;  ///< 1/s, rise towards the held key's direction
    bool snap = true;          ///< jump to 0 when the opposite direction is pressed
};

/// Keys that tilt a pretend device on a desktop, so tilt steering can be tried without a
/// phone. The pretend device lies flat and rolls about its long axis.
struct TiltKeySettings {
    KeyCode left = KeyCode::None;
    KeyCode right = KeyCode::None;
    float maxAngle = 30.0f;  ///< degrees of roll with a key held to the end
    float speed = 120.0f;    ///< degrees per second, towards the held key and back to level
};

struct GamepadState {
    int pad = 0;
    std::string name;
    float axes[static_cast<int>(GamepadAxis::Count)] = {};  ///< as reported, no dead zone
    std::bitset<kGamepadButtonCount> buttons;
};

/// A key that went down this frame, in order, repeats included (for text editing).
struct KeyPress {
    KeyCode key = KeyCode::None;
    bool repeat = false;
};

class Input : public EngineSystem {
public:
    enum class Source { Injected, Sdl };

    explicit Input(Source source = Source::Injected);
    ~Input() override;
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // ---- frame ---------------------------------------------------------------------
    void onInput(Engine& engine) override;
    /// Going to the background lets go of everything held.
    void onApplicationPause(Engine& engine, bool paused) override;
    /// One input frame of `realDeltaSeconds`: forget last frame's edges, take the new
    /// events, move the axes. onInput calls it with the engine's unscaled frame time.
    void step(float realDeltaSeconds);

    Source source() const { return source_; }
    bool pollsSdl() const { return source_ == Source::Sdl; }

    // ---- keys ----------------------------------------------------------------------
    /// Held now.
    bool getKey(KeyCode key) const;
    /// Went down this frame (repeats do not count).
    bool getKeyDown(KeyCode key) const;
    /// Went up this frame.
    bool getKeyUp(KeyCode key) const;
    bool anyKey() const { return held_.any(); }
    bool anyKeyDown() const { return pressed_.any(); }
    const std::vector<KeyPress>& keyPresses() const { return keyPresses_; }
    /// UTF-8 typed this frame.
    const std::string& typedText() const { return typedText_; }

    // ---- axes ----------------------------------------------------------------------
    /// The named axis; 0 and one logged error per unknown name.
    float getAxis(std::string_view name) const;
    /// As getAxis without keyboard smoothing: keys give -1, 0 or 1.
    float getAxisRaw(std::string_view name) const;
    /// The smoothing of "Horizontal" or "Vertical"; null for any other name.
    AxisSettings* axisSettings(std::string_view name);
    /// Stick travel ignored around the centre, then the rest rescaled to 0 ... 1.
    void setGamepadDeadZone(float fraction) { deadZone_ = fraction; }
    float gamepadDeadZone() const { return deadZone_; }

    // ---- mouse and pointers --------------------------------------------------------
    /// Every pointer of this frame: the mouse (once it has been seen) and each finger that
    /// is down or lifted this frame. Window pixels, origin top-left.
    const std::vector<Pointer>& pointers() const { return pointers_; }
    const Pointer* pointer(int id) const;
    /// Fingers in the list (the mouse not counted).
    int touchCount() const;
    glm::vec2 mousePosition() const { return mousePosition_; }
    /// Window size used for touches whose window is unknown (headless, or no window id).
    void setWindowSize(int width, int height);

    // ---- gamepads ------------------------------------------------------------------
    const std::vector<GamepadState>& gamepads() const { return gamepads_; }
    /// The pads' part of "Horizontal" or "Vertical" alone (dead zone applied), for readers
    /// that do not take the keyboard; 0 for any other name.
    float gamepadAxis(std::string_view name) const;
    /// The right sticks (x right, y up), dead zone applied; per axis the pad pushed
    /// further wins.
    glm::vec2 gamepadLook() const;

    // ---- a desktop acting as a phone --------------------------------------------------
    /// With it on, the mouse's left button is a finger: presses, drags and releases come
    /// as a touch pointer (the mouse pointer itself leaves the list), and the game is told
    /// the screen is a touch screen. Mouse movement still feeds the mouse axes.
    void setTouchScreenEmulation(bool on);
    bool emulatesTouchScreen() const { return touchEmulation_; }

    // ---- acceleration --------------------------------------------------------------
    /// Device acceleration in g, screen axes (see AccelerationEvent). With tilt keys set,
    /// the pretend device; otherwise the accelerometer's latest reading; (0, 0, 0) when
    /// there is neither.
    glm::vec3 acceleration() const;
    /// A reading has arrived from an accelerometer (or a test).
    bool hasAccelerometer() const { return hasAccelerometer_; }
    /// Keys that roll the pretend device; KeyCode::None for both switches it off.
    void setTiltKeys(KeyCode left, KeyCode right);
    TiltKeySettings& tiltKeys() { return tilt_; }
    /// The pretend device's roll, degrees, positive with its right edge down.
    float tiltAngle() const { return tiltAngle_; }

    // ---- injection (applied by the next step, after any polled events) -------------
    void inject(InputEvent event);
    void injectKey(KeyCode key, bool down);
    void injectMouseMove(glm::vec2 position);
    void injectMouseButton(int button, bool down, glm::vec2 position);
    void injectWheel(float notches);
    void injectTouch(std::int64_t finger, TouchAction action, glm::vec2 position);
    void injectGamepadAxis(int pad, GamepadAxis axis, float value);
    void injectAcceleration(glm::vec3 g);

    // ---- SDL ----------------------------------------------------------------------
    /// Receives every polled SDL event that is not input (window, lifecycle, quit, ...).
    using PlatformEventHandler = std::function<void(const SDL_Event&)>;
    void setPlatformEventHandler(PlatformEventHandler handler) {
        platformHandler_ = std::move(handler);
    }
    bool hasPlatformEventHandler() const { return static_cast<bool>(platformHandler_); }
    /// Turns one SDL event into plain events on the queue; false when it is not input.
    /// The polling path uses it, and tests may call it with hand-made events.
    bool queueSdlEvent(const SDL_Event& event);
    /// Shows or hides the on-screen keyboard / starts or stops text events (SDL only).
    void setTextInputActive(bool active);

private:
    struct KeyAxis {
        KeyCode positive[2];
        KeyCode negative[2];
        AxisSettings settings;
        float value = 0.0f;
        int rawDirection = 0;
    };

    void beginFrame();
    void pollSdl();
    void apply(const InputEvent& event);
    void applyKey(KeyCode key, bool down, bool repeat);
    void applyTouch(const TouchEvent& e);
    void releaseAll();
    void updateAxes(float dt);
    void updateTilt(float dt);
    Pointer& mousePointer();
    Pointer* findPointer(int id);
    int freeTouchId() const;
    float keyAxisDirection(const KeyAxis& axis) const;
    float padHorizontal() const;
    float padVertical() const;
    float applyDeadZone(float v) const;
    const KeyAxis* keyAxis(std::string_view name) const;

    Source source_;
    std::unique_ptr<SdlInputDevices> devices_;
    PlatformEventHandler platformHandler_;
    std::vector<InputEvent> queue_;

    std::bitset<kKeyCodeCount> held_;
    std::bitset<kKeyCodeCount> pressed_;
    std::bitset<kKeyCodeCount> released_;
    std::vector<KeyPress> keyPresses_;
    std::string typedText_;

    KeyAxis horizontal_;
    KeyAxis vertical_;
    float deadZone_ = 0.19f;  ///< fraction of full stick travel
    glm::vec2 mouseMotion_{0.0f};
    glm::vec2 wheel_{0.0f};
    glm::vec2 mousePosition_{0.0f};

    std::vector<Pointer> pointers_;
    struct FingerKey {
        std::int64_t device;
        std::int64_t finger;
        bool operator==(const FingerKey&) const = default;
    };
    struct FingerBinding {
        FingerKey key;
        int pointerId;
    };
    std::vector<FingerBinding> fingers_;
    glm::vec2 windowSize_{1280.0f, 720.0f};

    std::vector<GamepadState> gamepads_;

    glm::vec3 deviceAcceleration_{0.0f};
    bool hasAccelerometer_ = false;
    TiltKeySettings tilt_;
    float tiltAngle_ = 0.0f;

    bool touchEmulation_ = false;
    bool mouseFingerDown_ = false;

    mutable std::vector<std::string> unknownAxesLogged_;
};

}  // namespace sky
