// The input system fed with real SDL events: each test pushes events into SDL's queue and
// lets the system poll them, the same path a player's keyboard, fingers and pads take.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/input/SdlInput.h"

namespace sky {
namespace {

constexpr float kFrame = 0.1f;  ///< s; a round step makes the 3/s smoothing easy to follow

class SdlInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        input_ = std::make_unique<Input>(Input::Source::Sdl);
        ASSERT_TRUE(SDL_WasInit(SDL_INIT_EVENTS)) << SDL_GetError();
        input_->setWindowSize(1000, 500);
        // Whatever SDL announced on start-up (devices present) is not part of the test.
        input_->step(kFrame);
    }
    void TearDown() override { input_.reset(); }

    static void key(SDL_Keycode sym, SDL_Scancode scan, bool down, bool repeat = false) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = scan;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    static void finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 7;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        e.tfinger.pressure = 1.0f;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    void frame(float dt = kFrame) { input_->step(dt); }

    std::unique_ptr<Input> input_;
};

TEST_F(SdlInputTest, KeyGoesDownIsHeldAndComesUp) {
    key(SDLK_t, SDL_SCANCODE_T, true);
    frame();
    EXPECT_TRUE(input_->getKeyDown(KeyCode::T));
    EXPECT_TRUE(input_->getKey(KeyCode::T));
    EXPECT_FALSE(input_->getKeyUp(KeyCode::T));

    // Holding it: the system's key repeats are not fresh presses.
    key(SDLK_t, SDL_SCANCODE_T, true, true);
    frame();
    EXPECT_FALSE(input_->getKeyDown(KeyCode::T));
    EXPECT_TRUE(input_->getKey(KeyCode::T));

    key(SDLK_t, SDL_SCANCODE_T, false);
    frame();
    EXPECT_TRUE(input_->getKeyUp(KeyCode::T));
    EXPECT_FALSE(input_->getKey(KeyCode::T));
    frame();
    EXPECT_FALSE(input_->getKeyUp(KeyCode::T));

    // A tap inside one frame still reads as pressed in that frame.
    key(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, true);
    key(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, false);
    frame();
    EXPECT_TRUE(input_->getKeyDown(KeyCode::LeftShift));
    EXPECT_TRUE(input_->getKeyUp(KeyCode::LeftShift));
    EXPECT_FALSE(input_->getKey(KeyCode::LeftShift));
}

TEST_F(SdlInputTest, AndroidBackKeyReadsAsEscape) {
    key(SDLK_AC_BACK, SDL_SCANCODE_AC_BACK, true);
    frame();
    EXPECT_TRUE(input_->getKeyDown(KeyCode::Escape));
    key(SDLK_AC_BACK, SDL_SCANCODE_AC_BACK, false);
    frame();
    EXPECT_TRUE(input_->getKeyUp(KeyCode::Escape));
}

TEST_F(SdlInputTest, KeyboardAxesRiseFallAndSnap) {
    // Rise at 3 per second while W is held, to 1 and no further.
    key(SDLK_w, SDL_SCANCODE_W, true);
    frame();
    EXPECT_NEAR(input_->getAxis("Vertical"), 0.3f, 1e-5f);
    EXPECT_EQ(input_->getAxisRaw("Vertical"), 1.0f);
    frame();
    EXPECT_NEAR(input_->getAxis("Vertical"), 0.6f, 1e-5f);
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(input_->getAxis("Vertical"), 1.0f);

    // Fall at 3 per second once released, to exactly 0.
    key(SDLK_w, SDL_SCANCODE_W, false);
    frame();
    EXPECT_NEAR(input_->getAxis("Vertical"), 0.7f, 1e-5f);
    EXPECT_EQ(input_->getAxisRaw("Vertical"), 0.0f);
    for (int i = 0; i < 4; ++i) frame();
    EXPECT_EQ(input_->getAxis("Vertical"), 0.0f);

    // Snap: steering right, then the left arrow takes over; the axis jumps through 0
    // instead of falling back over several frames.
    key(SDLK_RIGHT, SDL_SCANCODE_RIGHT, true);
    for (int i = 0; i < 2; ++i) frame();
    EXPECT_NEAR(input_->getAxis("Horizontal"), 0.6f, 1e-5f);
    key(SDLK_RIGHT, SDL_SCANCODE_RIGHT, false);
    key(SDLK_LEFT, SDL_SCANCODE_LEFT, true);
    frame();
    EXPECT_NEAR(input_->getAxis("Horizontal"), -0.3f, 1e-5f);

    // Both directions held cancel out and the axis falls back.
    key(SDLK_d, SDL_SCANCODE_D, true);
    frame();
    EXPECT_EQ(input_->getAxisRaw("Horizontal"), 0.0f);
    EXPECT_NEAR(input_->getAxis("Horizontal"), 0.0f, 1e-5f);
}

TEST_F(SdlInputTest, AxesFollowTheirSettingsAndUnknownNamesAreReportedOnce) {
    AxisSettings* vertical = input_->axisSettings("Vertical");
    ASSERT_NE(vertical, nullptr);
    vertical->sensitivity = 10.0f;
    key(SDLK_UP, SDL_SCANCODE_UP, true);
    frame(0.05f);
    EXPECT_NEAR(input_->getAxis("Vertical"), 0.5f, 1e-5f);

    LogCapture log;
    EXPECT_EQ(input_->getAxis("Throttle"), 0.0f);
    EXPECT_EQ(input_->getAxis("Throttle"), 0.0f);
    EXPECT_EQ(log.count("Input axis \"Throttle\" is not set up"), 1);
    EXPECT_EQ(input_->axisSettings("Mouse X"), nullptr);
}

TEST_F(SdlInputTest, MouseAxesAreThisFramesMotion) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = 0;
    e.motion.x = 110;
    e.motion.y = 90;
    e.motion.xrel = 10;
    e.motion.yrel = -10;
    SDL_PushEvent(&e);
    e.motion.x = 140;
    e.motion.xrel = 30;
    e.motion.yrel = 0;
    SDL_PushEvent(&e);
    SDL_Event w{};
    w.type = SDL_MOUSEWHEEL;
    w.wheel.which = 0;
    w.wheel.y = 2;
    w.wheel.preciseY = 2.0f;
    w.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&w);
    frame();
    EXPECT_NEAR(input_->getAxis("Mouse X"), 4.0f, 1e-5f);  // 40 px
    EXPECT_NEAR(input_->getAxis("Mouse Y"), 1.0f, 1e-5f);  // 10 px up
    EXPECT_NEAR(input_->getAxis("Mouse ScrollWheel"), 0.2f, 1e-5f);
    EXPECT_EQ(input_->mousePosition(), glm::vec2(140.0f, 90.0f));
    frame();
    EXPECT_EQ(input_->getAxis("Mouse X"), 0.0f);
    EXPECT_EQ(input_->getAxis("Mouse ScrollWheel"), 0.0f);

    // A "natural" scrolling touchpad reports flipped: the game still reads scrolling up.
    w.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    w.wheel.preciseY = -1.0f;
    SDL_PushEvent(&w);
    frame();
    EXPECT_NEAR(input_->getAxis("Mouse ScrollWheel"), 0.1f, 1e-5f);
}

TEST_F(SdlInputTest, FingersArePointersWithTheirOwnIds) {
    finger(SDL_FINGERDOWN, 100, 0.25f, 0.5f);
    finger(SDL_FINGERDOWN, 200, 0.75f, 0.5f);
    // The mouse events SDL makes up from fingers must not add a second pointer.
    SDL_Event synth{};
    synth.type = SDL_MOUSEBUTTONDOWN;
    synth.button.which = SDL_TOUCH_MOUSEID;
    synth.button.button = SDL_BUTTON_LEFT;
    synth.button.x = 250;
    synth.button.y = 250;
    SDL_PushEvent(&synth);
    frame();
    ASSERT_EQ(input_->touchCount(), 2);
    EXPECT_EQ(input_->pointer(kMousePointerId), nullptr);
    const Pointer* a = input_->pointer(1);
    const Pointer* b = input_->pointer(2);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->position, glm::vec2(250.0f, 250.0f));  // scaled to the 1000 x 500 window
    EXPECT_EQ(b->position, glm::vec2(750.0f, 250.0f));
    EXPECT_TRUE(a->pressedThisFrame && a->down && a->phase == TouchPhase::Began);
    EXPECT_FALSE(input_->getKey(KeyCode::Mouse0));

    finger(SDL_FINGERMOTION, 200, 0.8f, 0.6f);
    frame();
    b = input_->pointer(2);
    a = input_->pointer(1);
    EXPECT_EQ(b->phase, TouchPhase::Moved);
    EXPECT_NEAR(b->delta.x, 50.0f, 1e-3f);
    EXPECT_NEAR(b->delta.y, 50.0f, 1e-3f);
    EXPECT_EQ(a->phase, TouchPhase::Stationary);
    EXPECT_FALSE(a->pressedThisFrame);

    // The first finger lifts: it is reported once as ended, then leaves the list, and a new
    // finger takes the freed id while the other keeps its own.
    finger(SDL_FINGERUP, 100, 0.25f, 0.5f);
    frame();
    a = input_->pointer(1);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->releasedThisFrame && !a->down && a->phase == TouchPhase::Ended);
    frame();
    EXPECT_EQ(input_->pointer(1), nullptr);
    EXPECT_EQ(input_->touchCount(), 1);
    finger(SDL_FINGERDOWN, 300, 0.1f, 0.1f);
    frame();
    ASSERT_NE(input_->pointer(1), nullptr);
    EXPECT_EQ(input_->pointer(1)->position, glm::vec2(100.0f, 50.0f));
    EXPECT_EQ(input_->pointer(2)->position, glm::vec2(800.0f, 300.0f));

    // A finger never seen going down (it began before the app had focus) is ignored.
    finger(SDL_FINGERUP, 999, 0.5f, 0.5f);
    frame();
    EXPECT_EQ(input_->touchCount(), 2);
}

TEST_F(SdlInputTest, LosingFocusLetsGoOfEverythingHeld) {
    key(SDLK_w, SDL_SCANCODE_W, true);
    finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f);
    frame();
    ASSERT_TRUE(input_->getKey(KeyCode::W));
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
    frame();
    // The key-up happened in another window; without this W would stay down for good.
    EXPECT_FALSE(input_->getKey(KeyCode::W));
    EXPECT_TRUE(input_->getKeyUp(KeyCode::W));
    ASSERT_NE(input_->pointer(1), nullptr);
    EXPECT_EQ(input_->pointer(1)->phase, TouchPhase::Canceled);
}

// ---- gamepads through SDL's virtual joystick ----------------------------------------------

class GamepadTest : public SdlInputTest {
protected:
    void SetUp() override {
        SdlInputTest::SetUp();
        if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) GTEST_SKIP() << "no game controllers here";
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Test Pad";
        device_ = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(device_, 0) << SDL_GetError();
        ASSERT_TRUE(SDL_IsGameController(device_)) << "the virtual pad has no mapping";
        instance_ = SDL_JoystickGetDeviceInstanceID(device_);
        frame();  // the system opens the pad it has been told about
        joystick_ = SDL_JoystickFromInstanceID(instance_);
        ASSERT_NE(joystick_, nullptr) << "the input system did not open the pad";
        // A virtual pad's triggers use the whole axis: -32768 is let go.
        axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
        axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
        frame();
    }
    void TearDown() override {
        if (device_ >= 0) {
            for (int i = 0; i < SDL_NumJoysticks(); ++i)
                if (SDL_JoystickGetDeviceInstanceID(i) == instance_) SDL_JoystickDetachVirtual(i);
        }
        SdlInputTest::TearDown();
    }

    void axis(SDL_GameControllerAxis a, Sint16 v) {
        ASSERT_EQ(SDL_JoystickSetVirtualAxis(joystick_, a, v), 0) << SDL_GetError();
    }
    void button(SDL_GameControllerButton b, bool down) {
        ASSERT_EQ(SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0), 0) << SDL_GetError();
    }

    int device_ = -1;
    SDL_JoystickID instance_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

TEST_F(GamepadTest, LeftStickDrivesTheAxesPastTheDeadZone) {
    ASSERT_EQ(input_->gamepads().size(), 1u);
    EXPECT_EQ(input_->gamepads()[0].name, "Test Pad");

    axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);  // pushed away from the player: accelerate
    frame();
    // The stick is read as it stands, no keyboard smoothing.
    EXPECT_FLOAT_EQ(input_->getAxis("Horizontal"), 1.0f);
    EXPECT_FLOAT_EQ(input_->getAxis("Vertical"), 1.0f);

    // Half way: past the 0.19 dead zone, rescaled so the rest of the travel gives 0 ... 1.
    axis(SDL_CONTROLLER_AXIS_LEFTX, -16384);
    axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
    frame();
    EXPECT_NEAR(input_->getAxis("Horizontal"), -(0.5f - 0.19f) / 0.81f, 1e-3f);
    EXPECT_EQ(input_->getAxis("Vertical"), 0.0f);

    // A resting stick that drifts a little reads as centred.
    axis(SDL_CONTROLLER_AXIS_LEFTX, 3000);
    frame();
    EXPECT_EQ(input_->getAxis("Horizontal"), 0.0f);

    // Keyboard and stick together: the one pushed further wins.
    axis(SDL_CONTROLLER_AXIS_LEFTX, 16384);
    key(SDLK_a, SDL_SCANCODE_A, true);
    frame();
    EXPECT_NEAR(input_->getAxis("Horizontal"), (0.5f - 0.19f) / 0.81f, 1e-3f);
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_FLOAT_EQ(input_->getAxis("Horizontal"), -1.0f);
}

TEST_F(GamepadTest, TriggersAndButtons) {
    axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    frame();
    EXPECT_FLOAT_EQ(input_->getAxis("Vertical"), -1.0f);  // the brake trigger
    axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);

    button(SDL_CONTROLLER_BUTTON_A, true);
    frame();
    EXPECT_TRUE(input_->getKeyDown(KeyCode::JoystickButton0));
    EXPECT_EQ(input_->getAxis("Vertical"), 0.0f);
    button(SDL_CONTROLLER_BUTTON_A, false);
    frame();
    EXPECT_TRUE(input_->getKeyUp(KeyCode::JoystickButton0));

    // Pulling the pad out while a button is held lets go of it.
    button(SDL_CONTROLLER_BUTTON_B, true);
    frame();
    ASSERT_TRUE(input_->getKey(KeyCode::JoystickButton1));
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == instance_) SDL_JoystickDetachVirtual(i);
    device_ = -1;
    frame();
    EXPECT_FALSE(input_->getKey(KeyCode::JoystickButton1));
    EXPECT_TRUE(input_->gamepads().empty());
}

// ---- acceleration -----------------------------------------------------------------------------

TEST(InputAcceleration, TiltKeysRollAPretendPhone) {
    Input input;
    EXPECT_EQ(input.acceleration(), glm::vec3(0.0f));
    input.setTiltKeys(KeyCode::Q, KeyCode::E);
    input.step(0.1f);
    EXPECT_NEAR(input.acceleration().x, 0.0f, 1e-6f);
    EXPECT_NEAR(input.acceleration().z, -1.0f, 1e-6f);  // lying flat, face up

    input.injectKey(KeyCode::E, true);
    input.step(0.1f);  // 12 degrees at 120 degrees per second
    EXPECT_NEAR(input.tiltAngle(), 12.0f, 1e-4f);
    EXPECT_NEAR(input.acceleration().x, std::sin(12.0f * 3.14159265f / 180.0f), 1e-5f);
    for (int i = 0; i < 10; ++i) input.step(0.1f);
    EXPECT_NEAR(input.tiltAngle(), 30.0f, 1e-4f);  // held to the end: the largest roll
    EXPECT_NEAR(input.acceleration().x, 0.5f, 1e-5f);

    input.injectKey(KeyCode::E, false);
    input.injectKey(KeyCode::Q, true);
    for (int i = 0; i < 10; ++i) input.step(0.1f);
    EXPECT_NEAR(input.acceleration().x, -0.5f, 1e-5f);

    // Switched off, the device reads the accelerometer (none here) again.
    input.setTiltKeys(KeyCode::None, KeyCode::None);
    EXPECT_EQ(input.acceleration(), glm::vec3(0.0f));
    input.injectAcceleration({0.25f, 0.0f, -0.9f});
    input.step(0.1f);
    EXPECT_TRUE(input.hasAccelerometer());
    EXPECT_FLOAT_EQ(input.acceleration().x, 0.25f);
    // A broken reading is not taken.
    input.injectAcceleration({NAN, 0.0f, 0.0f});
    input.step(0.1f);
    EXPECT_FLOAT_EQ(input.acceleration().x, 0.25f);
}

TEST(InputAcceleration, SdlReadingsBecomeGravityInScreenAxes) {
    // SDL gives the push that holds the phone up, in the phone's own axes; the game reads
    // gravity's pull in g along the screen as the player holds it.
    const float g = SDL_STANDARD_GRAVITY;
    const float flat[3] = {0.0f, 0.0f, g};
    EXPECT_EQ(accelerationFromSdl(flat, SDL_ORIENTATION_PORTRAIT), glm::vec3(0.0f, 0.0f, -1.0f));
    // Right edge dipped by 30 degrees in portrait: steering right.
    const float s = std::sin(30.0f * 3.14159265f / 180.0f);
    const float c = std::cos(30.0f * 3.14159265f / 180.0f);
    const float right[3] = {-s * g, 0.0f, c * g};
    EXPECT_NEAR(accelerationFromSdl(right, SDL_ORIENTATION_PORTRAIT).x, 0.5f, 1e-5f);
    // Held sideways with the phone's right edge on top, dipping the screen's right edge is
    // dipping the phone's bottom edge.
    const float bottom[3] = {0.0f, s * g, c * g};
    const glm::vec3 l = accelerationFromSdl(bottom, SDL_ORIENTATION_LANDSCAPE);
    EXPECT_NEAR(l.x, 0.5f, 1e-5f);
    EXPECT_NEAR(l.y, 0.0f, 1e-5f);
    const glm::vec3 f = accelerationFromSdl(bottom, SDL_ORIENTATION_LANDSCAPE_FLIPPED);
    EXPECT_NEAR(f.x, -0.5f, 1e-5f);
}

}  // namespace
}  // namespace sky
