/*
 * Feeds the car's state to its two instrument displays: a screen overlay, written through its
 * GaugeValues component, and needles modelled in the dashboard. SetGaugesOnStart has to run before
 * the first SpeedometerAndOthers, because it records the pose from which the needles are later
 * turned. SpeedometerAndOthers then works out speed and rev goals, eases towards them and shows
 * the result only while a player drives. The eased factors and rest angles are kept on the car,
 * with separate factors for each display, so either display works without the other.
 */
#include "vehicle/presentation/Gauges.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Text.h"
#include "vehicle/RavoVehicleController.h"
#include "vehicle/presentation/GaugeValues.h"

namespace sky {
namespace {

// Gives null both when no object is assigned and when it carries no GaugeValues, so callers need a
// single check.
GaugeValues* overlayOf(const RavoVehicleController& car) {
    GameObject* o = car._speedometer._speedometerModel1.canvas_Gauges.get();
    return o ? o->getComponent<GaugeValues>() : nullptr;
}

// Writes only when the text differs, so calling it every frame with an unchanged label sets
// nothing.
void setText(const SceneRef& holder, const std::string& text) {
    GameObject* o = holder.get();
    if (Text* t = o ? o->getComponent<Text>() : nullptr; t && t->text() != text) t->setText(text);
}

// Turns a needle `angle` degrees from its rest pose about its axis; the speed and rev
// needles sweep one way (subtract), the fuel needle the other (add).
void turnNeedle(const SceneRef& needle, SpeedometerModel2::RotType axis, const Vec3& start,
                float angle, NeedleTurn& turn) {
    GameObject* o = needle.get();
    if (!o) return;
    o->transform().setLocalRotation(
        turn.rotation(start, axis == SpeedometerModel2::RotType::RotationInZ, angle));
}

Vec3 restAngles(const SceneRef& needle) {
    GameObject* o = needle.get();
    return o ? o->transform().localEulerAngles() : Vec3(0.0f);
}

}  // namespace

// Any negative gear reads "R"; the others get their number, so 0 gives "D0" and 3 gives "D3".
std::string Gauges::GearLabel(int gear) {
    return gear < 0 ? std::string("R") : "D" + std::to_string(gear);
}

// Counts damage upwards from the remaining life: with 350 supported, a life of 70 gives 1 - 70 /
// 350 = 0.8.
float Gauges::DamageFraction(const RavoVehicleController& car) {
    const float supported = car._damage.damageSupported;
    // A zero scale would divide by zero below; the car then reads as undamaged.
    if (!(supported > 0.0f)) return 0.0f;
    return 1.0f - Clamp(car.vehicleLife, 0.00001f, 2000.0f) / supported;
}

// Measures how empty the tank is, not how full: 25 litres of a capacity of 100 give 0.75.
float Gauges::FuelFraction(const RavoVehicleController& car) {
    const float capacity = static_cast<float>(car._fuel.capacityInLiters);
    if (!(capacity > 0.0f)) return 0.0f;
    return 1.0f - Clamp(car.currentFuelLiters, 0.00001f, 500.0f) / capacity;
}

void Gauges::SetGaugesOnStart(RavoVehicleController& car) {
    if (GaugeValues* overlay = overlayOf(car)) {
        overlay->enabledGauge = false;
        overlay->enableDamageText = car._damage.enableDamage;
    }
    const SpeedometerModel2& m2 = car._speedometer._speedometerModel2;
    // Without a master object the needles are never turned, so their rest angles are not needed.
    if (!m2.masterObject) return;
    car.speedPointerStartRotation = restAngles(m2.speedometerSpeedPointer);
    car.rpmPointerStartRotation = restAngles(m2.speedometerRPMPointer);
    car.fuelPointerStartRotation = restAngles(m2.speedometerFuelPointer);
    setText(m2.gearText, "D0");
}

void Gauges::SpeedometerAndOthers(RavoVehicleController& car) {
    const bool player = car._vehicleState == RavoVehicleController::ControlState::isPlayer;
    const float dt = car.engine().time().deltaTime;
    const float topSpeed = static_cast<float>(car._vehicleTorque.maxVelocityKMh);
    const float topRpm = static_cast<float>(car._vehicleSettings.maxVehicleRPM);
    const float rpm = car._vehicleSettings.vehicleRPMValue;
    // With the engine off both fractions fall back to 0 at the same rate they rise.
    const float speedGoal = car.theEngineIsRunning && topSpeed > 0.0f ? car.KMh / topSpeed : 0.0f;
    const float rpmGoal = car.theEngineIsRunning && topRpm > 0.0f ? rpm / topRpm : 0.0f;

    if (GaugeValues* g = overlayOf(car)) {
        if (player) {
            const SpeedometerModel1& m1 = car._speedometer._speedometerModel1;
            g->enabledGauge = true;
            // Closes a share of the remaining gap each frame: at dt 0.02 the share is 0.1, so a
            // factor of 0 with a goal of 0.5 moves to 0.05.
            car.speedFactorSpeedometerModel1 =
                Lerp(car.speedFactorSpeedometerModel1, speedGoal, dt * 5.0f);
            car.rpmFactorSpeedometerModel1 =
                Lerp(car.rpmFactorSpeedometerModel1, rpmGoal, dt * 5.0f);
            // In the air the speed reading holds its last grounded value.
            if (car.groundedWheels > 0) {
                // The cast drops the fraction, so 59.9 km/h shows as 59.
                g->vehicleKmh = static_cast<int>(car.KMh);
                g->vehiclePercentkmh = car.speedFactorSpeedometerModel1;
            }
            // The rev number is the unsmoothed value, while the fraction below it is eased and can
            // lag behind.
            g->vehicleCurrentRpm = static_cast<int>(rpm);
            g->vehiclePercentrpm = car.rpmFactorSpeedometerModel1;
            g->vehicleCurrentGear = car.currentGear;
            g->autoGears = car.automaticGears;
            g->vehiclePercentDamage = DamageFraction(car);
            g->vehiclePercentFuel = FuelFraction(car);
            g->handBrakeTrue = car.handBrakeTrue;
            // With the flag off, the overlay keeps the offset it already has.
            if (m1.setPositionViaCode) g->uiOffset = m1.UIHorizontalOffset;
            if (m1.setSizeViaCode) g->uiScaler = m1.UIScale;
        } else {
            g->enabledGauge = false;
        }
    }

    const SpeedometerModel2& m2 = car._speedometer._speedometerModel2;
    GameObject* master = m2.masterObject.get();
    if (!master) return;
    if (!player) {
        if (master->activeSelf()) master->setActive(false);
        return;
    }
    if (!master->activeSelf()) master->setActive(true);
    car.speedFactorSpeedometerModel2 = Lerp(car.speedFactorSpeedometerModel2, speedGoal, dt * 5.0f);
    car.rpmFactorSpeedometerModel2 = Lerp(car.rpmFactorSpeedometerModel2, rpmGoal, dt * 5.0f);
    // At half of top speed with the factor 0.95 the needle stands at -0.5 * 270 * 0.95 = -128.25
    // degrees from rest.
    turnNeedle(m2.speedometerSpeedPointer, m2.rotationAxisSPEED, car.speedPointerStartRotation,
               -Clamp01(car.speedFactorSpeedometerModel2) * 270.0f * m2.speedPointerRotationFactor,
               car.speedPointerTurn);
    turnNeedle(m2.speedometerRPMPointer, m2.rotationAxisRPM, car.rpmPointerStartRotation,
               -Clamp01(car.rpmFactorSpeedometerModel2) * 270.0f * m2.RPMPointerRotationFactor,
               car.rpmPointerTurn);
    // A full tank gives 0 and leaves the needle at rest, so the modelled pose has to be the full
    // mark; empty turns it 135 degrees times the factor. This reading is not eased.
    turnNeedle(m2.speedometerFuelPointer, m2.rotationAxisFUEL, car.fuelPointerStartRotation,
               Clamp01(FuelFraction(car)) * 135.0f * m2.FuelPointerRotationFactor,
               car.fuelPointerTurn);
    setText(m2.gearText, GearLabel(car.currentGear));
}

}  // namespace sky
