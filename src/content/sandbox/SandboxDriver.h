#pragma once
// A small temporary driver for the sandbox: every frame it reads the "Vertical" and
// "Horizontal" axes (arrows, WASD, a gamepad's left stick and triggers), the mouse axes and
// the handbrake keys (Space, or the gamepad's A or right shoulder) and hands them to the
// car. Tests and the determinism check give it a script instead, a function of game time,
// so a run needs no input device at all. It goes when the game's input mapping is built.
#include <functional>

#include "content/sandbox/SandboxControls.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace sky {

class RavoVehicleController;
class SandboxPlainCar;

class SandboxDriver : public Component {
public:
    using Script = std::function<SandboxControls(double gameTime)>;

    /// The game's car: it takes the inputs while the player sits in it.
    Ref<RavoVehicleController> vehicle;
    /// Or the plain car.
    Ref<SandboxPlainCar> car;
    /// When set, the controls come from the script and the devices are not read.
    Script script;

    /// What was handed to the car this frame.
    const SandboxControls& controls() const { return controls_; }

    void onUpdate() override;

private:
    SandboxControls readDevices() const;
    static SandboxControls sanitized(SandboxControls c);
    void drive(RavoVehicleController& c);

    SandboxControls controls_;
    bool handbrakeHeld_ = false;
};

}  // namespace sky
