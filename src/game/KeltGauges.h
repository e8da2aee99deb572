#pragma once
// The level's HUD panel: the car's speed, refreshed at most every 0.1 s, and the level's
// number taken from the scene's name. It is one of the gauge overlays the car feeds (the car
// writes the gauge values while the player drives); the panel shows the speed and keeps the
// rest for other dials.
#include "platform/core/Ref.h"
#include "vehicle/presentation/GaugeValues.h"

namespace sky {

class Text;

class KeltGauges : public GaugeValues {
public:
    Ref<Text> kmhText;    ///< child "kmhText"
    Ref<Text> levelText;  ///< child "levelText"

    void onStart() override;
    void onUpdate() override;
};

}  // namespace sky
