// Stability aids: anti-roll per axle, slide-to-rotation, yaw damping, air control, the
// speed-dependent body drag, extra gravity and downforce, and the coasting drag.
#include <cmath>

#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "vehicle/RavoVehicleController.h"

namespace sky {

// Works against body roll by comparing the two wheels of an axle and pushing the body with equal
// and opposite forces at their mounts. With the left wheel at extension 0.8 and the right at 0.3,
// the difference of 0.5 pushes the left side down and the more compressed right side up.
void RavoVehicleController::StabilizeVehicleRollForces() {
    const VehiclePhysicsStabilizersClass& st = _vehiclePhysicStabilizers;
    Rigidbody* rb = body();
    if (st.antiRollForce <= 0.05f || !rb) return;
    const float m = static_cast<float>(_vehicleSettings.vehicleMass);

    // How far each wheel hangs out: 0 fully compressed, 1 fully extended (or in the air);
    // where its push goes when it has a contact.
    struct Strut {
        bool grounded = false;
        float extension = 1.0f;
        Vec3 up{0.0f}, at{0.0f};
    };
    auto strut = [&](WheelCollider* w) {
        Strut s;
        if (!w) return s;
        const WheelStepView& view = stepView(*w);
        if (!view.grounded) return s;
        // Leaves the latest grounded wheel's contact in the shared member, so the order of the
        // axle calls decides whose contact remains there.
        tempWheelHit = view.hit;
        s.grounded = true;
        s.up = view.up;
        s.at = view.position;
        const float travel = w->suspensionDistance();
        // Without travel the division below would be by zero, so the wheel counts as fully
        // compressed.
        if (travel <= 0.0f) {
            s.extension = 0.0f;
            return s;
        }
        // The contact's height in the mount's frame (as the mount's inverse point transform).
        const float sy = view.scale.y;
        const float y =
            sy != 0.0f ? (view.inverseRotation * (view.hit.point - view.position)).y / sy : 0.0f;
        // With a radius of 0.35, a travel of 0.2 and the contact 0.45 below the mount, y is -0.45
        // and the extension is (0.45 - 0.35) / 0.2 = 0.5.
        s.extension = (-y - w->radius()) / travel;
        return s;
    };
    auto axle = [&](WheelCollider* left, WheelCollider* right) {
        const Strut l = strut(left);
        const Strut r = strut(right);
        const float f =
            inclinationFactorForcesDown * (l.extension - r.extension) * st.antiRollForce * m;
        // A wheel in the air gets no push itself, but its extension of 1 still counts in the
        // difference and so strengthens the push on its grounded partner.
        if (l.grounded) rb->addForceAtPosition(l.up * -f, l.at);
        if (r.grounded) rb->addForceAtPosition(r.up * f, r.at);
    };
    axle(mainWheel(3), mainWheel(2));  // rear left, rear right
    axle(mainWheel(1), mainWheel(0));  // front left, front right
}

// Turns the velocity along with part of the body's change of heading, so the car slides less. If
// the yaw went from 30 to 32 degrees and the share is 0.5, the velocity is turned by 1 degree. It
// acts only when every wheel has a ground contact.
void RavoVehicleController::StabilizeVehicleRotation() {
    Rigidbody* rb = body();
    const float share = _vehiclePhysicStabilizers.stabilizeSlippage;
    if (share <= 0.1f || !rb) return;
    WheelHit hit;
    for (int i = 0; i < wheelCount(); ++i) {
        WheelClass* rec = wheelRecord(i);
        WheelCollider* w = rec ? rec->wheelCollider.get() : nullptr;
        if (!w || !w->GetGroundHit(hit) || hit.normal == Vec3(0.0f)) return;
    }
    const float yaw = transform().eulerAngles().y;
    // Leaves out large jumps, such as 359 to 1 degrees at the wrap, or a heading that changed a
    // lot while the early returns kept previousRotation from being updated.
    if (std::fabs(previousRotation - yaw) < 10.0f) {
        const Quat turn = AngleAxis((yaw - previousRotation) * share, kWorldUp);
        rb->setVelocity(turn * rb->velocity());
    }
    previousRotation = yaw;
}

// Fades the spin about the world's vertical axis and leaves the other two axes as they are. At a
// step of 0.02 seconds a rate of 5 removes a tenth of it per step. Steering input of 0.9 or more
// switches it off, so a hard turn is not held back.
void RavoVehicleController::StabilizeAngularRotation() {
    Rigidbody* rb = body();
    const float rate = _vehiclePhysicStabilizers.stabilizeAngularVelocity;
    if (!rb || rate <= 0.1f || std::fabs(volantDir_horizontalInput) >= 0.9f) return;
    const Vec3 w = rb->angularVelocity();
    rb->setAngularVelocity(w + (Vec3(w.x, 0.0f, w.z) - w) * Clamp01(fixedDeltaTime * rate));
}

void RavoVehicleController::StabilizeAirRotation() {
    Rigidbody* rb = body();
    const float air = _vehiclePhysicStabilizers.airRotation;
    if (!rb || _vehicleState != ControlState::isPlayer || air <= 0.02f || colliding ||
        groundedWheels != 0)
        return;
    const float m = static_cast<float>(_vehicleSettings.vehicleMass);
    // The cross product gives the axis that turns the car's up towards the world's up. Its length
    // is the sine of the tilt, so an upright car gets no righting push.
    const Vec3 righting = glm::cross(transform().up(), kWorldUp);
    // Subtracting the present spin makes the impulse a damper too: it fades out as the spin nears
    // the wanted righting rate.
    rb->addTorque((righting * air * 5.0f - rb->angularVelocity()) * m * 0.02f, ForceMode::Impulse);
    // In the air the steering input rolls the car about its forward axis and the vertical input
    // pitches it about its right axis. Inputs up to 0.1 are ignored.
    if (std::fabs(volantDir_horizontalInput) > 0.1f)
        rb->addTorque(transform().forward() * -volantDir_horizontalInput * m * air * 1.5f);
    if (std::fabs(verticalInput) > 0.1f)
        rb->addTorque(transform().right() * verticalInput * m * air * 1.1f);
}

void RavoVehicleController::SpeedDrag() {
    Rigidbody* rb = body();
    const float maxDrag = _vehiclePhysicStabilizers.rigidbodyMaxDrag;
    if (!rb || maxDrag <= 0.01f) return;
    // The floor of 1 keeps the division below from being by zero. With a top speed of 200, driving
    // at 100 gives a drag of 0.1, unless rigidbodyMaxDrag is lower.
    const float top = static_cast<float>(std::max(_vehicleTorque.maxVelocityKMh, 1));
    rb->setDrag(Clamp(KMh / top * 0.2f, 0.001f, maxDrag));
}

void RavoVehicleController::ExtraGravityAndDownForce() {
    Rigidbody* rb = body();
    if (!rb) return;
    const VehiclePhysicsStabilizersClass& st = _vehiclePhysicStabilizers;
    const float m = static_cast<float>(_vehicleSettings.vehicleMass);
    if (st.extraGravity > 0.0f) rb->addForce(-kWorldUp * st.extraGravity * m);
    const float target =
        groundedWheels > 0 ? inclinationFactorForcesDown * st.vehicleDownForce * m : 0.0f;
    // The down force follows its target gradually, about 5 percent of the gap per step of 0.02
    // seconds, so it builds up on landing and fades after take-off without a jolt. It acts along
    // the car's own down, the extra gravity along the world's.
    downForceFixedUpdateRef = Lerp(downForceFixedUpdateRef, target, fixedDeltaTime * 2.5f);
    rb->addForce(-transform().up() * downForceFixedUpdateRef);
}

// Slows a car that rolls with no vertical input. The timer must pass 2 seconds first, and any
// input or a near standstill puts it back to zero.
void RavoVehicleController::CoastingDrag() {
    const float drag = _vehiclePhysicStabilizers.airDrag;
    if (drag <= 0.05f || KMh <= 0.1f) {
        reverseForceTimer = 0.0f;
        return;
    }
    // Counting stops soon after 3.1 seconds, well past the 2 seconds needed, so the timer does not
    // grow without end.
    if (verticalInput != 0.0f)
        reverseForceTimer = 0.0f;
    else if (reverseForceTimer < 3.1f)
        reverseForceTimer += fixedDeltaTime;
    Rigidbody* rb = body();
    if (rb && KMh > 2.0f && reverseForceTimer > 2.0f) {
        const float m = static_cast<float>(_vehicleSettings.vehicleMass);
        // The clamped mediumRPM also gives the direction: a negative value turns the force round,
        // and values between -1 and 1 weaken it.
        rb->addForce(-transform().forward() * m * drag * Clamp(mediumRPM, -1.0f, 1.0f));
    }
}

}  // namespace sky
