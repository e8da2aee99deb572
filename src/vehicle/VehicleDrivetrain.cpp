// The engine, the gearbox and the drive torque: wheel speeds, engine speed and the launch
// bonus, fuel, the timed engine start and stop, the automatic gearbox with its two shift
// sequences, and the torque of each driven wheel with its simple differential.
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/physics/WheelCollider.h"
#include "scene/RavoSceneController.h"
#include "vehicle/DrivingFormulas.h"
#include "vehicle/RavoVehicleController.h"

namespace sky {

// Averages the rpm of the wheels on the ground; an airborne wheel has its rpm recorded but stays
// out of the sum, so free spin does not distort the mean. The divisor groundedWheels comes from
// CheckGroundedWheelsOnFixedUpdate, which has to run first. The sign tells the gearbox and the
// brakes which way the car rolls.
void RavoVehicleController::DiscoverAverageRpm() {
    const bool grounded[4] = {wheelFDIsGrounded, wheelFEIsGrounded, wheelTDIsGrounded,
                              wheelTEIsGrounded};
    float sum = 0.0f;
    for (int i = 0; i < wheelCount(); ++i) {
        WheelClass* rec = wheelRecord(i);
        WheelCollider* w = rec ? rec->wheelCollider.get() : nullptr;
        if (!w) continue;
        rec->wheelColliderRPM = w->rpm();
        // The main wheels count by the flags of the last physics step, the extra ones by
        // their contact now.
        const bool counts = i < 4 ? grounded[i] : w->isGrounded();
        if (counts) sum += rec->wheelColliderRPM;
    }
    mediumRPM = groundedWheels > 0 ? sum / static_cast<float>(groundedWheels) : 0.0f;
    // Noise around zero becomes an exact 0, because Brakes and AutomaticGears branch on the sign;
    // a standing car then counts as not rolling backwards.
    if (!std::isfinite(mediumRPM) || std::fabs(mediumRPM) < 0.01f) mediumRPM = 0.0f;
}

// Derives a pitch from the road speed within the gear's band, then reads the engine speed off
// rpmCurve at that pitch. It runs on frame time. With the engine off or nobody driving, the pitch
// and the launch bonus drop at once while the rpm glides down to 0.
void RavoVehicleController::VehicleRPMFunction() {
    const float dt = engine().time().deltaTime;
    const float S = _sounds.speedOfEngineSound;
    const float vi = verticalInput;
    float target = 0.0f;
    if (!theEngineIsRunning || _vehicleState == ControlState::isNull) {
        pitchAUDforRPM = 0.0f;
        rpmTorqueFactor = 0.0f;
    } else {
        float p;
        if (currentGear == -1 || currentGear == 0) {
            // Neutral and reverse borrow the band of first gear.
            const GearBand b = gearBand(_vehicleTorque, 1);
            p = b.hi != 0.0f ? S * Clamp(KMh, b.lo, b.hi) / b.hi : 0.85f;
        } else {
            const int g = currentGear;
            const GearBand b = gearBand(_vehicleTorque, g);
            const int gears = std::max(_vehicleTorque.numberOfGears, 1);
            // Higher gears top out at a lower pitch: with 5 gears the factor is 0.99 in first and
            // 0.75 in fifth.
            const float f =
                Clamp(1.05f - 0.3f * static_cast<float>(g) / static_cast<float>(gears), 0.7f, 1.0f);
            if (KMh < b.lo || b.hi == 0.0f)
                p = 0.85f;
            else
                p = f * S * Clamp(KMh, b.lo, b.hi) / b.hi;
        }
        // 0.85 is the idle floor. With S = 1.5, first of 5 gears at half of b.hi gives 0.99 * 1.5
        // * 0.5 = 0.74, which is raised to 0.85.
        pitchAUDforRPM = Clamp(p, 0.85f, S);

        // Against the handbrake or in neutral the engine follows the pedal instead.
        if (handBrakeTrue || currentGear == 0) {
            // An automatic revs on either pedal direction, a manual only on the forward one, since
            // pulling back brakes there.
            const float d = automaticGears ? std::fabs(vi) : Clamp(vi, 0.0f, 1.0f);
            pitchAUDforRPM = Clamp(0.85f + 0.8f * S * d, 0.85f, S);
        }

        const float bonus = _vehicleTorque.rpmAffectsTheTorque;
        if (bonus > 0.25f) {
            // Nearly full pedal while the car is held builds the launch bonus; otherwise it fades,
            // more slowly than it grew. VehicleTorque multiplies a player's torque by 1 +
            // rpmTorqueFactor, so the bonus is still felt just after release.
            if (std::fabs(vi) > 0.9f && (handBrakeTrue || currentGear == 0))
                rpmTorqueFactor = Lerp(rpmTorqueFactor, bonus, dt * 2.5f);
            else
                rpmTorqueFactor = Lerp(rpmTorqueFactor, 0.0f, dt * 1.5f);
        } else {
            rpmTorqueFactor = 0.0f;
        }
        target = _vehicleSettings.rpmCurve.evaluate(pitchAUDforRPM);
    }
    // At dt = 0.02 a fifth of the gap closes per frame: from 0 towards 1000 the rpm goes to 200,
    // then 360.
    _vehicleSettings.vehicleRPMValue = Lerp(_vehicleSettings.vehicleRPMValue, target, dt * 10.0f);
}

void RavoVehicleController::FuelManager() {
    if (!theEngineIsRunning) return;
    if (_fuel.infinityFuel) {
        currentFuelLiters = static_cast<float>(_fuel.capacityInLiters);
        return;
    }
    const float S = _sounds.speedOfEngineSound;
    const float dt = engine().time().deltaTime;
    // Burns a tenth of a litre per second at full pitch and consumption 1. With S = 1.7, idling at
    // 0.85 burns half of that.
    if (S > 0.0f)
        currentFuelLiters -= Clamp(pitchAUDforRPM, 0.85f, S) / S * dt / 10.0f * _fuel.consumption;
    if (currentFuelLiters <= 0.0f) {
        currentFuelLiters = 0.0f;
        startRoutine(StartEngineCoroutine(false));
    }
}

// youCanCall is false for as long as a start or stop is under way. A start turns the engine on
// after the whole delay; a stop turns it off first and then waits 0.8 of the delay.
Routine RavoVehicleController::StartEngineCoroutine(bool startEngine) {
    if (startEngine) {
        youCanCall = false;
        co_await seconds(_vehicleSettings.delayToStartTheEngine);
        youCanCall = true;
        // Fuel is tested after the wait, so an empty tank still takes the full delay and leaves
        // the engine off.
        if (currentFuelLiters > 0.0f) theEngineIsRunning = true;
    } else {
        enableEngineSound = false;
        youCanCall = false;
        theEngineIsRunning = false;
        co_await seconds(0.8f * _vehicleSettings.delayToStartTheEngine);
        youCanCall = true;
    }
}

// Settles the direction first, then shifts by speed. g refers to currentGear itself, so changes
// among reverse, neutral and first take effect at once; only shifts between forward gears go
// through the timed TimeAutoGears.
void RavoVehicleController::AutomaticGears() {
    const float m = mediumRPM;
    const float vi = verticalInput;
    const float s = _vehicleTorque.speedOfGear;
    int& g = currentGear;

    if (g == 0) {
        if (m >= 0.0f && m < 5.0f)
            g = 1;
        else if (m > -5.0f && m < 0.0f)
            g = -1;
    }
    // Without pedal the gear follows the roll: backwards selects reverse, forwards lifts reverse
    // or neutral to first, and second or higher is kept.
    if (std::fabs(vi) < 0.1f) {
        if (m < -0.3f) g = -1;
        if (m >= 0.0f && g <= 1) g = 1;
    }

    const bool ai = _vehicleState == ControlState::isAI;
    bool keyboard = false;
    if (!ai) {
        const RavoSceneController* scene = _sceneController.get();
        keyboard = !scene || scene->selectControls == RavoSceneController::ControlType::windows;
    }
    // Half a pedal backwards (-0.5) passes the threshold for the AI and for other controls, but
    // not for a keyboard.
    const float T = ai ? 0.05f : (keyboard ? 0.8f : 0.2f);

    // Reverse is taken only at low speed or when already rolling back; otherwise the forward gear
    // stays, and Brakes reads the same pedal as braking. On a keyboard a slow forward roll also
    // keeps its gear, so the car brakes further before it reverses.
    if (std::fabs(Clamp(vi, -1.0f, 0.0f)) > T) {
        if (!keyboard) {
            if (KMh < 5.0f || m < -2.0f) g = -1;
        } else if ((KMh < 5.0f && m < 1.0f) || m < -2.0f) {
            g = -1;
        }
    }
    // Past this block g is at least 1, which the shift thresholds below rely on.
    if (std::fabs(Clamp(vi, 0.0f, 1.0f)) > T) {
        if (KMh < 5.0f)
            g = 1;
        else if (m > 2.0f) {
            if (g <= 1) g = 1;
        } else if (g < 1) {
            return;
        }
    } else if (g < 1) {
        return;
    }

    // Above the shift point an upshift starts and no downshift is considered; the kick-up
    // below still runs in the same frame, so under throttle the speed thresholds pace the
    // upshifts rather than the 1.5 s wait of the shift started here.
    const float ideal = gearBand(_vehicleTorque, g).ideal;
    // With ideal 50 and s = 1, a gear shifts up above 67.5 km/h and down below 30; the gap keeps a
    // steady speed from toggling it.
    if (KMh > ideal + 17.5f * s) {
        if (g < _vehicleTorque.numberOfGears && !changinGearsAuto)
            startRoutine(TimeAutoGears(g + 1, _vehicleTorque.gearShiftTime, 1.5f));
    } else if (g >= 2 && KMh < ideal - 20.0f * s && !changinGearsAuto) {
        startRoutine(TimeAutoGears(g - 1, 0.5f * _vehicleTorque.gearShiftTime, 0.0f));
    }

    // Kick-up under throttle: not gated by a shift in flight, so it insists every frame
    // until the gear has changed.
    if (vi > 0.1f) {
        const int now = currentGear;
        // Repeated calls in one gear all aim at the same now + 1, so overlapping shifts end in one
        // gear rather than skipping several.
        if (KMh > gearBand(_vehicleTorque, now).ideal + 17.5f * s &&
            now < _vehicleTorque.numberOfGears)
            startRoutine(TimeAutoGears(now + 1, _vehicleTorque.gearShiftTime, 0.0f));
    }
}

// The flag outlasts the gear change by waitingTime or at least a frame, so the next gated shift is
// judged by the new gear. Unlike a manual shift, this one does not cut the drive in VehicleTorque.
Routine RavoVehicleController::TimeAutoGears(int gear, float changeGearTime, float waitingTime) {
    changinGearsAuto = true;
    lastKnownTorque *= gear == 0 ? 1.2f : 0.8f;
    co_await seconds(changeGearTime);
    currentGear = gear;
    if (waitingTime > 0.0f)
        co_await seconds(waitingTime);
    else
        co_await nextFrame();
    changinGearsAuto = false;
}

// While changinGears is set VehicleTorque returns 0, so the wheels get no drive until the new gear
// is in.
Routine RavoVehicleController::ChangeGears(int gear) {
    changinGears = true;
    lastKnownTorque *= gear == 1 ? 1.2f : 0.8f;
    co_await seconds(_vehicleTorque.gearShiftTime);
    changinGears = false;
    currentGear = gear;
}

// Returns one wheel's motor torque: cut-offs first, then the shared demand, its smoothing, and the
// ground, damage and gear factors. lastKnownTorque belongs to the car, so each driven wheel that
// gets past the cut-offs moves it another step towards the demand.
float RavoVehicleController::VehicleTorque(WheelCollider& wheel, float torqueInfluence) {
    const float vi = verticalInput;
    const float rpm = wheel.rpm();
    const float radius = wheel.radius();
    // isBraking comes from Brakes. The rpm test at rest stops a spinning wheel from being driven
    // further: for a radius of 0.35 the limit is about 71 rpm.
    if (std::fabs(vi) < 0.05f || KMh > static_cast<float>(_vehicleTorque.maxVelocityKMh) ||
        std::fabs(rpm) * radius > 99999.0f ||
        (KMh < 0.5f && radius > 0.0f && std::fabs(rpm) > 25.0f / radius) || !theEngineIsRunning ||
        handBrakeTrue || isBraking || changinGears)
        return 0.0f;

    if (currentGear == 0) return 0.0f;
    // The engine's demand is the same for every driven wheel of a step: worked out once.
    float a;
    if (inStep_ && stepTorqueDemandKnown_) {
        a = stepTorqueDemand_;
    } else {
        const float base =
            _vehicleTorque.engineTorque * static_cast<float>(_vehicleSettings.vehicleMass);
        // Reverse torque is negative in both boxes: an automatic takes it from the backward pedal,
        // a manual from the forward one, and full pedal gives -0.8 * base * curve either way.
        if (currentGear < 0) {
            const float curve = gearCurveFactor(_vehicleTorque, 0, KMh);
            a = automaticGears ? base * 0.8f * Clamp(vi, -1.0f, 0.0f) * curve
                               : base * -0.8f * Clamp(vi, 0.0f, 1.0f) * curve;
        } else {
            a = base * Clamp(vi, 0.0f, 1.0f) *
                gearCurveFactor(_vehicleTorque, currentGear - 1, KMh);
        }
        stepTorqueDemand_ = a;
        // Outside a physics step the demand is not kept, as pedal and speed may differ at the next
        // call.
        stepTorqueDemandKnown_ = inStep_;
    }

    // A change of direction starts from zero, so leftover torque does not push against the new
    // gear.
    if ((a > 0.0f && lastKnownTorque < 0.0f) || (a < 0.0f && lastKnownTorque > 0.0f))
        lastKnownTorque = 0.0f;
    lastKnownTorque = Lerp(lastKnownTorque, a, fixedDeltaTime * _vehicleTorque.speedEngineTorque);

    float groundFactor = 1.0f;
    WheelStepView& view = stepView(wheel);
    if (view.grounded) {
        tempWheelHit = view.hit;
        if (const GroundFrictionSubClass* ground = groundUnder(view))
            groundFactor = ground->torqueInThisGround;
    }

    float damageFactor = 1.0f;
    if (_damage.affectTorque && _damage.damageSupported > 0.0f)
        damageFactor = vehicleLife / _damage.damageSupported;
    const float dg = _vehicleTorque.decreaseTorqueByGear;
    // First gear and reverse give 1. With dg = 0.1, third gives 1.1 - 0.3 = 0.8, and 0.3 is the
    // floor.
    const float gearFactor =
        Clamp(1.0f + dg - dg * static_cast<float>(std::abs(currentGear)), 0.3f, 1.0f);

    float result =
        damageFactor * gearFactor * groundFactor * lastKnownTorque * vehicleScale * torqueInfluence;
    if (_vehicleState == ControlState::isPlayer) result *= 1.0f + rpmTorqueFactor;
    return result;
}

// A wheel keeps the motor torque last set on it, so an undriven car has its drive wheels set to 0
// explicitly. Wheels without wheelDrive are left untouched.
void RavoVehicleController::ApplyTorque() {
    const bool on = theEngineIsRunning && driven();
    DifferentialFactors f;
    if (on)
        f = differentialFactors(volantDir_horizontalInput, finalAngleDegress,
                                _wheels.differentialInfluence);
    for (int i = 0; i < wheelCount(); ++i) {
        WheelClass* rec = wheelRecord(i);
        WheelCollider* w = rec ? rec->wheelCollider.get() : nullptr;
        if (!w || !rec->wheelDrive) continue;
        if (!on) {
            w->setMotorTorque(0.0f);
            continue;
        }
        // Main wheels alternate right, left; extra wheels say which side they are on.
        bool right = i < 4 ? (i % 2 == 0) : rec->wheelPosition == WheelClass::WheelPosition::Right;
        const float factor = right ? f.right : f.left;
        w->setMotorTorque(factor * VehicleTorque(*w, rec->torqueFactor));
    }
}

}  // namespace sky
