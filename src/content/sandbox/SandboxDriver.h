#pragma once
// The plain car's driver. The game's car in the sandbox is driven by the level's scene
// controller; the plain car (on a course of a test's own, or standing in when the game's car
// cannot be built) is not a vehicle the controller knows, so this small driver hands it the
// same hands: every frame the "Vertical" and "Horizontal" axes (arrows, WASD, a gamepad's
// left stick and triggers), the mouse axes and the hand brake on the controller's keys
// (Space, or the gamepad's A). Tests and the determinism check give it a script instead, a
// function of game time, so a run needs no input device at all.
#include <functional>

#include "content/sandbox/SandboxControls.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace sky {

class SandboxPlainCar;
struct DriverScriptFrame;

class SandboxDriver : public Component {
public:
    using Script = std::function<SandboxControls(double gameTime)>;

    /// The car it drives.
    Ref<SandboxPlainCar> car;
    /// When set, the controls come from the script and the devices are not read.
    Script script;

    /// What was handed to the car this frame.
    const SandboxControls& controls() const { return controls_; }

    void onUpdate() override;

private:
    SandboxControls readDevices() const;

    SandboxControls controls_;
};

/// A script's controls as the scene controller takes them from a script in place of the
/// keys: the axes as they are, the hand-brake key held while `handbrake` is. Values the
/// car cannot take (beyond ±1, not finite) are the controller's to make safe.
DriverScriptFrame SandboxControlsToKeys(const SandboxControls& c);

}  // namespace sky
