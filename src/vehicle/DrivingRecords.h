#pragma once
// The car's driving settings: plain records stored with the scene and edited by the level
// designer. Defaults live in the member initialisers and nowhere else; each record lists
// its stored fields once, with the exact names the scene files use.
#include <array>
#include <string_view>
#include <vector>

#include "platform/core/Curve.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

namespace sky {

/// How a wheel recognises the ground kind it stands on.
enum class GroundDetectionMode : int {
    Tag = 0,                    ///< by the tag of the touched object
    PhysicMaterial = 1,         ///< by the touched collider's physics material
    TerrainTextureIndices = 2,  ///< by the dominant terrain texture under the wheel
    All = 3,                    ///< any of the three, tried in that order (the dearest)
};
constexpr std::array<std::string_view, 4> enumNames(GroundDetectionMode) {
    return {"Tag", "PhysicMaterial", "TerrainTextureIndices", "All"};
}

/// Sub-stepping of the physics wheels, handed to the wheel simulation at enable and start.
struct VehicleSubstepsClass {
    int speedThreshold = 1000;     ///< m/s
    int stepsBelowThreshold = 30;  ///< wheel sub-steps per physics step
    int stepsAboveThreshold = 30;  ///< wheel sub-steps per physics step

    template <class V>
    void fields(V& v) {
        v("speedThreshold", speedThreshold, Range{0, 1000});
        v("stepsBelowThreshold", stepsBelowThreshold, Range{1, 40});
        v("stepsAboveThreshold", stepsAboveThreshold, Range{1, 40});
    }
};

/// Engine torque and gears. Curve i serves gear i + 1 (curve 0 also serves reverse); the
/// speed tables are indexed by gear - 1 and are in km/h before `speedOfGear`.
struct TorqueAdjustmentClass {
    static constexpr int kGearTables = 12;

    TorqueAdjustmentClass();

    int maxVelocityKMh = 200;                ///< km/h, top speed
    int numberOfGears = 7;                   ///< forward gears
    float gearShiftTime = 0.4f;              ///< s, one shift
    float speedOfGear = 1.3f;                ///< stretch of every gear's speed band
    float decreaseTorqueByGear = 0.05f;      ///< torque share lost per gear step
    float rpmAffectsTheTorque = 4.0f;        ///< launch bonus from revving in neutral
    std::vector<AnimationCurve> gearsArray;  ///< torque factor over km/h / speedOfGear
    std::vector<int> minVelocityGears;       ///< km/h, lowest speed of each band
    std::vector<int> idealVelocityGears;     ///< km/h, shift reference of each gear
    std::vector<int> maxVelocityGears;       ///< km/h, highest speed of each band
    float engineTorque = 1.0f;               ///< N·m per kg of car
    float speedEngineTorque = 0.75f;         ///< 1/s, how fast delivered torque follows demand

    template <class V>
    void fields(V& v) {
        v("maxVelocityKMh", maxVelocityKMh, Range{20, 420});
        v("numberOfGears", numberOfGears, Range{2, 12});
        v("gearShiftTime", gearShiftTime, Range{0.1, 0.8});
        v("speedOfGear", speedOfGear, Range{0.5, 2.1});
        v("decreaseTorqueByGear", decreaseTorqueByGear, Range{0, 0.2});
        v("rpmAffectsTheTorque", rpmAffectsTheTorque, Range{0.2, 15});
        // Twelve of each whatever a file gives: a gear the file leaves out keeps its band.
        v("gearsArray", gearsArray, FixedLength{});
        v("minVelocityGears", minVelocityGears, FixedLength{});
        v("idealVelocityGears", idealVelocityGears, FixedLength{});
        v("maxVelocityGears", maxVelocityGears, FixedLength{});
        v("engineTorque", engineTorque, Range{0.05, 10});
        v("speedEngineTorque", speedEngineTorque, Range{0.01, 5});
    }
};

/// Mass, engine switching and engine speed.
struct VehicleAdjustmentClass {
    int vehicleMass = 2000;              ///< kg
    bool startOn = true;                 ///< engine already running at level start
    bool startBraking = false;           ///< handbrake on at start
    bool turnOnWhenAccelerating = true;  ///< the engine starts itself on throttle
    float delayToStartTheEngine = 1.5f;  ///< s; a stop takes 0.8 of it
    int minVehicleRPM = 850;             ///< rpm, idle
    int maxVehicleRPM = 7000;            ///< rpm, top
    float vehicleRPMValue = 0.0f;        ///< rpm, current engine speed
    AnimationCurve rpmCurve;             ///< normalised engine speed -> rpm, built at start
    Ref<GameObject> internalPlayerMesh;  ///< driver figure shown while someone drives

    template <class V>
    void fields(V& v) {
        v("vehicleMass", vehicleMass, Range{500, 2000000});
        v("startOn", startOn);
        v("startBraking", startBraking);
        v("turnOnWhenAccelerating", turnOnWhenAccelerating);
        v("delayToStartTheEngine", delayToStartTheEngine, Range{0.1, 2});
        v("minVehicleRPM", minVehicleRPM, Range{400, 2000});
        v("maxVehicleRPM", maxVehicleRPM, Range{2500, 9000});
        v("vehicleRPMValue", vehicleRPMValue);
        v("rpmCurve", rpmCurve);
        v("internalPlayerMesh", internalPlayerMesh);
    }
};

/// Steering.
struct VolantSettingsClass {
    /// Local axis about which the steering-wheel object turns.
    enum class SelectRotation : int { RotationInY = 0, RotationInZ = 1 };

    float steeringWheelSpeed = 3.0f;  ///< full locks per second
    float maxAngle = 25.0f;           ///< degrees, largest steer angle
    bool keepRotated = false;         ///< steering stays where the input leaves it
    SelectRotation rotationType = SelectRotation::RotationInZ;
    Ref<GameObject> steeringWheelObject;  ///< the visible steering wheel (pivot oriented)
    float numberOfTurns = 0.75f;          ///< turns of the steering-wheel object to full lock
    bool invertRotation = false;          ///< turns the steering-wheel object the other way
    float steeringAssist = 0.7f;          ///< strength of the counter-steer assist
    float steeringLimit = 0.5f;           ///< how strongly speed limits the steer angle
    bool useLerp = false;                 ///< ease the assisted angle in

    template <class V>
    void fields(V& v) {
        v("steeringWheelSpeed", steeringWheelSpeed, Range{0.2, 5});
        v("maxAngle", maxAngle, Range{5, 70});
        v("keepRotated", keepRotated);
        v("rotationType", rotationType);
        v("steeringWheelObject", steeringWheelObject);
        v("numberOfTurns", numberOfTurns, Range{0.5, 2.5});
        v("invertRotation", invertRotation);
        v("steeringAssist", steeringAssist, Range{0, 2});
        v("steeringLimit", steeringLimit, Range{0, 1});
        v("useLerp", useLerp);
    }
};
constexpr std::array<std::string_view, 2> enumNames(VolantSettingsClass::SelectRotation) {
    return {"RotationInY", "RotationInZ"};
}

/// Brakes.
struct VehicleBrakesClass {
    bool ABS = true;                       ///< anti-lock braking
    float ABSForce = 0.125f;               ///< anti-lock body force factor (0.15 after start)
    bool handBrakeLock = true;             ///< the handbrake locks its wheels (x1000)
    bool brakingWithLowRpm = true;         ///< hold the wheels when they barely turn
    bool brakeOnExitingTheVehicle = true;  ///< parked cars get a holding brake
    float speedFactorEngineBrake = 1.0f;   ///< engine brake starts this far above gear top
    float forceEngineBrake = 1.5f;         ///< engine brake force factor
    float vehicleBrakingForce = 0.6f;      ///< brake torque per kg of car, N·m/kg
    bool brakeSlowly = false;              ///< brake torque builds up smoothly
    float speedBrakeSlowly = 1.0f;         ///< 1/s, rate of that build-up

    template <class V>
    void fields(V& v) {
        v("ABS", ABS);
        v("ABSForce", ABSForce, Range{0.01, 1});
        v("handBrakeLock", handBrakeLock);
        v("brakingWithLowRpm", brakingWithLowRpm);
        v("brakeOnExitingTheVehicle", brakeOnExitingTheVehicle);
        v("speedFactorEngineBrake", speedFactorEngineBrake, Range{1, 2});
        v("forceEngineBrake", forceEngineBrake, Range{0, 3});
        v("vehicleBrakingForce", vehicleBrakingForce, Range{0.05, 10});
        v("brakeSlowly", brakeSlowly);
        v("speedBrakeSlowly", speedBrakeSlowly, Range{0.2, 5});
    }
};

/// Fuel.
struct FuelAdjustmentClass {
    bool infinityFuel = true;   ///< the tank is always full
    int capacityInLiters = 50;  ///< l
    int startingFuel = 50;      ///< l, clamped to the capacity at start
    float consumption = 0.2f;   ///< consumption rate

    template <class V>
    void fields(V& v) {
        v("infinityFuel", infinityFuel);
        v("capacityInLiters", capacityInLiters, Range{10, 500});
        v("startingFuel", startingFuel, Range{0, 500});
        v("consumption", consumption, Range{0.01, 5});
    }
};

/// Suspension.
struct SuspensionAdjustmentClass {
    float forceAppPointDistance = 0.0f;       ///< m from the wheel's base along the suspension
    int suspensionHardness = 45000;           ///< N/m, spring of every physics wheel
    int suspensionSwing = 2500;               ///< N·s/m, damper of every physics wheel
    float vehicleStartHeight = 0.25f;         ///< m, suspension travel at start
    std::vector<float> vehicleCustomHeights;  ///< m, other travels the driver cycles through
    float constVehicleHeightStart = 0.0f;     ///< m, vehicleStartHeight as taken at start
    int indexCustomSuspensionHeight = 0;      ///< chosen entry of vehicleCustomHeights

    template <class V>
    void fields(V& v) {
        v("forceAppPointDistance", forceAppPointDistance, Range{-1.5, 1.5});
        v("suspensionHardness", suspensionHardness, Range{7500, 15000000});
        v("suspensionSwing", suspensionSwing, Range{200, 7500000});
        v("vehicleStartHeight", vehicleStartHeight, Range{0.1, 5});
        v("vehicleCustomHeights", vehicleCustomHeights, Range{0.1, 5});
        v("constVehicleHeightStart", constVehicleHeightStart);
        v("indexCustomSuspensionHeight", indexCustomSuspensionHeight);
    }
};

/// Stability aids and downforce.
struct VehiclePhysicsStabilizersClass {
    Ref<Transform> centerOfMass;            ///< becomes the rigid body's centre of mass
    float downForceAngleFactor = 0.2f;      ///< smallest share of downforce kept when tilted
    float vehicleDownForce = 1.0f;          ///< N per kg of car on level ground
    float antiRollForce = 3.5f;             ///< anti-roll stiffness
    float stabilizeSlippage = 0.0f;         ///< share of each heading change given to velocity
    float stabilizeAngularVelocity = 0.0f;  ///< 1/s, yaw damping rate
    float rigidbodyMaxDrag = 0.025f;        ///< largest speed-dependent linear drag
    float airDrag = 0.3f;                   ///< N per kg, coasting drag
    float airRotation = 0.5f;               ///< righting and rotation control in the air
    bool stabilizeTireSlips = true;         ///< apply the extra tyre-slip forces
    float tireSlipsFactor = 1.0f;           ///< scale of those forces
    float helpToTurn = 0.1f;                ///< m, forward shift of the sideways force
    float helpToStraightenOut = 0.5f;       ///< share of the lever to the centre of mass
    float localSurfaceForce = 1.0f;         ///< weight of the ground-contact forces
    float extraGravity = 1.0f;              ///< N per kg of extra downward force

    template <class V>
    void fields(V& v) {
        v("centerOfMass", centerOfMass);
        v("downForceAngleFactor", downForceAngleFactor, Range{0, 1});
        v("vehicleDownForce", vehicleDownForce, Range{0, 3});
        v("antiRollForce", antiRollForce, Range{0, 5});
        v("stabilizeSlippage", stabilizeSlippage, Range{0, 1});
        v("stabilizeAngularVelocity", stabilizeAngularVelocity, Range{0, 5});
        v("rigidbodyMaxDrag", rigidbodyMaxDrag, Range{0, 0.2});
        v("airDrag", airDrag, Range{0, 1});
        v("airRotation", airRotation, Range{0.01, 1});
        v("stabilizeTireSlips", stabilizeTireSlips);
        v("tireSlipsFactor", tireSlipsFactor, Range{0, 1.3});
        v("helpToTurn", helpToTurn, Range{0, 2});
        v("helpToStraightenOut", helpToStraightenOut, Range{0, 1});
        v("localSurfaceForce", localSurfaceForce, Range{0.5, 1.5});
        v("extraGravity", extraGravity, Range{0, 5});
    }
};

/// The interface to an AI driver: the AI writes its wishes and inputs, the car decides.
struct VehicleAISettings {
    bool _enableTheUseOfAI = false;     ///< the car accepts an AI driver
    bool AIIsActive = true;             ///< written by the AI: it wants to drive
    bool AIisInControl = false;         ///< "_AIisInControl": the AI drives now (car decides)
    float AIVerticalInput = 0.0f;       ///< "_AIVerticalInput": the AI's pedal, -1 … 1
    float AIHorizontalInput = 0.0f;     ///< "_AIHorizontalInput": the AI's steering, -1 … 1
    float vehicleMaxSteerAngle = 0.0f;  ///< degrees, the car's maxAngle for the AI

    template <class V>
    void fields(V& v) {
        v("_enableTheUseOfAI", _enableTheUseOfAI);
        v("AIIsActive", AIIsActive);
        v("_AIisInControl", AIisInControl);
        v("_AIVerticalInput", AIVerticalInput);
        v("_AIHorizontalInput", AIHorizontalInput);
        v("vehicleMaxSteerAngle", vehicleMaxSteerAngle);
    }
};

}  // namespace sky
