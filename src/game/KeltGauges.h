#pragma once
// The level's HUD panel: the car's speed, refreshed at most every 0.1 s, and the level's
// number taken from the scene's name. The panel is the car's gauge feed itself: the car
// writes the gauge values into it while the player drives (it looks for GaugeValues on its
// overlay); the panel shows the speed and keeps the rest for other dials.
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
