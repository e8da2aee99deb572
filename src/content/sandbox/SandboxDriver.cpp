/*
 * Fills one set of controls per frame, from the script if there is one and otherwise from the
 * input devices, cleans it and copies it into the plain car, whose fixed steps then read it.
 * SandboxControlsToKeys is a separate route that turns the same struct into a frame for the scene
 * controller.
 */
#include "content/sandbox/SandboxDriver.h"

#include <cmath>

#include "content/sandbox/SandboxPlainCar.h"
#include "platform/core/Engine.h"
#include "platform/core/MathUtil.h"
#include "platform/input/Input.h"
#include "scene/RavoSceneController.h"

namespace sky {
namespace {

// The plain car keeps to the game car's bindings, so both drive the same under one's hands.
constexpr int kPadHandbrake = 0;  // A

// Non-finite values go to 0 before the clamp, so infinity means no input rather than full input,
// and NaN never reaches a comparison. An axis of 1.7 becomes 1; mouse and wheel values keep their
// size.
SandboxControls sanitized(SandboxControls c) {
    auto finite = [](float v) { return std::isfinite(v) ? v : 0.0f; };
    c.vertical = Clamp(finite(c.vertical), -1.0f, 1.0f);
    c.horizontal = Clamp(finite(c.horizontal), -1.0f, 1.0f);
    c.mouseX = finite(c.mouseX);
    c.mouseY = finite(c.mouseY);
    c.scrollWheel = finite(c.scrollWheel);
    return c;
}

}  // namespace

SandboxControls SandboxDriver::readDevices() const {
    SandboxControls c;
    const Input* in = engine().system<Input>();
    if (!in) return c;
    static const Controls keys;
    c.vertical = in->getAxis("Vertical");
    c.horizontal = in->getAxis("Horizontal");
    c.mouseX = in->getAxis("Mouse X");
    c.mouseY = in->getAxis("Mouse Y");
    c.scrollWheel = in->getAxis("Mouse ScrollWheel");
    c.handbrake = in->getKey(keys.key(Controls::Command::handBrakeInput)) ||
                  in->getKey(gamepadButtonKey(kPadHandbrake));
    return c;
}

void SandboxDriver::onUpdate() {
    controls_ = sanitized(script ? script(engine().time().time) : readDevices());
    // Without a car the controls are still stored, so controls() stays current.
    if (SandboxPlainCar* c = car.get()) c->controls = controls_;
}

DriverScriptFrame SandboxControlsToKeys(const SandboxControls& c) {
    DriverScriptFrame f;
    f.vertical = c.vertical;
    f.horizontal = c.horizontal;
    f.mouseX = c.mouseX;
    f.mouseY = c.mouseY;
    f.scrollWheel = c.scrollWheel;
    f.hold(Controls::Command::handBrakeInput, c.handbrake);
    return f;
}

}  // namespace sky
