#pragma once
// The speedometer overlay and the dashboard needles.
#include <array>
#include <string_view>

#include "platform/core/Fields.h"
#include "vehicle/presentation/AssetRefs.h"

namespace sky {

/// Screen overlay fed through a gauge canvas.
struct SpeedometerModel1 {
    SceneRef canvas_Gauges;           ///< object carrying the gauge overlay
    bool setSizeViaCode = true;       ///< copy _UIScale into the overlay
    float UIScale = 0.9f;             ///< "_UIScale"
    bool setPositionViaCode = true;   ///< copy _UIHorizontalOffset into the overlay
    float UIHorizontalOffset = 0.0f;  ///< "_UIHorizontalOffset"

    template <class V>
    void fields(V& v) {
        v("canvas_Gauges", canvas_Gauges);
        v("setSizeViaCode", setSizeViaCode);
        v("_UIScale", UIScale, Range{0.5, 1.5});
        v("setPositionViaCode", setPositionViaCode);
        v("_UIHorizontalOffset", UIHorizontalOffset, Range{-0.35, 0.35});
    }
};

/// Needles modelled in the dashboard.
struct SpeedometerModel2 {
    enum class RotType : int { RotationInY = 0, RotationInZ = 1 };

    SceneRef masterObject;  ///< parent of the needles, shown while a player drives
    RotType rotationAxisSPEED = RotType::RotationInZ;
    SceneRef speedometerSpeedPointer;
    float speedPointerRotationFactor = 0.95f;
    RotType rotationAxisRPM = RotType::RotationInZ;
    SceneRef speedometerRPMPointer;
    float RPMPointerRotationFactor = 0.9f;
    RotType rotationAxisFUEL = RotType::RotationInZ;
    SceneRef speedometerFuelPointer;
    float FuelPointerRotationFactor = 1.0f;
    SceneRef gearText;  ///< UI text of the gear display

    template <class V>
    void fields(V& v) {
        v("masterObject", masterObject);
        v("rotationAxisSPEED", rotationAxisSPEED);
        v("speedometerSpeedPointer", speedometerSpeedPointer);
        v("speedPointerRotationFactor", speedPointerRotationFactor, Range{0.1, 10});
        v("rotationAxisRPM", rotationAxisRPM);
        v("speedometerRPMPointer", speedometerRPMPointer);
        v("RPMPointerRotationFactor", RPMPointerRotationFactor, Range{0.1, 10});
        v("rotationAxisFUEL", rotationAxisFUEL);
        v("speedometerFuelPointer", speedometerFuelPointer);
        v("FuelPointerRotationFactor", FuelPointerRotationFactor, Range{0.1, 10});
        v("gearText", gearText);
    }
};
constexpr std::array<std::string_view, 2> enumNames(SpeedometerModel2::RotType) {
    return {"RotationInY", "RotationInZ"};
}

struct SpeedometerAndOthersClass {
    SpeedometerModel1 _speedometerModel1;
    SpeedometerModel2 _speedometerModel2;

    template <class V>
    void fields(V& v) {
        v("_speedometerModel1", _speedometerModel1);
        v("_speedometerModel2", _speedometerModel2);
    }
};

}  // namespace sky
