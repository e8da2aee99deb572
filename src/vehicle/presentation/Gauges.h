#pragma once
// The car's instruments: the gauge overlay it feeds (model 1) and the needles modelled in
// its dashboard (model 2). Both show only while the player drives; an AI-driven or empty
// car switches the overlay off and hides the needles' parent.
#include <string>

#include "platform/core/MathUtil.h"

namespace sky {

class GameObject;
class RavoVehicleController;

class Gauges {
public:
    /// Start-up: the overlay off and told whether damage counts; the needles' rest angles
    /// recorded; the dashboard gear display reads "D0".
    static void SetGaugesOnStart(RavoVehicleController& car);
    /// Every frame.
    static void SpeedometerAndOthers(RavoVehicleController& car);

    /// The gear as the displays write it: "R" in reverse, else "D" and the gear ("D0" in
    /// neutral).
    static std::string GearLabel(int gear);
    /// Damage as a fraction: 0 intact … 1 wrecked.
    static float DamageFraction(const RavoVehicleController& car);
    /// Fuel used as a fraction: 0 full … 1 empty.
    static float FuelFraction(const RavoVehicleController& car);
};

}  // namespace sky
