/*
 * Runs one car from the engine's callbacks. The frame update turns the inputs into engine state,
 * gears, sound and visuals, the physics step turns them into forces, and the late update handles
 * skid marks, cameras and the stuck report. _vehicleState, which tells whether nobody, the player
 * or the AI drives, gates much of this and changes through EnterInVehicle and ExitTheVehicle. The
 * physics step must open its shared readings before the rules that use them. Impact sums wait
 * there until DeferredDeformation turns their mean into one dent.
 */
#include "vehicle/RavoVehicleController.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "scene/RavoSceneController.h"

namespace sky {

RavoVehicleController::RavoVehicleController() {
    // The scene controller's keys start these by name.
    registerRoutine("StartEngineCoroutine",
                    [this](const Value& v) { return StartEngineCoroutine(v.asBool()); });
    // Whoever starts these routines by name passes a bool for the engine (true starts it, false
    // stops it) and an int for the gear change.
    registerRoutine("ChangeGears", [this](const Value& v) { return ChangeGears(v.asInt()); });
}

// Frame updates and physics steps do not alternate one to one, so both call this before reading an
// input. A pedal value of 3 becomes 1, and NaN becomes 0.
void RavoVehicleController::sanitizeInputs() {
    // The documented ranges of the driver's inputs are enforced here once, so that a broken
    // touch control or script can never feed a non-number or a huge value into the forces.
    auto pedal = [](float& v) { v = std::isfinite(v) ? Clamp(v, -1.0f, 1.0f) : 0.0f; };
    // The look inputs have no fixed range, so only NaN and infinities are replaced; a finite value
    // passes unchanged.
    auto look = [](float& v) {
        if (!std::isfinite(v)) v = 0.0f;
    };
    pedal(verticalInput);
    pedal(horizontalInput);
    look(mouseXInput);
    look(mouseYInput);
    look(mouseScrollWheelInput);
}

// ---- frame update -------------------------------------------------------------------------

void RavoVehicleController::onUpdate() {
    sanitizeInputs();
    if (_vehicleState == ControlState::isAI) automaticGears = true;
    // Converts m/s to km/h, so 10 m/s reads as 36. Without a body KMh keeps its last value. The
    // speed checks in the physics step and the late update read this field.
    if (Rigidbody* rb = body()) KMh = glm::length(rb->velocity()) * 3.6f;
    DiscoverAverageRpm();

    // ExitTheVehicle leaves the engine running; it is stopped from here. The request repeats each
    // frame until theEngineIsRunning clears.
    if (_vehicleState == ControlState::isNull && theEngineIsRunning)
        startRoutine(StartEngineCoroutine(false));

    // Start on throttle: the AI's light touch is enough, the player must mean it.
    const float startThreshold = _vehicleState == ControlState::isAI ? 0.05f : 0.5f;
    // The absolute value lets reverse throttle start the engine too: a player's -0.6 passes, 0.4
    // does not. An empty tank blocks the start.
    if (driven() && std::fabs(verticalInput) > startThreshold && !theEngineIsRunning &&
        _vehicleSettings.turnOnWhenAccelerating && youCanCall && currentFuelLiters > 0.0f) {
        enableEngineSound = true;
        // The engine sound's pitch drops to 0.5 for the start (with the sounds).
        startRoutine(StartEngineCoroutine(true));
    }

    // A car nobody can hear or see leaves out what only a listener or a picture would show.
    beginFrameViews();
    if (soundsInReach()) VehicleSoundsFunction();
    if (drawnInReach()) {
        if (enableLightsOnStart) LightsManager();
        UpdateWheelMeshes();
        ParticlesEmitter();
    }
    endFrameViews();
    if (driven() && automaticGears) AutomaticGears();
    VehicleRPMFunction();
    FuelManager();
    SpeedometerAndOthers();

    if (GameObject* mesh = _vehicleSettings.internalPlayerMesh.get()) {
        const bool want = driven();
        // Switches the figure only when the driver state has changed, not on every frame.
        if (mesh->activeSelf() != want) mesh->setActive(want);
    }
    // Runs last, so the AI's pedal and steering take effect from the next update on, not in this
    // one.
    if (AISettings._enableTheUseOfAI) VehicleAIUpdate();
}

// ---- physics step -------------------------------------------------------------------------

void RavoVehicleController::onFixedUpdate() {
    sanitizeInputs();
    // The rules below share one reading of each wheel's contact, mount and ground per step.
    beginStepViews();
    CheckGroundedWheelsOnFixedUpdate();

    const float step = engine().time().fixedDeltaTime;
    // A step that is not finite or lies outside 0.0001 to 1 s is replaced by 0.02 s.
    fixedDeltaTime = (std::isfinite(step) && step <= 1.0f && step >= 0.0001f) ? step : 0.02f;

    if (driven()) {
        VehicleSteeringWheel();
        if (!_suspension.vehicleCustomHeights.empty()) SetGeneralSuspensionHeight();
    }
    StabilizeMotorBrakeForce();

    if (Rigidbody* rb = body()) {
        const float up = std::fabs(glm::dot(kWorldUp, rb->transform().up()));
        // The dot product is 1 on level ground and 0 with the car on its side; the absolute value
        // makes a car on its roof count as level. With downForceAngleFactor at 0.2, a tilt of 60
        // degrees gives 0.5 and one of 90 degrees gives 0.2.
        inclinationFactorForcesDown =
            Clamp(up, _vehiclePhysicStabilizers.downForceAngleFactor, 1.0f);
    }

    // A car at rest skips friction updates, stabilisers and drag; torque, brakes and downforce
    // below still apply to it.
    if (KMh > 0.1f) {
        if (!_groundFriction.grounds.empty())
            for (auto& w : wheelColliderList)
                if (WheelCollider* p = w.get()) SetWheelCollidersFrictionFixedUpdate(*p);
        StabilizeVehicleRollForces();
        StabilizeVehicleRotation();
        StabilizeAngularRotation();
        StabilizeAirRotation();
        SpeedDrag();
    }
    ApplyTorque();
    Brakes();
    ExtraGravityAndDownForce();
    // A driven car gets the tyre forces even at standstill, an empty one only while it moves.
    if (_vehiclePhysicStabilizers.stabilizeTireSlips && (driven() || KMh > 0.1f)) {
        // The tyre forces only add to the body's force sums: its speed holds for all wheels.
        if (const Rigidbody* rb = body()) stepBodySpeed_ = glm::length(rb->velocity());
        for (auto& w : wheelColliderList)
            if (WheelCollider* p = w.get()) SetWheelForces(*p);
        // A length is never negative, so -1 marks the cached speed as unset once the wheel loop is
        // done.
        stepBodySpeed_ = -1.0f;
    }
    if (!_damage.deformMesh.meshes.empty() && enableDamageOnStart) DeferredDeformation();
    CoastingDrag();
    if (driven()) AntiLockBodyForce();
    // Ends the span opened by beginStepViews. A return added earlier in this method would leave
    // the flag set outside the step.
    inStep_ = false;
}

// Car pose and gravity are read at once, while the wheel views, the ground pair and the torque
// demand are only marked as unknown. Without this reset, a rule could use values from the previous
// step.
void RavoVehicleController::beginStepViews() {
    inStep_ = true;
    for (WheelStepView& v : stepViews_) v.gathered = false;
    const PhysicsWorld* world = engine().system<PhysicsWorld>();
    // Without a physics world the step falls back to normal earth gravity.
    stepGravityY_ = world ? world->gravity().y : -9.81f;
    const Transform& t = transform();
    stepCarPosition_ = t.position();
    stepCarInverseRotation_ = glm::inverse(t.rotation());
    stepCarUp_ = t.up();
    stepCarScale_ = t.lossyScale();
    stepGroundCollider_ = nullptr;
    stepGround_ = nullptr;
    stepTorqueDemandKnown_ = false;
}

// ---- after all frame updates --------------------------------------------------------------

void RavoVehicleController::onLateUpdate() {
    if (enableSkidMarksOnStart) {
        // Unseen, a car lays no marks; once seen it starts a new trail where it then is.
        if (KMh > 0.01f && !drawingSkipped_) {
            CheckGroundForSKidMarks();
        } else {
            // Clearing the flag on each wheel ends the current trail, so the next mark does not
            // join up with the old one.
            for (int i = 0; i < wheelCount(); ++i)
                if (WheelClass* w = wheelRecord(i)) w->generateSkidBool = false;
        }
    }
    // Cameras stand still while the game is paused or nearly so, and they follow only a car the
    // player drives.
    if (!_cameras.cameras.empty() && engine().time().timeScale > 0.02f &&
        _vehicleState == ControlState::isPlayer)
        CamerasManager();
    CheckStuckVehicle();
}

// Reports every frame, so the stuck state also clears itself. At 0.5 km/h with one main wheel off
// the ground the car is stuck; with all four down it is not. A missing wheel does not count as
// being in the air.
void RavoVehicleController::CheckStuckVehicle() {
    RavoSceneController* scene = _sceneController.get();
    if (!scene) return;
    bool wheelInAir = false;
    for (int i = 0; i < 4; ++i)
        if (WheelCollider* w = mainWheel(i); w && !w->isGrounded()) wheelInAir = true;
    scene->SetStuck(KMh < 1.0f && wheelInAir);
}

// ---- contacts -----------------------------------------------------------------------------

void RavoVehicleController::onCollisionStay(const Collision&) {
    colliding = true;
}
void RavoVehicleController::onCollisionExit(const Collision&) {
    // When one of several contacts ends, the flag drops until the next stay call sets it again.
    colliding = false;
}
void RavoVehicleController::onCollisionEnter(const Collision& collision) {
    GatherImpact(collision);
}

// ---- drivers ------------------------------------------------------------------------------

void RavoVehicleController::EnterInVehicle(bool _isPlayer) {
    // An empty car accepts anyone, a car under AI control gives way only to the player, and a
    // player is never displaced. A refused call changes nothing.
    const bool takes =
        _vehicleState == ControlState::isNull || (_vehicleState == ControlState::isAI && _isPlayer);
    if (!takes) return;
    if (_isPlayer) {
        _vehicleState = ControlState::isPlayer;
        EnableCameras(indexCamera);
    } else {
        _vehicleState = ControlState::isAI;
        automaticGears = true;
        EnableCameras(-1);
        // An automatic car was left with its handbrake on, so the AI must release it to drive off.
        // A player finds it as it was left.
        handBrakeTrue = false;
        handBrakeSoundWasPlayed = true;  // the release makes no sound
    }
}

// A call on an empty car does nothing, so a repeated exit cannot put on the handbrake.
void RavoVehicleController::ExitTheVehicle() {
    if (!driven()) return;
    _vehicleState = ControlState::isNull;
    EnableCameras(-1);
    // An automatic car is left with its handbrake on, silently; a manual one as it was.
    if (automaticGears) {
        handBrakeTrue = true;
        handBrakeSoundWasPlayed = true;
    }
}

// First settles who drives, then passes on the AI's inputs if it is in control. Without a scene
// controller the AI is switched off.
void RavoVehicleController::VehicleAIUpdate() {
    VehicleAISettings& ai = AISettings;
    // Enters only an empty car, so repeating the call each frame while the AI drives has no
    // further effect.
    auto aiTakesTheCar = [&] {
        ai.AIisInControl = true;
        if (_vehicleState == ControlState::isNull) EnterInVehicle(false);
    };
    RavoSceneController* scene = _sceneController.get();
    if (!scene) {
        ai.AIIsActive = false;
        ai.AIisInControl = false;
    } else if (scene->vehicleCode.get() == this) {
        // In the scene's current car a player at the wheel clears AIIsActive itself, so the AI
        // does not resume when the player leaves; the flag must be set again first.
        if (_vehicleState == ControlState::isPlayer) {
            ai.AIIsActive = false;
            ai.AIisInControl = false;
        } else if (ai.AIIsActive) {
            aiTakesTheCar();
        }
    } else if (ai.AIIsActive) {
        aiTakesTheCar();
    } else {
        ai.AIisInControl = false;
        if (_vehicleState == ControlState::isAI) ExitTheVehicle();
    }

    if (ai.AIisInControl) {
        ai.vehicleMaxSteerAngle = _steeringWheel.maxAngle;
        auto safe = [](float v) { return std::isfinite(v) ? Clamp(v, -1.0f, 1.0f) : 0.0f; };
        // The cleaned values are written back, so the AI settings show what the car really used.
        ai.AIVerticalInput = safe(ai.AIVerticalInput);
        ai.AIHorizontalInput = safe(ai.AIHorizontalInput);
        verticalInput = ai.AIVerticalInput;
        horizontalInput = ai.AIHorizontalInput;
    }
}

// ---- AI switches --------------------------------------------------------------------------

namespace {
// VehicleAIUpdate, which maintains AIisInControl, runs only while the AI option is on. Testing the
// option too rejects a control flag left over from before it was switched off.
bool aiMayUse(const VehicleAISettings& ai) {
    return ai.AIisInControl && ai._enableTheUseOfAI;
}
}  // namespace

void RavoVehicleController::AIHornInput() {
    if (aiMayUse(AISettings)) hornIsOn = true;
}

void RavoVehicleController::AISuspensionHeight() {
    if (!aiMayUse(AISettings)) return;
    const int n = static_cast<int>(_suspension.vehicleCustomHeights.size());
    if (n == 0) return;
    int& index = _suspension.indexCustomSuspensionHeight;
    // Three heights cycle 0, 1, 2, 0. An index already beyond the end also returns to 0.
    index = index + 1 < n ? index + 1 : 0;
}

// Each call moves one step through off, low beam, high beam and off again. brakeLightsIntensity
// goes along, at 0.5 with either beam and 0 with none.
void RavoVehicleController::AIMainLights() {
    if (!aiMayUse(AISettings)) return;
    if (!lowLightOn && !highLightOn) {
        lowLightOn = true;
        brakeLightsIntensity = 0.5f;
    } else if (lowLightOn && !highLightOn) {
        lowLightOn = false;
        highLightOn = true;
        brakeLightsIntensity = 0.5f;
    } else if (!lowLightOn && highLightOn) {
        highLightOn = false;
        brakeLightsIntensity = 0.0f;
    }
}

void RavoVehicleController::AIHeadLights() {
    if (aiMayUse(AISettings)) headlightsOn = !headlightsOn;
}

void RavoVehicleController::AIFlashesRightAlert() {
    // The warning light uses the same two blinker flags, so a turn signal is ignored while it is
    // on; otherwise it would put out one side.
    if (!aiMayUse(AISettings) || alertOn) return;
    if (rightBlinkersOn) {
        rightBlinkersOn = leftBlinkersOn = false;
        disableBlinkers1 = false;
    } else {
        rightBlinkersOn = true;
        leftBlinkersOn = false;
        disableBlinkers1 = true;
    }
}

// Mirrors the right-hand signal: a call while the right side blinks changes sides at once, and a
// second call switches the signal off.
void RavoVehicleController::AIFlashesLeftAlert() {
    if (!aiMayUse(AISettings) || alertOn) return;
    if (leftBlinkersOn) {
        rightBlinkersOn = leftBlinkersOn = false;
        disableBlinkers1 = false;
    } else {
        leftBlinkersOn = true;
        rightBlinkersOn = false;
        disableBlinkers1 = true;
    }
}

void RavoVehicleController::AIWarningLight() {
    if (!aiMayUse(AISettings)) return;
    alertOn = !alertOn;
    // Both sides follow alertOn, so the warning light overrides a running turn signal, and
    // switching it off leaves neither side blinking.
    rightBlinkersOn = leftBlinkersOn = alertOn;
}

void RavoVehicleController::AIExtraLights() {
    if (aiMayUse(AISettings)) extraLightsOn = !extraLightsOn;
}

// ---- deferred deformation -----------------------------------------------------------------

void RavoVehicleController::DeferredDeformation() {
    const float now = static_cast<float>(engine().time().time);
    // Waits until 0.2 s have passed since the stored time, so that hits close together share one
    // dent. The count test also keeps the divisions below from dividing by zero.
    if (now - ravo_lastImpactTime < 0.2f || ravo_sumImpactCount <= 0) return;
    const float count = static_cast<float>(ravo_sumImpactCount);
    const Vec3 meanPoint = ravo_sumImpactPosition / count;
    const Vec3 meanVelocity = ravo_sumImpactVelocity / count;

    Vec3 contactVelocity(0.0f);
    // The test is on the squared length, so a mean below about 1.22 leaves no dent. A mean of
    // length 2 is turned from car space to world space and scaled to 0.04.
    if (glm::dot(meanVelocity, meanVelocity) > 1.5f)
        contactVelocity = transform().transformDirection(meanVelocity) * 0.02f;
    if (glm::dot(contactVelocity, contactVelocity) > 0.0f) {
        const Vec3 contactPoint = transform().transformPoint(meanPoint);
        const auto& meshes = _damage.deformMesh.meshes;
        // Holders and original meshes are paired by index, so the loop stops at the end of the
        // shorter list.
        for (std::size_t i = 0; i < meshes.size() && i < ravo_originalMeshes.size(); ++i)
            if (GameObject* holder = meshes[i].get())
                DeformMesh(*holder, ravo_originalMeshes[i], holder->transform(), contactPoint,
                           contactVelocity);
    }
    // The sums are cleared even when the hit was too weak to dent, so that light knocks do not add
    // up to a later deformation.
    ravo_sumImpactCount = 0;
    ravo_sumImpactPosition = Vec3(0.0f);
    ravo_sumImpactVelocity = Vec3(0.0f);
    // The random part shifts the stored time by up to 0.08 s either way, so the next wait counted
    // from it lasts 0.12 to 0.28 s.
    ravo_lastImpactTime = now + engine().random().range(-0.4f, 0.4f) * 0.2f;
}

}  // namespace sky
