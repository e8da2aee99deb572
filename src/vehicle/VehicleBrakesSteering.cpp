// Brakes and steering: the brake demand and the torque of each wheel with its three hold
// rules, the anti-lock body force, the engine brake, and the speed-limited, assisted steer
// angle with the steering-wheel object and the blinker cancel.
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "vehicle/DrivingFormulas.h"
#include "vehicle/RavoVehicleController.h"

namespace sky {

void RavoVehicleController::Brakes() {
    const float F = _brakes.vehicleBrakingForce;
    const float m = static_cast<float>(_vehicleSettings.vehicleMass);
    const float vi = verticalInput;

    float h = driven() && handBrakeTrue ? 1.0f : 0.0f;
    if (automaticGears && handBrakeTrue) h = 1.0f;  // a parked automatic keeps its handbrake
    if (_brakes.handBrakeLock) h *= 1000.0f;

    float q = 0.0f;
    float u = 0.0f;
    auto neutralPedal = [&] {
        return mediumRPM > 0.0f ? std::fabs(Clamp(u, -1.0f, 0.0f))
                                : std::fabs(Clamp(u, 0.0f, 1.0f));
    };
    if (_vehicleState == ControlState::isAI) {
        u = vi;
        if (currentGear >= 1)
            q = std::fabs(Clamp(u, -1.0f, 0.0f));
        else if (currentGear < 0)
            q = std::fabs(Clamp(u, 0.0f, 1.0f));
        else
            q = neutralPedal();
    } else if (_vehicleState == ControlState::isPlayer) {
        u = std::fabs(vi) < 0.05f ? 0.0f : vi;
        if (!automaticGears || currentGear >= 1)
            q = std::fabs(Clamp(u, -1.0f, 0.0f));
        else if (currentGear < 0)
            q = std::fabs(Clamp(u, 0.0f, 1.0f));
        else
            q = neutralPedal();
    }

    const float sumHandBrake = 2.0f * h * F * m;
    float sumFootBrake = q * F * m;

    const float holdInput = _vehicleState == ControlState::isAI ? 0.05f : 0.5f;
    if (driven() && _brakes.brakingWithLowRpm && allMainWheelsGrounded() &&
        std::fabs(mediumRPM) < 15.0f && std::fabs(u) < holdInput &&
        sumFootBrake + sumHandBrake < 100.0f && !handBrakeTrue) {
        brakingAuto = true;
        sumFootBrake = 5.0f * F * m;
    } else {
        brakingAuto = false;
    }
    isBraking = sumFootBrake > 1.0f;
    // While the car moves the anti-lock force brakes the body instead of the wheels.
    if (!brakingAuto && _brakes.ABS && sumFootBrake > 1.0f && std::fabs(KMh) > 1.2f)
        sumFootBrake = 0.0f;

    for (int i = 0; i < wheelCount(); ++i) {
        WheelClass* rec = wheelRecord(i);
        if (WheelCollider* w = rec ? rec->wheelCollider.get() : nullptr)
            ApplyBrakeInWheels(*w, rec->wheelHandBrake, sumHandBrake, sumFootBrake);
    }
}

void RavoVehicleController::ApplyBrakeInWheels(WheelCollider& wheel, bool handBrake,
                                               float sumHandBrake, float sumFootBrake) {
    const float step = fixedDeltaTime;
    float torque = wheel.brakeTorque();
    if (driven()) {
        if (_brakes.brakeSlowly) {
            if (sumFootBrake != 0.0f) {
                const float target = handBrake ? sumHandBrake + sumFootBrake : sumFootBrake;
                torque = Lerp(torque, target, step * _brakes.speedBrakeSlowly);
            } else {
                torque = handBrake ? sumHandBrake : 0.0f;
            }
        } else {
            torque = handBrake ? sumHandBrake + sumFootBrake : sumFootBrake;
        }
    } else if (handBrake && torque < sumHandBrake) {
        // Nobody drives: the handbrake only ever tightens, so the hold below can grow.
        torque = _brakes.brakeSlowly ? Lerp(torque, sumHandBrake, step * _brakes.speedBrakeSlowly)
                                     : sumHandBrake;
    }
    wheel.setBrakeTorque(torque);
    if (torque >= 9e8f) return;

    const float F = _brakes.vehicleBrakingForce;
    const float m = static_cast<float>(_vehicleSettings.vehicleMass);
    const float vi = verticalInput;
    const float rpm = wheel.rpm();
    const bool grounded = wheel.isGrounded();
    if (!grounded && std::fabs(rpm) > 0.5f && std::fabs(vi) < 0.05f && wheel.motorTorque() < 5.0f)
        torque += F * m * step * 100.0f;  // stop a wheel spinning in the air
    if (grounded && _vehicleState == ControlState::isNull && _brakes.brakeOnExitingTheVehicle &&
        KMh < 0.5f)
        torque += F * m * step * 100.0f;  // a parked car's hold grows every step
    const float radius = wheel.radius();
    if (KMh < 0.5f && std::fabs(vi) < 0.05f && radius > 0.0f && rpm > 25.0f / radius)
        torque += F * m * std::fabs(rpm) * step;  // no creeping forward at rest
    wheel.setBrakeTorque(torque);
}

void RavoVehicleController::AntiLockBodyForce() {
    const float step = fixedDeltaTime;
    if (!_brakes.ABS || !isBraking) {
        absLerpFactor = KMh > 2.5f ? 0.0f : Lerp(absLerpFactor, 1.0f, step * 3.0f);
        return;
    }
    if (!allMainWheelsGrounded()) return;
    absLerpFactor =
        _brakes.brakeSlowly ? Lerp(absLerpFactor, 1.0f, step * _brakes.speedBrakeSlowly) : 1.0f;
    const float vi = verticalInput;
    float b = 0.0f;
    if (automaticGears) {
        if (currentGear >= 1 && mediumRPM > 0.0f)
            b = std::fabs(Clamp(vi, -1.0f, 0.0f));
        else if (currentGear <= 0 && mediumRPM < 0.0f)
            b = -std::fabs(Clamp(vi, 0.0f, 1.0f));
    } else {
        if (mediumRPM > 0.0f)
            b = std::fabs(Clamp(vi, -1.0f, 0.0f));
        else if (mediumRPM < 0.0f)
            b = -std::fabs(Clamp(vi, -1.0f, 0.0f));
    }
    // The force stands in for the pedal only while the car moves; at a standstill the wheels
    // hold it. Left on there, its 70 km/h strength flips with the wheels' creep and rocks a
    // braked manual car to and fro.
    if (std::fabs(KMh) <= 1.2f) return;
    Rigidbody* rb = body();
    if (!rb) return;
    const float m = static_cast<float>(_vehicleSettings.vehicleMass);
    rb->addForce(-transform().forward() * Clamp(KMh, 70.0f, 150.0f) * m * _brakes.ABSForce * b *
                 absLerpFactor);
}

void RavoVehicleController::StabilizeMotorBrakeForce() {
    const float step = fixedDeltaTime;
    if (!theEngineIsRunning) {
        currentEngineBrakeLerpValue = 0.0f;
        return;
    }
    const float topOfGear = gearBand(_vehicleTorque, std::max(currentGear, 1)).hi;
    const float limit = _brakes.speedFactorEngineBrake * topOfGear;
    float& value = currentEngineBrakeLerpValue;
    if (KMh <= limit) {
        value = Lerp(value, 0.0f, step);
        return;
    }
    if (!allMainWheelsGrounded()) return;
    float d = 0.0f;
    if (currentGear >= 1 && mediumRPM > 0.0f)
        d = 1.0f;
    else if (currentGear < 1 && mediumRPM < 0.0f)
        d = -1.0f;
    if (std::fabs(KMh) > 1.2f) {
        const float m = static_cast<float>(_vehicleSettings.vehicleMass);
        value = Lerp(value, d * _brakes.forceEngineBrake * m * 5.0f, step);
        if (Rigidbody* rb = body()) rb->addForce(-transform().forward() * value);
    } else {
        value = Lerp(value, 0.0f, step);
    }
}

void RavoVehicleController::VehicleSteeringWheel() {
    const float step = fixedDeltaTime;
    const VolantSettingsClass& st = _steeringWheel;
    if (_vehicleState == ControlState::isAI) {
        volantDir_horizontalInput = horizontalInput;
        angleSteeringClamp =
            MoveTowards(angleSteeringClamp, horizontalInput, st.steeringWheelSpeed * step);
        finalAngleDegress = SteerAngleOptimized(angleSteeringClamp);
    } else if (_vehicleState == ControlState::isPlayer) {
        if (st.keepRotated) {
            volantDir_horizontalInput =
                Clamp(volantDir_horizontalInput + horizontalInput * step * st.steeringWheelSpeed,
                      -1.0f, 1.0f);
            if (std::fabs(volantDir_horizontalInput) < 0.15f)
                volantDir_horizontalInput = Lerp(volantDir_horizontalInput, 0.0f, step * 0.5f);
        } else {
            volantDir_horizontalInput = horizontalInput;
            if (_damage.affectVolant && _damage.damageSupported > 0.0f) {
                const float life = vehicleLife / _damage.damageSupported;
                // A wrecked car (life 0) pulls like one at a hundredth of its life rather
                // than by an infinite amount.
                if (life < 0.7f)
                    volantDir_horizontalInput += volantDistortion / std::max(life, 0.01f);
            }
        }
        angleSteeringClamp = MoveTowards(angleSteeringClamp, volantDir_horizontalInput,
                                         st.steeringWheelSpeed * step);
        const float a = SteerAngleOptimized(angleSteeringClamp);
        finalAngleDegress = st.useLerp ? Lerp(finalAngleDegress, a, step * 5.0f) : a;
    }

    for (int i = 0; i < wheelCount(); ++i) {
        WheelClass* rec = wheelRecord(i);
        WheelCollider* w = rec ? rec->wheelCollider.get() : nullptr;
        if (!w || !rec->wheelTurn) continue;
        const float angle = finalAngleDegress * rec->angleFactor;
        w->setSteerAngle(rec->reverseTurn ? -angle : angle);
    }

    if (GameObject* volant = st.steeringWheelObject.get()) {
        const float target = st.maxAngle != 0.0f ? finalAngleDegress / st.maxAngle : 0.0f;
        angleVolantIntern = MoveTowards(angleVolantIntern, target, st.steeringWheelSpeed * step);
        // The object only shows that position: a car nobody can see keeps the position and
        // turns the object to it once it is seen again.
        lookUpReach();
        if (somethingDraws_ || withThePlayer()) {
            const float k = st.invertRotation ? -1.0f : 1.0f;
            const float angle =
                volantStartRotation + k * angleVolantIntern * st.numberOfTurns * 360.0f;
            Transform& t = volant->transform();
            if (st.rotationType == VolantSettingsClass::SelectRotation::RotationInZ) {
                t.setLocalRotation(volantTurnInZ(t.localRotation(), angle));
            } else {
                Vec3 e = t.localEulerAngles();
                e.y = angle;
                t.setLocalEulerAngles(e);
            }
        }
    }

    const float c = angleSteeringClamp;
    // Only a blinker switched on by hand is cancelled, once the turn it announced is made.
    if (disableBlinkers1 && ((c > 0.6f && rightBlinkersOn) || (c < -0.6f && leftBlinkersOn)))
        disableBlinkers2 = true;
    if (c > -0.1f && c < 0.1f && (rightBlinkersOn || leftBlinkersOn) && disableBlinkers2) {
        rightBlinkersOn = leftBlinkersOn = false;
        disableBlinkers1 = disableBlinkers2 = false;
    }
}

Quat RavoVehicleController::volantTurnInZ(const Quat& local, float angle) {
    // The object's local Euler angles with z set to the angle, made a rotation again, as
    // setting its local Euler angles does; only the x and y kept from it are read back.
    const glm::mat3 m = glm::mat3_cast(glm::normalize(local));
    const float sx = Clamp(-m[2][1], -1.0f, 1.0f);
    const float x = std::asin(sx);
    const float y =
        std::fabs(sx) < 0.9999f ? std::atan2(m[2][0], m[2][2]) : std::atan2(-m[0][2], m[0][0]);
    return AngleAxis(Repeat360(y * kRad2Deg), kWorldUp) *
           AngleAxis(Repeat360(x * kRad2Deg), kWorldRight) * AngleAxis(angle, kWorldForward);
}

float RavoVehicleController::SteerAngleOptimized(float clampHorizontalInput) const {
    Rigidbody* rb = body();
    const Vec3 v = rb ? rb->velocity() : Vec3(0.0f);
    return steerAngleOptimized(clampHorizontalInput, v, transform().forward(), transform().right(),
                               _steeringWheel);
}

}  // namespace sky
