#include "vehicle/DriveScriptPlayer.h"

namespace sky {

DriverScriptFrame DriveScriptPlayer::operator()(double gameTime) {
    using Command = Controls::Command;
    if (!started_) {
        started_ = true;
        startTime_ = gameTime;
    }
    DriverScriptFrame f;
    const int index = script_.indexAt(gameTime - startTime_);
    if (index < 0) return f;
    // Every row passed since the last frame presses its keys, so a slow frame loses none.
    auto count = [&](bool on, Command c) {
        if (on) ++pending_[static_cast<std::size_t>(c)];
    };
    for (int i = lastIndex_ + 1; i <= index; ++i) {
        const DriveRow& row = script_.rows()[static_cast<std::size_t>(i)];
        count(row.toggleMode, Command::manualOrAutoGears);
        count(row.gearUp, Command::increasedGear);
        count(row.gearDown, Command::decreasedGear);
        count(row.engineKey, Command::startTheVehicle);
    }
    lastIndex_ = index;
    // A press rather than a held key: the same key on two rows that follow each other a
    // frame apart must count twice, as two strokes of a person's finger would.
    for (int c = 0; c < Controls::kCommandCount; ++c) {
        int& n = pending_[static_cast<std::size_t>(c)];
        if (n > 0) {
            f.press(Controls::command(c));
            --n;
        }
    }
    const DriveRow& row = script_.rows()[static_cast<std::size_t>(index)];
    f.vertical = row.verticalInput;
    f.horizontal = row.horizontalInput;
    // Held, as a person holds the key: the controller holds an automatic's hand brake while
    // it is down and toggles a manual's when it goes down.
    f.hold(Command::handBrakeInput, row.handbrake);
    return f;
}

}  // namespace sky
