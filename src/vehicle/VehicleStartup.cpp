// The car's set-up moments: enable-time set-up (the scene controller, the four main wheels,
// sub-stepping, the terrain), start-up (run-time state, rigid body, physics wheels, engine
// speed curve, then the presentation set-up in its fixed order), tear-down, and the
// repairs the authoring tool makes whenever the settings are loaded or edited.
#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Prefab.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/Terrain.h"
#include "platform/physics/WheelCollider.h"
#include "scene/RavoSceneController.h"
#include "vehicle/RavoVehicleController.h"

namespace sky {

// Called on enable and again from SetValues. A car with no wheel collider below it is passed over.
void RavoVehicleController::handSubstepsToWheels() {
    // The setting belongs to the body; any one of its wheels passes it on.
    if (WheelCollider* w = gameObject().getComponentInChildren<WheelCollider>(true))
        w->ConfigureVehicleSubsteps(static_cast<float>(substeps.speedThreshold),
                                    substeps.stepsBelowThreshold, substeps.stepsAboveThreshold);
}

// Makes a controller only when the scene has none. The result is null when no prefab is named,
// when it cannot be instantiated, or when the copy holds no controller, so callers check before
// using it.
RavoSceneController* RavoVehicleController::findOrCreateSceneController() {
    if (RavoSceneController* c = RavoSceneController::findInScene(engine())) return c;
    if (_mainSceneControl.empty()) return nullptr;
    GameObject* copy = Prefab::instantiate(engine(), _mainSceneControl);
    if (!copy) return nullptr;
    copy->setName("MainControl");
    return copy->getComponentInChildren<RavoSceneController>(true);
}

void RavoVehicleController::onEnable() {
    // Settings read from a file are checked against the car they landed on before it
    // starts, as the authoring tool checks them when it loads them.
    if (checkWiringOnEnable_) {
        checkWiringOnEnable_ = false;
        CheckWiring();
    }
    _error = false;
    _sceneController.reset(findOrCreateSceneController());
    // Reset on each enable, so a car that was switched off and on again comes back with no driver.
    _vehicleState = ControlState::isNull;
    if (RavoSceneController* scene = _sceneController.get()) {
        auto& list = scene->vehicles;
        // Enabling can happen more than once, and the check keeps the car from being listed a
        // second time.
        const bool listed = std::any_of(list.begin(), list.end(), [&](const Ref<GameObject>& o) {
            return o.get() == &gameObject();
        });
        if (!listed) list.emplace_back(&gameObject());
    }
    if (!_wheels.rightFrontWheel.wheelCollider || !_wheels.leftFrontWheel.wheelCollider ||
        !_wheels.rightRearWheel.wheelCollider || !_wheels.leftRearWheel.wheelCollider) {
        Log::error(
            "The vehicle must have at least the four main wheels associated with its "
            "variables, within class '_wheels'.");
        // Set before the object is switched off, because onDisable reads it to skip restoring
        // meshes whose originals have not been kept yet. onStart reads it as well and leaves the
        // car without any set-up.
        _error = true;
        gameObject().setActive(false);
        return;
    }
    hornIsOn = false;
    youCanCall = true;
    handSubstepsToWheels();
    // A terrain assigned in the settings is kept; the scene is searched only when there is none.
    if (!activeTerrain_optional) activeTerrain_optional.reset(engine().findObjectOfType<Terrain>());
    // Has to be done before the car can be damaged, since onDisable later restores the meshes from
    // what is kept here.
    KeepOriginalDamageMeshes();
    AISettings.AIisInControl = false;
}

// The order of these calls matters. SetValues copies the starting suspension height that
// SetWheelCollidersOnStart then hands to the wheels, and the lights are all put out before their
// starting values are set.
void RavoVehicleController::onStart() {
    if (_error) return;
    _brakes.ABSForce = 0.15f;
    // Run-time copies of the designer's switches. One of them can be turned off for this run, as
    // the skid marks are below, without changing the setting itself.
    enableLightsOnStart = _lights.enableLights;
    enableDamageOnStart = _damage.enableDamage;
    enableSkidMarksOnStart = _skidMarks.enableSkidMarks;
    enableParticlesOnStart = _particles.enableParticles;
    SetCameras();
    SetValues();
    SetWheelCollidersOnStart();
    DisableParticles();
    kelt_useMainLights = kelt_useHeadLights = kelt_useExtraLights = false;
    kelt_useWarningOrFlashingLights = false;
    DisableAllLightsOnStart();
    if (enableLightsOnStart) SetLightValuesStart();
    // With no shader named, marks cannot be drawn, so they are turned off for this run whatever
    // the setting says.
    if (skidMarksShader.empty())
        enableSkidMarksOnStart = false;
    else if (enableSkidMarksOnStart)
        SetSkidMarksValues();
    EnableDisableSfx();
}

// Puts the car into its starting state: heights, gauges, door points, cameras, wheel list, fuel,
// rigid body, centre of mass and engine speed curve. Some steps read what earlier ones stored, so
// keep them in order.
void RavoVehicleController::SetValues() {
    vehicleScale = transform().lossyScale().y;
    // The height is copied here because the wheels take their suspension distance from the copy,
    // not from vehicleStartHeight.
    _suspension.constVehicleHeightStart = _suspension.vehicleStartHeight;
    _suspension.indexCustomSuspensionHeight = 0;
    reverseForceTimer = 0.0f;
    SetGaugesOnStart();
    SetSkidMarkBuffersOnStart();

    // Door points: at least one, each a child of the car turned with it.
    if (doorPosition.empty()) doorPosition.resize(1);
    for (auto& door : doorPosition) {
        // An empty entry, such as the one just added to an empty list, gets a new object placed at
        // the car's own position.
        if (!door) {
            GameObject& made = engine().createObject("doorPos");
            made.transform().setPosition(transform().position());
            door.reset(&made);
        }
        door->transform().setRotation(transform().rotation());
        door->transform().setParent(&transform());
    }

    indexCamera = 0;
    // The index stays 0 either way, but a car the player does not drive passes -1, which matches
    // no entry in the camera list.
    EnableCameras(_vehicleState == ControlState::isPlayer ? 0 : -1);

    // The list follows the order of wheelRecord. The collider in a record is not checked here, so
    // an extra wheel without one leaves an empty entry that readers must expect.
    wheelColliderList.clear();
    for (int i = 0; i < wheelCount(); ++i)
        if (WheelClass* rec = wheelRecord(i)) wheelColliderList.push_back(rec->wheelCollider);

    // The setting itself is brought into range as well: 80 litres in a tank of 50 starts as 50,
    // and a negative amount as 0.
    _fuel.startingFuel = Clamp(_fuel.startingFuel, 0, _fuel.capacityInLiters);
    currentFuelLiters = static_cast<float>(_fuel.startingFuel);

    // A damaged car pulls to one side by at least a noticeable amount.
    do {
        // Drawn again until the value lies outside -0.025 to 0.025. That band is a quarter of the
        // range, so about one draw in four is repeated, and the number of draws taken from the
        // engine's random source varies.
        volantDistortion = engine().random().range(-0.1f, 0.1f);
    } while (volantDistortion >= -0.025f && volantDistortion <= 0.025f);

    hornIsOn = loopBlinkersOn = windLoop = boolTimeAirBrake = false;
    vehicleLife = _damage.damageSupported;
    handBrakeTrue = _vehicleSettings.startBraking;
    enableEngineSound = false;
    changinGears = false;
    youCanCall = true;

    ravo_Rigidbody.reset(getComponent<Rigidbody>());
    // These values replace whatever the rigid body was set up with. The drag starts at zero, and
    // SpeedDrag changes it while driving if it is enabled.
    if (Rigidbody* rb = body()) {
        rb->setUseGravity(true);
        rb->setMass(static_cast<float>(_vehicleSettings.vehicleMass));
        rb->setDrag(0.0f);
        rb->setAngularDrag(0.05f);
        rb->setMaxAngularVelocity(14.0f);
        rb->setMaxDepenetrationVelocity(8.0f);
        rb->setInterpolation(true);
        rb->setContinuousCollisionDetection(true);
    }
    handSubstepsToWheels();

    // Given in the car's own frame, as the rigid body takes it. With no centreOfMass object
    // assigned it stays at the car's origin.
    Vec3 com(0.0f);
    if (Transform* c = _vehiclePhysicStabilizers.centerOfMass.get())
        com = transform().inverseTransformPoint(c->position());
    if (Rigidbody* rb = body()) rb->setCenterOfMass(com);

    // Wheels out of line with the centre of mass make the steering assist fight the car.
    bool allWheels = true;
    // Distances in the order of mainWheel: front right, front left, rear right, rear left. Entries
    // 0 and 2 are therefore the right side, 1 and 3 the left.
    float d[4] = {0, 0, 0, 0};
    const Vec3 comWorld = transform().transformPoint(com);
    for (int i = 0; i < 4; ++i) {
        if (WheelCollider* w = mainWheel(i))
            d[i] = glm::distance(comWorld, w->transform().position());
        else
            allWheels = false;
    }
    // Compares the sums of the two sides. Right distances of 1.62 and 1.60 against 1.60 and 1.60
    // differ by 0.02, which is over the limit. The test is skipped when a main wheel is missing,
    // as its zero would look like a large error.
    if (allWheels && std::fabs((d[0] + d[2]) - (d[1] + d[3])) > 0.015f) {
        Log::warning("The vehicle '" + gameObject().name() +
                     "' has its wheels misaligned relative to the center of mass of the vehicle. "
                     "This can cause problems in the stability of the vehicle. It is recommended "
                     "to align the wheels of the vehicle to its center of mass, or, leave the "
                     "variable 'SteeringWheel> SteeringAssist' to 0. Leaving the center of mass "
                     "perfectly aligned to the vehicle is also important for a realistic "
                     "simulation.");
        // Halves the setting in place, so an assist of 0.8 becomes 0.4, and it would be halved
        // again if SetValues ran a second time.
        _steeringWheel.steeringAssist *= 0.5f;
    }

    if (GameObject* volant = _steeringWheel.steeringWheelObject.get()) {
        const Vec3 e = volant->transform().localEulerAngles();
        // The angle of the steering wheel at rest, read about the axis it is set to turn on. It
        // must be read before anything turns the wheel, or the rest position would be wrong.
        volantStartRotation =
            _steeringWheel.rotationType == VolantSettingsClass::SelectRotation::RotationInZ ? e.z
                                                                                            : e.y;
    }

    // Built from the RPM limits at each start, so a curve already held in the settings is
    // replaced. It rises from the lowest RPM at 0.85 to the highest at speedOfEngineSound + 0.15;
    // a value of 1.5 there puts the last key at 1.65.
    _vehicleSettings.rpmCurve = AnimationCurve(std::vector<Keyframe>{
        {0.85f, static_cast<float>(_vehicleSettings.minVehicleRPM), 0.0f, 0.0f},
        {_sounds.speedOfEngineSound + 0.15f, static_cast<float>(_vehicleSettings.maxVehicleRPM),
         0.0f, 0.0f}});
    SetSoundValuesOnStart();
}

// Gives the main and the extra wheels the same spring, damping, mass and suspension distance.
// SetValues must have run, as it fills constVehicleHeightStart. Wheels without a collider are
// passed over.
void RavoVehicleController::SetWheelCollidersOnStart() {
    const SuspensionAdjustmentClass& s = _suspension;
    JointSpring spring;
    spring.spring = static_cast<float>(s.suspensionHardness);
    spring.damper = static_cast<float>(s.suspensionSwing);
    spring.targetPosition = 0.5f;
    for (int i = 0; i < 4; ++i)
        if (WheelCollider* w = mainWheel(i)) {
            w->setWheelDampingRate(0.75f);
            w->setForceAppPointDistance(s.forceAppPointDistance);
            w->setSuspensionSpring(spring);
        }
    for (WheelClass& extra : _wheels.extraWheels)
        if (WheelCollider* w = extra.wheelCollider.get()) {
            w->setWheelDampingRate(0.75f);
            w->setForceAppPointDistance(s.forceAppPointDistance);
            w->setSuspensionSpring(spring);
            w->setMass(static_cast<float>(_wheels.wheelMass));
            w->setSuspensionDistance(s.constVehicleHeightStart);
        }
    for (int i = 0; i < 4; ++i)
        if (WheelCollider* w = mainWheel(i)) {
            w->setMass(static_cast<float>(_wheels.wheelMass));
            w->setSuspensionDistance(s.constVehicleHeightStart);
        }
    // When this is off, the friction curves already on the colliders stay as they are.
    if (!_wheels.setFrictionByCode) return;
    // Hands over the wheel's own numbers whether or not they are in use; the called method chooses
    // between them and the defaults.
    auto frictionFor = [&](WheelClass& rec) {
        WheelCollider* w = rec.wheelCollider.get();
        if (!w) return;
        const FrictionFWClass& f = rec.adjustCustomFriction.ForwardFriction;
        const FrictionSWClass& sw = rec.adjustCustomFriction.SidewaysFriction;
        SetWheelColliderFrictionOnStart(*w, rec.useCustomFriction, f.ExtremumSlip, f.ExtremumValue,
                                        f.AsymptoteSlip, f.AsymptoteValue, sw.ExtremumSlip,
                                        sw.ExtremumValue, sw.AsymptoteSlip, sw.AsymptoteValue);
    };
    // Front right, rear right, front left, rear left: the order the curves were always set in.
    frictionFor(_wheels.rightFrontWheel);
    frictionFor(_wheels.rightRearWheel);
    frictionFor(_wheels.leftFrontWheel);
    frictionFor(_wheels.leftRearWheel);
    for (WheelClass& extra : _wheels.extraWheels) frictionFor(extra);
}

// Builds both friction curves for one wheel. The switch works on the whole set: with it on, all
// eight numbers come from the wheel's record, and with it off, all eight come from the defaults.
// They are not mixed, so a custom record must be complete.
void RavoVehicleController::SetWheelColliderFrictionOnStart(WheelCollider& collider,
                                                            bool useCustomFriction, float extSlipFW,
                                                            float extValFW, float asySlipFW,
                                                            float asyValueFW, float extSlipSL,
                                                            float extValSL, float asySlipSL,
                                                            float asyValueSL) {
    const FrictionFWClass& dfw = _wheels.defaultFriction.ForwardFriction;
    const FrictionSWClass& dsw = _wheels.defaultFriction.SidewaysFriction;
    WheelFrictionCurve fw;
    fw.extremumSlip = useCustomFriction ? extSlipFW : dfw.ExtremumSlip;
    fw.extremumValue = useCustomFriction ? extValFW : dfw.ExtremumValue;
    fw.asymptoteSlip = useCustomFriction ? asySlipFW : dfw.AsymptoteSlip;
    fw.asymptoteValue = useCustomFriction ? asyValueFW : dfw.AsymptoteValue;
    // The stiffness comes from the standard ground values in both cases, so a wheel's custom
    // friction does not change it.
    fw.stiffness = _groundFriction.standardForwardFriction;
    WheelFrictionCurve sw;
    sw.extremumSlip = useCustomFriction ? extSlipSL : dsw.ExtremumSlip;
    sw.extremumValue = useCustomFriction ? extValSL : dsw.ExtremumValue;
    sw.asymptoteSlip = useCustomFriction ? asySlipSL : dsw.AsymptoteSlip;
    sw.asymptoteValue = useCustomFriction ? asyValueSL : dsw.AsymptoteValue;
    sw.stiffness = _groundFriction.standardSideFriction;
    collider.setForwardFriction(fw);
    collider.setSidewaysFriction(sw);
}

// Undoes what must not outlast the enabled state. The meshes are restored unless the wheel check
// failed, and a car under AI control is left through ExitTheVehicle, with the control flag cleared
// first.
void RavoVehicleController::onDisable() {
    if (!_error) RestoreDamageMeshes();
    if (AISettings._enableTheUseOfAI && _vehicleState == ControlState::isAI) {
        AISettings.AIisInControl = false;
        ExitTheVehicle();
    }
}

// Takes the car out of the scene's list and moves the current index along. The position has to be
// found before the entries are erased, or it could no longer be compared with the index.
void RavoVehicleController::onDestroy() {
    RavoSceneController* scene = _sceneController.get();
    if (!scene) return;
    auto& list = scene->vehicles;
    int index = -1;
    for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i) {
        GameObject* o = list[static_cast<std::size_t>(i)].get();
        if (o && o->getComponent<RavoVehicleController>() == this) {
            index = i;
            break;
        }
    }
    // Keeps the index on the same car when one before it goes: with the current index at 2 and
    // entry 1 removed, it becomes 1. If the current car itself goes, the one before it takes over,
    // and 0 stays 0.
    if (scene->currentVehicle >= index)
        scene->currentVehicle = Clamp(scene->currentVehicle - 1, 0, 9999);
    // Removes every entry that refers to this object, while empty entries left by others stay.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const Ref<GameObject>& o) { return o.get() == &gameObject(); }),
               list.end());
}

// ---- repairs made while editing -----------------------------------------------------------

void RavoVehicleController::OnValidate() {
    _sceneController.reset(RavoSceneController::findInScene(engine()));
    // A controller is created during editing only when the scene has none and a prefab is named
    // for it.
    if (!_sceneController && !_mainSceneControl.empty())
        _sceneController.reset(findOrCreateSceneController());
    RepairSettings();
    CheckWiring();
}

// Replaces settings that cannot work with usable defaults. Each default passes its own test, so a
// second run changes nothing; keep this true for new repairs, because the method runs both on
// editing and after reading a file.
void RavoVehicleController::RepairSettings() {
    // A volume of exactly 0 is taken as not filled in and becomes 1. A camera meant to be almost
    // silent needs a small value such as 0.01.
    for (CameraTypeClass& c : _cameras.cameras)
        if (c.volume == 0.0f) c.volume = 1.0f;
    for (float& h : _suspension.vehicleCustomHeights)
        if (h < 0.1f) h = 0.25f;
    for (WheelClass& w : _wheels.extraWheels) {
        // Negative factors fall under the threshold too, so -1 becomes 1 and not a reversed wheel.
        if (w.angleFactor < 0.01f) w.angleFactor = 1.0f;
        if (w.customBrandWidth < 0.1f) w.customBrandWidth = 0.3f;
        if (w.torqueFactor < 0.1f) w.torqueFactor = 1.0f;
        FrictionFWClass& f = w.adjustCustomFriction.ForwardFriction;
        // Slips and values at or below zero give no usable curve, so each of the eight numbers is
        // replaced on its own and the good ones are kept.
        if (f.ExtremumSlip <= 0.0f) f.ExtremumSlip = 1.0f;
        if (f.ExtremumValue <= 0.0f) f.ExtremumValue = 1.5f;
        if (f.AsymptoteSlip <= 0.0f) f.AsymptoteSlip = 1.5f;
        if (f.AsymptoteValue <= 0.0f) f.AsymptoteValue = 1.0f;
        FrictionSWClass& s = w.adjustCustomFriction.SidewaysFriction;
        if (s.ExtremumSlip <= 0.0f) s.ExtremumSlip = 0.2f;
        if (s.ExtremumValue <= 0.0f) s.ExtremumValue = 1.0f;
        if (s.AsymptoteSlip <= 0.0f) s.AsymptoteSlip = 0.5f;
        if (s.AsymptoteValue <= 0.0f) s.AsymptoteValue = 0.75f;
    }
    ValidatePresentationRecords();
    for (GroundFrictionSubClass& g : _groundFriction.grounds) {
        if (g.forwardFriction < 0.1f) g.forwardFriction = 1.5f;
        if (g.sidewaysFriction < 0.1f) g.sidewaysFriction = 0.8f;
        if (g.torqueInThisGround < 0.05f) g.torqueInThisGround = 1.0f;
    }
    _fuel.startingFuel = Clamp(_fuel.startingFuel, 0, _fuel.capacityInLiters);
    // Unlike the thresholds above, this moves the value to the nearest limit: 0.02 becomes 0.1 and
    // 25 becomes 10.
    _vehicleTorque.engineTorque = Clamp(_vehicleTorque.engineTorque, 0.1f, 10.0f);
}

// Checks how the car's parts are connected, which the numbers alone cannot show. Unequal wheel
// sizes switch off the steering assist; wrongly assigned meshes are only reported and stay
// assigned.
void RavoVehicleController::CheckWiring() {
    WheelCollider* main[4] = {mainWheel(0), mainWheel(1), mainWheel(2), mainWheel(3)};
    // The radii are compared as sums of two wheels. Front wheels of 0.30 and rear wheels of 0.40
    // give 0.60 against 0.80, and the gap of 0.20 is over the limit. All four colliders are needed
    // for the comparison.
    if (main[0] && main[1] && main[2] && main[3] &&
        std::fabs((main[0]->radius() + main[1]->radius()) -
                  (main[2]->radius() + main[3]->radius())) > 0.18f) {
        _steeringWheel.steeringAssist = 0.0f;
        Log::warning(
            "The radius of the front wheels of the vehicle is very different from the radius of "
            "the rear wheels of the vehicle, and this can cause problems in the steering "
            "assist.In these cases, the vehicle steering assist will be disabled automatically "
            "(SteeringWheel > Steering Assist = 0).");
    }

    const std::string first =
        "You have associated an object that contains the 'wheelCollider' "
        "component in the '";
    const std::string tail =
        "' variable, and this can cause problems. Associate only objects that have meshes in "
        "this variable.";
    // The search covers the mesh object's children as well, so a collider deeper in the hierarchy
    // is also found. A wheel without a mesh passes.
    auto holdsWheel = [](const WheelClass& w) {
        Transform* mesh = w.wheelMesh.get();
        return mesh && mesh->gameObject().getComponentInChildren<WheelCollider>(true) != nullptr;
    };
    // Must stay in the same order as the names below, or a message would point to the wrong wheel.
    const WheelClass* mains[4] = {&_wheels.rightFrontWheel, &_wheels.leftFrontWheel,
                                  &_wheels.rightRearWheel, &_wheels.leftRearWheel};
    const char* names[4] = {"RightFrontWheel", "LeftFrontWheel", "RightRearWheel", "LeftRearWheel"};
    for (int i = 0; i < 4; ++i)
        if (holdsWheel(*mains[i]))
            Log::error(first + gameObject().name() + " > Wheels> " + names[i] + "> WheelMesh" +
                       tail);
    for (std::size_t i = 0; i < _wheels.extraWheels.size(); ++i)
        if (holdsWheel(_wheels.extraWheels[i]))
            Log::error(first + gameObject().name() + " > Wheels> ExtraWheels[" + std::to_string(i) +
                       "] > WheelMesh" + tail);
}

namespace {

// A stored value as the designer wrote it (the records hold floats, so print a float's
// digits, not those of the double it was widened to).
std::string storedText(const Json& v) {
    // A float of 0.1 widened to double would print as 0.10000000149; narrowing it first gives back
    // the short form.
    if (v.is_number_float()) return numberText(static_cast<float>(v.get<double>()));
    return printableText(v.dump(), 64);
}

}  // namespace

// Runs the repairs after a file has been read and gives one warning for each value they replaced,
// with the old and the new one. The first snapshot must be taken before RepairSettings, or there
// would be nothing to compare.
void RavoVehicleController::onFieldsRead(ReadContext& ctx) {
    // Each repair is found by comparing the stored form before and after the repairs, so it
    // is reported at its own place in the file whichever record it lives in.
    WriteContext plain;
    const Json before = writeFields(*this, plain);
    RepairSettings();
    const Json after = writeFields(*this, plain);
    // Paths in the difference begin with a slash, so the root path is made empty; otherwise a
    // field at the top would be reported with two slashes in front.
    const std::string base = ctx.path() == "/" ? std::string() : ctx.path();
    for (const Json& change : Json::diff(before, after)) {
        // The repairs overwrite values in place. A replaced path exists in the first snapshot as
        // well, so the old value can be looked up there for the message.
        if (change.value("op", "") != "replace") continue;
        const std::string where = change.value("path", "");
        ctx.warningAt(base + where, storedText(before.at(Json::json_pointer(where))) +
                                        " cannot be used; repaired to " +
                                        storedText(change["value"]));
    }
    // The connections are not checked here but at the next onEnable, which clears this flag again,
    // so one read leads to one check.
    checkWiringOnEnable_ = true;
}

}  // namespace sky
