#pragma once
// A dial overlay: speed, rev and fuel needles with speed, rev, gear and damage texts and
// hand-brake and engine warnings, showing whatever gauge values are written into it (the car
// writes them while the player drives). Its pieces are found under its own object at start:
// "background" with "speed/pointer", "rpm/pointer", "fuel/pointer", "kmhText",
// "speed/mphText", "rpmText", "rpm/gearText", "damageText", "rpm/autoGearsText",
// "handBrake" and "engine"; a missing piece is skipped.
#include "platform/core/GameObject.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Ref.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"
#include "vehicle/presentation/GaugeValues.h"

namespace sky {

class KeltGaugesOriginal : public GaugeValues {
public:
    Ref<GameObject> background;
    Ref<RectTransform> backgroundRect;
    Ref<GameObject> speedPointer, rpmPointer, fuelPointer;
    Ref<Text> kmhText, mphText, rpmText, gearText, damageText, autoGearsText;
    Ref<UiImage> handBrakeUI, engineUI;
    Vec3 startEulerAnglesSpeedPointer{0.0f}, startEulerAnglesRpmPointer{0.0f},
        startEulerAnglesFuelPointer{0.0f};

    /// Finds the pieces and records the needles' rest angles.
    void onStart() override;
    void onUpdate() override;
};

}  // namespace sky
