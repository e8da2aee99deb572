#pragma once
// What the car's instruments show, as the car writes it every frame while the player drives:
// the fields every gauge overlay shares (the in-level HUD panel and the dial overlay), so
// the car can feed any of them through the one component it is given.
#include "platform/core/Component.h"

namespace sky {

class GaugeValues : public Component {
public:
    int vehicleKmh = 0;              ///< km/h
    float vehiclePercentkmh = 0;     ///< speed as a fraction of the top speed
    float vehiclePercentrpm = 0;     ///< revs as a fraction of the maximum
    int vehicleCurrentRpm = 0;       ///< rpm
    int vehicleCurrentGear = 0;      ///< -1 reverse
    float vehiclePercentDamage = 0;  ///< 0 intact … 1 wrecked
    float vehiclePercentFuel = 0;    ///< 0 full … 1 empty
    bool handBrakeTrue = false;
    bool enabledGauge = false;  ///< show the overlay
    float uiScaler = 1;         ///< overlay scale
    float uiOffset = 0;         ///< horizontal overlay offset, fraction of the width
    bool enableDamageText = false;
    bool autoGears = false;
    float timer = 0;  ///< s since the texts were last refreshed

    template <class V>
    void fields(V& v) {
        v("vehicleKmh", vehicleKmh);
        v("vehiclePercentkmh", vehiclePercentkmh);
        v("vehiclePercentrpm", vehiclePercentrpm);
        v("vehicleCurrentRpm", vehicleCurrentRpm);
        v("vehicleCurrentGear", vehicleCurrentGear);
        v("vehiclePercentDamage", vehiclePercentDamage);
        v("vehiclePercentFuel", vehiclePercentFuel);
        v("handBrakeTrue", handBrakeTrue);
        v("enabledGauge", enabledGauge);
        v("uiScaler", uiScaler);
        v("uiOffset", uiOffset);
        v("enableDamageText", enableDamageText);
        v("autoGears", autoGears);
        v("timer", timer);
    }
};

}  // namespace sky
