#pragma once
// The level's HUD panel: the car's speed, refreshed at most every 0.1 s, and the level's
// number taken from the scene's name. The car writes the gauge values while the player
// drives; the panel shows the speed and keeps the rest for other dials.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace sky {

class Text;

class KeltGauges : public Component {
public:
    Ref<Text> kmhText;    ///< child "kmhText"
    Ref<Text> levelText;  ///< child "levelText"

    // Written by the car.
    int vehicleKmh = 0;  ///< km/h
    float vehiclePercentkmh = 0, vehiclePercentrpm = 0, vehiclePercentDamage = 0,
          vehiclePercentFuel = 0;
    int vehicleCurrentRpm = 0, vehicleCurrentGear = 0;
    bool handBrakeTrue = false, enabledGauge = false, enableDamageText = false, autoGears = false;

    float timer = 0;  ///< s since the speed label was refreshed

    void onStart() override;
    void onUpdate() override;
};

}  // namespace sky
