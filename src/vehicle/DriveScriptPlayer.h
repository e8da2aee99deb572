#pragma once
// Plays a drive file into the car the player drives, the way the keyboard does: the pedal
// and the steering every frame, the handbrake held (automatic gearbox) or toggled on each
// press (manual), and the gear, mode and engine keys at their rows' times.
#include <optional>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "vehicle/DriveScript.h"

namespace sky {

class RavoVehicleController;

class DriveScriptPlayer : public Component {
public:
    DriveScriptPlayer() = default;
    explicit DriveScriptPlayer(DriveScript script) : script_(std::move(script)) {}

    void setScript(DriveScript script) { script_ = std::move(script); }
    /// The car to drive; when empty, the scene controller's current vehicle.
    Ref<RavoVehicleController> car;

    /// Seconds of game time since the script began.
    double elapsed() const;
    bool finished() const;

    void onStart() override;
    void onUpdate() override;

private:
    RavoVehicleController* target() const;
    void pressKeys(RavoVehicleController& c, const DriveRow& row);

    std::optional<DriveScript> script_;
    double startTime_ = 0;
    int lastIndex_ = -1;
    bool handbrakeHeld_ = false;
};

}  // namespace sky
