/*
 * Gathers a frame's input events in one queue, applies them in order to shared key, pointer, pad
 * and sensor state, then moves the smoothed values by the frame time. Each step first clears the
 * last frame's edges, so presses, releases, motion and typed text last until the next step begins.
 * Mouse buttons and pad buttons pass through the same key path as the keyboard, which lets one set
 * of held, pressed and released bits answer for all three. Fingers, and the mouse while it
 * emulates one, go through a single touch path that binds each device finger to a small pointer
 * id. Queries combine keyboard and pads on demand, while injected events wait in the queue for the
 * next step.
 */
#include "platform/input/Input.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/SdlInput.h"

namespace sky {
namespace {

constexpr float kMouseAxisScale = 0.1f;  ///< axis units per pixel of mouse movement
constexpr float kWheelAxisScale = 0.1f;  ///< axis units per wheel notch
constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;

float moveTowards(float value, float target, float maxStep) {
    if (std::fabs(target - value) <= maxStep) return target;
    return value + (target > value ? maxStep : -maxStep);
}

// Compares by size but keeps the sign, so -0.8 beats 0.5. On a tie the first argument wins, which
// favours the keyboard where it is passed first.
float furtherFromZero(float a, float b) {
    return std::fabs(b) > std::fabs(a) ? b : a;
}

// Stops NaN and infinity at the door. A NaN would pass through std::clamp unchanged and spoil any
// sum it is added to.
float finiteOr(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}

/// The touch device the mouse stands in for while a desktop acts as a phone.
constexpr std::int64_t kMouseFingerDevice = -1000;

}  // namespace

Input::Input(Source source) : source_(source) {
    horizontal_.positive[0] = KeyCode::D;
    horizontal_.positive[1] = KeyCode::RightArrow;
    horizontal_.negative[0] = KeyCode::A;
    horizontal_.negative[1] = KeyCode::LeftArrow;
    vertical_.positive[0] = KeyCode::W;
    vertical_.positive[1] = KeyCode::UpArrow;
    vertical_.negative[0] = KeyCode::S;
    vertical_.negative[1] = KeyCode::DownArrow;
    // Devices exist only for the SDL source; with injected input the pointer stays null and
    // pollSdl returns at once.
    if (source_ == Source::Sdl) devices_ = std::make_unique<SdlInputDevices>();
}

// Defined here and not in the header, where SdlInputDevices is only forward-declared: unique_ptr
// needs the complete type to delete it.
Input::~Input() = default;

// ---- frame -----------------------------------------------------------------------------

void Input::onInput(Engine& engine) {
    step(engine.time().unscaledDeltaTime);
}

// The release is queued, not done on the spot. Released bits set now would be wiped by the next
// beginFrame, whereas an event applied after it shows up as normal key-up edges for that frame.
void Input::onApplicationPause(Engine&, bool paused) {
    if (paused) queue_.push_back(ReleaseAllEvent{});
}

void Input::step(float dt) {
    // A negative, NaN or infinite duration counts as 0: events still apply and edges still change,
    // but axes and tilt stand still.
    dt = std::isfinite(dt) && dt > 0.0f ? dt : 0.0f;
    beginFrame();
    if (source_ == Source::Sdl) pollSdl();
    // Applying an event may lead (through the platform handler) to more events; take the
    // queue out first so that those wait for the next frame instead of invalidating ours.
    std::vector<InputEvent> events;
    events.swap(queue_);
    for (const auto& e : events) apply(e);
    // Tilt and axes run after the events, so a key pressed in this frame already moves them in
    // this frame.
    updateTilt(dt);
    updateAxes(dt);
}

// Clears what belongs to one frame only. Held keys, pointer positions, pad state and the last
// acceleration reading carry over.
void Input::beginFrame() {
    pressed_.reset();
    released_.reset();
    keyPresses_.clear();
    typedText_.clear();
    mouseMotion_ = glm::vec2(0.0f);
    wheel_ = glm::vec2(0.0f);
    // Fingers lifted last frame have been seen once; they leave the list now.
    std::erase_if(pointers_, [](const Pointer& p) { return !p.isMouse && !p.down; });
    // The mouse pointer survives its release, so its edges are reset here along with those of
    // fingers still down.
    for (auto& p : pointers_) {
        p.delta = glm::vec2(0.0f);
        p.pressedThisFrame = false;
        p.releasedThisFrame = false;
        p.phase = TouchPhase::Stationary;
    }
}

void Input::pollSdl() {
    if (!devices_ || !devices_->eventsReady()) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // Events that are not input are handed on immediately, in the middle of polling, so the
        // handler runs before this frame's input is applied.
        if (!queueSdlEvent(e) && platformHandler_) platformHandler_(e);
    }
}

bool Input::queueSdlEvent(const SDL_Event& event) {
    const bool isInput = translateSdlEvent(event, devices_.get(), windowSize_, queue_);
    // The new size is stored after this event is translated, so it serves the events translated
    // next.
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        setWindowSize(event.window.data1, event.window.data2);
    return isInput;
}

void Input::setTextInputActive(bool active) {
    // Without SDL's video subsystem the request is dropped, not remembered; the caller must ask
    // again once video is up.
    if (source_ != Source::Sdl || SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    if (active)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

// ---- events ----------------------------------------------------------------------------

void Input::apply(const InputEvent& event) {
    if (const auto* k = std::get_if<KeyEvent>(&event)) {
        applyKey(k->key, k->down, k->repeat);
    } else if (const auto* m = std::get_if<MouseMotionEvent>(&event)) {
        // A reported delta takes precedence over the position difference. Without one, a move from
        // (100, 50) to (110, 45) gives (10, -5).
        const glm::vec2 delta = m->delta ? *m->delta : m->position - mousePosition_;
        mouseMotion_ += delta;
        mousePosition_ = m->position;
        // Under emulation the motion has already been added for the mouse axes, but no mouse
        // pointer is created, and moves with the button up reach no finger.
        if (touchEmulation_) {
            if (mouseFingerDown_)
                applyTouch(TouchEvent{kMouseFingerDevice, 0, TouchAction::Move, m->position});
            return;
        }
        Pointer& p = mousePointer();
        p.delta += delta;
        p.position = m->position;
        // Only a stationary pointer becomes Moved. A press and a move in the same frame keep
        // Began, so readers of the phase do not miss the press.
        if (p.phase == TouchPhase::Stationary && delta != glm::vec2(0.0f))
            p.phase = TouchPhase::Moved;
    } else if (const auto* b = std::get_if<MouseButtonEvent>(&event)) {
        if (b->button < 0 || b->button >= kMouseButtonCount) return;
        // Runs for every valid button and before the emulation branch, so mouse buttons can be
        // read as keys in both modes.
        applyKey(mouseButtonKey(b->button), b->down, false);
        mousePosition_ = b->position;
        if (touchEmulation_) {
            // Only a change of the left button counts; a repeated down or up would otherwise start
            // or end a finger twice.
            if (b->button == 0 && b->down != mouseFingerDown_) {
                mouseFingerDown_ = b->down;
                applyTouch(TouchEvent{kMouseFingerDevice, 0,
                                      b->down ? TouchAction::Down : TouchAction::Up, b->position});
            }
            return;
        }
        Pointer& p = mousePointer();
        p.position = b->position;
        // Other buttons update the position but leave the pointer's press state alone, which
        // follows button 0.
        if (b->button != 0) return;
        if (b->down && !p.down) {
            p.down = true;
            p.pressedThisFrame = true;
            p.pressPosition = b->position;
            p.phase = TouchPhase::Began;
        } else if (!b->down && p.down) {
            p.down = false;
            p.releasedThisFrame = true;
            p.phase = TouchPhase::Ended;
        }
    } else if (const auto* w = std::get_if<MouseWheelEvent>(&event)) {
        wheel_ += glm::vec2(finiteOr(w->x, 0.0f), finiteOr(w->y, 0.0f));
    } else if (const auto* t = std::get_if<TouchEvent>(&event)) {
        applyTouch(*t);
    } else if (const auto* c = std::get_if<GamepadConnectionEvent>(&event)) {
        auto it = std::find_if(gamepads_.begin(), gamepads_.end(),
                               [&](const GamepadState& g) { return g.pad == c->pad; });
        if (c->connected) {
            // A second connection report for a known pad is ignored, so its current axes and
            // buttons are kept.
            if (it == gamepads_.end()) gamepads_.push_back(GamepadState{c->pad, c->name, {}, {}});
        } else if (it != gamepads_.end()) {
            for (int i = 0; i < kGamepadButtonCount; ++i)
                if (it->buttons.test(static_cast<std::size_t>(i)))
                    applyKey(gamepadButtonKey(i), false, false);
            gamepads_.erase(it);
        }
    } else if (const auto* a = std::get_if<GamepadAxisEvent>(&event)) {
        // Readings from a pad that is not in the list are dropped: a connection event has to come
        // first. Values that are not finite become 0 and the rest are limited to -1 ... 1.
        for (auto& g : gamepads_)
            if (g.pad == a->pad && a->axis != GamepadAxis::Count)
                g.axes[static_cast<int>(a->axis)] =
                    std::clamp(finiteOr(a->value, 0.0f), -1.0f, 1.0f);
    } else if (const auto* gb = std::get_if<GamepadButtonEvent>(&event)) {
        if (gb->button < 0 || gb->button >= kGamepadButtonCount) return;
        for (auto& g : gamepads_) {
            if (g.pad != gb->pad) continue;
            // Must precede the check below, so that a release no longer counts this pad among the
            // holders.
            g.buttons.set(static_cast<std::size_t>(gb->button), gb->down);
            // Another pad may still hold the same button; the key is held while any does.
            bool anyHeld = false;
            for (const auto& other : gamepads_)
                anyHeld = anyHeld || other.buttons.test(static_cast<std::size_t>(gb->button));
            if (gb->down || !anyHeld) applyKey(gamepadButtonKey(gb->button), gb->down, false);
        }
    } else if (const auto* acc = std::get_if<AccelerationEvent>(&event)) {
        // A reading with one bad component is dropped whole and the previous one stays in force.
        if (std::isfinite(acc->value.x) && std::isfinite(acc->value.y) &&
            std::isfinite(acc->value.z)) {
            deviceAcceleration_ = acc->value;
            hasAccelerometer_ = true;
        }
    } else if (const auto* text = std::get_if<TextEvent>(&event)) {
        typedText_ += text->utf8;
    } else if (std::holds_alternative<ReleaseAllEvent>(event)) {
        releaseAll();
    }
}

void Input::applyKey(KeyCode key, bool down, bool repeat) {
    // None is never stored as held, so querying an unassigned key slot gives false.
    if (!isValidKeyCode(key) || key == KeyCode::None) return;
    const auto i = static_cast<std::size_t>(key);
    if (down) {
        // Recorded before the held check so that text editing sees repeats. A repeat for a key not
        // held, for example after everything was released, counts as a fresh press.
        keyPresses_.push_back({key, repeat && held_.test(i)});
        if (held_.test(i)) return;  // a repeat, or a second press with no release between
        held_.set(i);
        pressed_.set(i);
    } else {
        // Ignores a release with no matching press, such as the physical key-up that follows a
        // release of everything. A press and release within one frame set both edges and leave the
        // key not held.
        if (!held_.test(i)) return;
        held_.reset(i);
        released_.set(i);
    }
}

void Input::applyTouch(const TouchEvent& e) {
    // Device and finger together identify a touch, since two devices may use the same finger
    // number.
    const FingerKey key{e.device, e.finger};
    auto bound = std::find_if(fingers_.begin(), fingers_.end(),
                              [&](const FingerBinding& f) { return f.key == key; });
    Pointer* p = bound == fingers_.end() ? nullptr : findPointer(bound->pointerId);

    if (e.action == TouchAction::Down) {
        if (p) return;  // already down: a repeated report of the same finger
        Pointer n;
        n.id = freeTouchId();
        n.isMouse = false;
        n.position = n.pressPosition = e.position;
        n.down = true;
        n.pressedThisFrame = true;
        n.phase = TouchPhase::Began;
        pointers_.push_back(n);
        fingers_.push_back({key, n.id});
        return;
    }
    if (!p) return;  // a finger we never saw go down
    // Taken for lifts as well as moves, so movement reported only with the lift is not lost from
    // the frame's delta.
    const glm::vec2 delta = e.position - p->position;
    p->delta += delta;
    p->position = e.position;
    if (e.action == TouchAction::Move) {
        if (p->phase == TouchPhase::Stationary && delta != glm::vec2(0.0f))
            p->phase = TouchPhase::Moved;
        return;
    }
    p->down = false;
    p->releasedThisFrame = true;
    p->phase = e.action == TouchAction::Up ? TouchPhase::Ended : TouchPhase::Canceled;
    // The binding goes at once while the pointer stays listed for this frame. If the same finger
    // lands again before the next step, it gets a new pointer with another id.
    fingers_.erase(bound);
}

// Lets go of everything with ordinary release edges, so readers see key-ups and pointers that end
// as Canceled, not as a normal lift.
void Input::releaseAll() {
    for (std::size_t i = 0; i < kKeyCodeCount; ++i)
        if (held_.test(i)) {
            held_.reset(i);
            released_.set(i);
        }
    // A bit left set on one pad would later keep a key held when another pad releases the same
    // button.
    for (auto& g : gamepads_) g.buttons.reset();
    for (auto& p : pointers_) {
        if (!p.down) continue;
        p.down = false;
        p.releasedThisFrame = true;
        p.phase = TouchPhase::Canceled;
    }
    // Later moves or lifts of these fingers find no binding and are ignored; each needs a new Down
    // to count again.
    fingers_.clear();
    mouseFingerDown_ = false;
}

void Input::setTouchScreenEmulation(bool on) {
    if (on == touchEmulation_) return;
    // Whatever the mouse held goes, so no press is left half in one world and half in the
    // other.
    if (on) {
        std::erase_if(pointers_, [](const Pointer& p) { return p.isMouse; });
    } else if (mouseFingerDown_) {
        // Ends the emulated finger through the normal touch path, which also removes its binding.
        applyTouch(TouchEvent{kMouseFingerDevice, 0, TouchAction::Cancel, mousePosition_});
    }
    mouseFingerDown_ = false;
    touchEmulation_ = on;
}

// Creates the mouse pointer on first use, at the front of the list. The insertion can move the
// other entries, so pointers and references into the list taken earlier must not be used after
// this call.
Pointer& Input::mousePointer() {
    for (auto& p : pointers_)
        if (p.isMouse) return p;
    Pointer m;
    m.id = kMousePointerId;
    m.isMouse = true;
    m.position = m.pressPosition = mousePosition_;
    pointers_.insert(pointers_.begin(), m);
    return pointers_.front();
}

Pointer* Input::findPointer(int id) {
    for (auto& p : pointers_)
        if (p.id == id) return &p;
    return nullptr;
}

const Pointer* Input::pointer(int id) const {
    for (const auto& p : pointers_)
        if (p.id == id) return &p;
    return nullptr;
}

int Input::freeTouchId() const {
    // A finger lifted this frame is still in the list, so its id is not handed out again
    // until the UI has seen the lift.
    for (int id = 1;; ++id) {
        // Takes the lowest id not in use: with fingers 1 and 3 listed the next is 2. The mouse is
        // left out of the check.
        bool used = false;
        for (const auto& p : pointers_) used = used || (!p.isMouse && p.id == id);
        if (!used) return id;
    }
}

int Input::touchCount() const {
    return static_cast<int>(std::count_if(pointers_.begin(), pointers_.end(),
                                          [](const Pointer& p) { return !p.isMouse; }));
}

void Input::setWindowSize(int width, int height) {
    // A zero or negative size is ignored and the last usable one stays.
    if (width > 0 && height > 0)
        windowSize_ = {static_cast<float>(width), static_cast<float>(height)};
}

// ---- keys ------------------------------------------------------------------------------

bool Input::getKey(KeyCode key) const {
    return isValidKeyCode(key) && held_.test(static_cast<std::size_t>(key));
}
bool Input::getKeyDown(KeyCode key) const {
    return isValidKeyCode(key) && pressed_.test(static_cast<std::size_t>(key));
}
bool Input::getKeyUp(KeyCode key) const {
    return isValidKeyCode(key) && released_.test(static_cast<std::size_t>(key));
}

// ---- axes ------------------------------------------------------------------------------

float Input::keyAxisDirection(const KeyAxis& axis) const {
    const bool pos = getKey(axis.positive[0]) || getKey(axis.positive[1]);
    const bool neg = getKey(axis.negative[0]) || getKey(axis.negative[1]);
    // Opposite keys cancel out: A with D gives 0, while A with LeftArrow still gives -1.
    return static_cast<float>(static_cast<int>(pos) - static_cast<int>(neg));
}

void Input::updateAxes(float dt) {
    for (KeyAxis* axis : {&horizontal_, &vertical_}) {
        const float target = keyAxisDirection(*axis);
        // Stored so that the raw axis reports the direction as of this step, matching the smoothed
        // value.
        axis->rawDirection = static_cast<int>(target);
        float& v = axis->value;
        const AxisSettings& s = axis->settings;
        if (target != 0.0f) {
            // With snap, an axis at 0.5 whose opposite key takes over goes to 0 and starts the
            // other way in the same step. At sensitivity 3 and a 0.02 s frame it ends at -0.06.
            if (s.snap && v * target < 0.0f) v = 0.0f;
            // A negative rate is treated as 0, which freezes the axis instead of driving it away
            // from the target.
            v = moveTowards(v, target, std::max(0.0f, s.sensitivity) * dt);
        } else {
            v = moveTowards(v, 0.0f, std::max(0.0f, s.gravity) * dt);
        }
    }
}

float Input::applyDeadZone(float v) const {
    // The cap at 0.99 keeps the divisor below from reaching 0.
    const float dz = std::clamp(deadZone_, 0.0f, 0.99f);
    const float a = std::fabs(v);
    if (a <= dz) return 0.0f;
    // Rescaling starts the output at 0 at the edge of the zone instead of jumping. With a zone of
    // 0.19, a stick at 0.595 gives (0.595 - 0.19) / 0.81 = 0.5.
    return std::copysign(std::min(1.0f, (a - dz) / (1.0f - dz)), v);
}

float Input::padHorizontal() const {
    float v = 0.0f;
    for (const auto& g : gamepads_)
        v = furtherFromZero(v, applyDeadZone(g.axes[static_cast<int>(GamepadAxis::LeftX)]));
    return v;
}

float Input::padVertical() const {
    float v = 0.0f;
    for (const auto& g : gamepads_) {
        // Pads report the stick's y growing downwards; the game's up is positive.
        v = furtherFromZero(v, -applyDeadZone(g.axes[static_cast<int>(GamepadAxis::LeftY)]));
        // Each trigger passes the dead zone before the subtraction, so the slack of one does not
        // shift the other; both fully pressed give 0.
        const float triggers = applyDeadZone(g.axes[static_cast<int>(GamepadAxis::TriggerRight)]) -
                               applyDeadZone(g.axes[static_cast<int>(GamepadAxis::TriggerLeft)]);
        v = furtherFromZero(v, triggers);
    }
    return v;
}

float Input::gamepadAxis(std::string_view name) const {
    if (name == "Horizontal") return padHorizontal();
    if (name == "Vertical") return padVertical();
    // Unlike getAxis, an unknown name is not logged here.
    return 0.0f;
}

glm::vec2 Input::gamepadLook() const {
    glm::vec2 v(0.0f);
    for (const auto& g : gamepads_) {
        v.x = furtherFromZero(v.x, applyDeadZone(g.axes[static_cast<int>(GamepadAxis::RightX)]));
        v.y = furtherFromZero(v.y, -applyDeadZone(g.axes[static_cast<int>(GamepadAxis::RightY)]));
    }
    return v;
}

const Input::KeyAxis* Input::keyAxis(std::string_view name) const {
    if (name == "Horizontal") return &horizontal_;
    if (name == "Vertical") return &vertical_;
    return nullptr;
}

// The pointer refers to a member, so it stays valid as long as this object, and changes take
// effect from the next step.
AxisSettings* Input::axisSettings(std::string_view name) {
    if (name == "Horizontal") return &horizontal_.settings;
    if (name == "Vertical") return &vertical_.settings;
    return nullptr;
}

float Input::getAxis(std::string_view name) const {
    if (name == "Horizontal") return furtherFromZero(horizontal_.value, padHorizontal());
    if (name == "Vertical") return furtherFromZero(vertical_.value, padVertical());
    // Mouse axes have no smoothing, so they share the raw path, as do unknown names and their
    // error.
    return getAxisRaw(name);
}

float Input::getAxisRaw(std::string_view name) const {
    if (const KeyAxis* axis = keyAxis(name)) {
        const float pad = axis == &horizontal_ ? padHorizontal() : padVertical();
        return furtherFromZero(static_cast<float>(axis->rawDirection), pad);
    }
    if (name == "Mouse X") return mouseMotion_.x * kMouseAxisScale;
    // Window y grows downwards, so the sign flips: a motion of -5 pixels, upwards, reads as 0.5.
    if (name == "Mouse Y") return -mouseMotion_.y * kMouseAxisScale;
    if (name == "Mouse ScrollWheel") return wheel_.y * kWheelAxisScale;
    if (std::find(unknownAxesLogged_.begin(), unknownAxesLogged_.end(), name) ==
        unknownAxesLogged_.end()) {
        // Remembering the name keeps a query made every frame from filling the log.
        unknownAxesLogged_.emplace_back(name);
        Log::error("Input axis \"" + std::string(name) + "\" is not set up");
    }
    return 0.0f;
}

// ---- acceleration ----------------------------------------------------------------------

void Input::setTiltKeys(KeyCode left, KeyCode right) {
    tilt_.left = left;
    tilt_.right = right;
    // Starts the pretend device level if keys are set again later.
    if (left == KeyCode::None && right == KeyCode::None) tiltAngle_ = 0.0f;
}

void Input::updateTilt(float dt) {
    if (tilt_.left == KeyCode::None && tilt_.right == KeyCode::None) return;
    const float maxAngle = std::clamp(finiteOr(tilt_.maxAngle, 0.0f), 0.0f, 90.0f);
    // Both keys held, or neither, aim for level. A side left at None counts as not held.
    const float dir = static_cast<float>(static_cast<int>(getKey(tilt_.right)) -
                                         static_cast<int>(getKey(tilt_.left)));
    const float speed = std::max(0.0f, finiteOr(tilt_.speed, 0.0f));
    // At the default speed of 120 and a 0.02 s frame the roll changes by 2.4 degrees, so 30
    // degrees take a quarter of a second.
    tiltAngle_ = moveTowards(tiltAngle_, dir * maxAngle, speed * dt);
    // Matters when maxAngle has been lowered: the roll comes inside the new limit at once instead
    // of easing back.
    tiltAngle_ = std::clamp(tiltAngle_, -maxAngle, maxAngle);
}

glm::vec3 Input::acceleration() const {
    if (tilt_.left != KeyCode::None || tilt_.right != KeyCode::None) {
        // The pretend phone lies flat and rolls: gravity leans into x as it tilts.
        const float r = tiltAngle_ * kDegreesToRadians;
        // Level gives (0, 0, -1); a roll of 30 degrees gives about (0.5, 0, -0.87). The length
        // stays 1 g.
        return {std::sin(r), 0.0f, -std::cos(r)};
    }
    if (hasAccelerometer_) return deviceAcceleration_;
    return glm::vec3(0.0f);
}

// ---- injection -------------------------------------------------------------------------

void Input::inject(InputEvent event) {
    queue_.push_back(std::move(event));
}
void Input::injectKey(KeyCode key, bool down) {
    inject(KeyEvent{key, down, false});
}
void Input::injectMouseMove(glm::vec2 position) {
    // No delta is given, so apply works it out from the last known mouse position.
    inject(MouseMotionEvent{position, {}});
}
void Input::injectMouseButton(int button, bool down, glm::vec2 position) {
    inject(MouseButtonEvent{button, down, position});
}
void Input::injectWheel(float notches) {
    inject(MouseWheelEvent{0.0f, notches});
}
void Input::injectTouch(std::int64_t finger, TouchAction action, glm::vec2 position) {
    // Injected fingers use device 0, which keeps them apart from the finger the mouse emulates.
    inject(TouchEvent{0, finger, action, position});
}
void Input::injectGamepadAxis(int pad, GamepadAxis axis, float value) {
    bool known = false;
    // The queue is searched as well as the pad list, because a connection queued since the last
    // step is not in the list yet. Two calls before a step thus queue one connection.
    for (const auto& e : queue_)
        if (const auto* c = std::get_if<GamepadConnectionEvent>(&e))
            known = known || (c->pad == pad && c->connected);
    for (const auto& g : gamepads_) known = known || g.pad == pad;
    // Has to go in ahead of the axis event, which would otherwise find no pad and be dropped.
    if (!known) inject(GamepadConnectionEvent{pad, true, "injected pad"});
    inject(GamepadAxisEvent{pad, axis, value});
}
void Input::injectAcceleration(glm::vec3 g) {
    inject(AccelerationEvent{g});
}

}  // namespace sky
