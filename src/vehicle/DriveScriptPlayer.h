#pragma once
// Plays a drive file through the scene controller, in place of the player's hands: every
// frame the row in force gives the pedal, the steering and whether the hand-brake key is
// held, and each row passed since the frame before presses its keys once ("mode" the gear
// mode key, "up" and "down" the gear keys, "engine" the engine key). The controller then
// does with them what it does with the keyboard, so a drive file and a person at the keys
// drive the car alike. Set it as the controller's `driverScript`.
#include <array>

#include "scene/RavoSceneController.h"
#include "vehicle/DriveScript.h"

namespace sky {

class DriveScriptPlayer {
public:
    explicit DriveScriptPlayer(DriveScript script) : script_(std::move(script)) {}

    /// The driver's hands at `gameTime`. The drive's clock starts at the first call (the
    /// level's first frame), so row times count from the start of the level as it runs.
    DriverScriptFrame operator()(double gameTime);

private:
    DriveScript script_;
    double startTime_ = 0;
    bool started_ = false;
    int lastIndex_ = -1;
    /// Presses passed over but not yet handed on, by command: a frame carries one press
    /// of each key, so two rows passed in one frame press the second time a frame later.
    std::array<int, Controls::kCommandCount> pending_{};
};

}  // namespace sky
