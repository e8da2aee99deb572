#pragma once
// Wheels, their friction curves and the grip per ground kind.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "vehicle/PhysicMaterialField.h"

namespace sky {

class WheelCollider;

/// The forward (driving and braking) friction curve handed to a physics wheel at start.
struct FrictionFWClass {
    float ExtremumSlip = 1.0f;    ///< slip at the curve's peak
    float ExtremumValue = 1.5f;   ///< force factor at the peak
    float AsymptoteSlip = 1.5f;   ///< slip where the curve flattens
    float AsymptoteValue = 1.0f;  ///< force factor beyond it

    template <class V>
    void fields(V& v) {
        v("ExtremumSlip", ExtremumSlip);
        v("ExtremumValue", ExtremumValue);
        v("AsymptoteSlip", AsymptoteSlip);
        v("AsymptoteValue", AsymptoteValue);
    }
};

/// The sideways friction curve handed to a physics wheel at start.
struct FrictionSWClass {
    float ExtremumSlip = 0.2f;     ///< rad, slip at the curve's peak
    float ExtremumValue = 1.0f;    ///< force factor at the peak
    float AsymptoteSlip = 0.5f;    ///< rad, slip where the curve flattens
    float AsymptoteValue = 0.75f;  ///< force factor beyond it

    template <class V>
    void fields(V& v) {
        v("ExtremumSlip", ExtremumSlip);
        v("ExtremumValue", ExtremumValue);
        v("AsymptoteSlip", AsymptoteSlip);
        v("AsymptoteValue", AsymptoteValue);
    }
};

struct WheelFrictionClass {
    FrictionFWClass ForwardFriction;
    FrictionSWClass SidewaysFriction;

    template <class V>
    void fields(V& v) {
        v("ForwardFriction", ForwardFriction);
        v("SidewaysFriction", SidewaysFriction);
    }
};

/// One wheel of the car.
struct WheelClass {
    /// Side of an extra wheel (for the differential).
    enum class WheelPosition : int { Right = 0, Left = 1 };

    Ref<Transform> wheelMesh;          ///< the visible wheel; must not hold a physics wheel
    Ref<WheelCollider> wheelCollider;  ///< the wheel's physics wheel
    bool wheelDrive = true;            ///< receives engine torque
    bool wheelHandBrake = true;        ///< receives the handbrake
    float torqueFactor = 1.0f;         ///< share of the engine torque
    float skidMarkShift = 0.0f;        ///< m, sideways offset of the skid mark
    WheelPosition wheelPosition = WheelPosition::Right;
    bool wheelTurn = false;          ///< steers
    bool reverseTurn = false;        ///< steers the other way (rear-axle steering)
    float angleFactor = 1.0f;        ///< share of the steer angle
    bool useCustomFriction = false;  ///< use adjustCustomFriction, not the default
    WheelFrictionClass adjustCustomFriction;
    bool useCustomBrandWidth = false;  ///< the skid mark uses customBrandWidth
    float customBrandWidth = 0.3f;     ///< m, own skid mark width
    Vec3 wheelWorldPosition{0.0f};     ///< m, world position as last placed
    Ref<GameObject> rendSKDmarks;      ///< holder of the wheel's skid-mark mesh
    bool generateSkidBool = false;     ///< laid a skid segment on its last update
    float wheelColliderRPM = 0.0f;     ///< rpm, read every frame
    float forwardSkid = 0.0f;          ///< forward slip as last measured
    float sidewaysSkid = 0.0f;         ///< sideways slip as last measured

    template <class V>
    void fields(V& v) {
        v("wheelMesh", wheelMesh);
        v("wheelCollider", wheelCollider);
        v("wheelDrive", wheelDrive);
        v("wheelHandBrake", wheelHandBrake);
        v("torqueFactor", torqueFactor, Range{0.1, 1});
        v("skidMarkShift", skidMarkShift, Range{-2, 2});
        v("wheelPosition", wheelPosition);
        v("wheelTurn", wheelTurn);
        v("reverseTurn", reverseTurn);
        v("angleFactor", angleFactor, Range{0.01, 1});
        v("useCustomFriction", useCustomFriction);
        v("adjustCustomFriction", adjustCustomFriction);
        v("useCustomBrandWidth", useCustomBrandWidth);
        v("customBrandWidth", customBrandWidth, Range{0.1, 6});
        v("wheelWorldPosition", wheelWorldPosition);
        v("rendSKDmarks", rendSKDmarks);
        v("generateSkidBool", generateSkidBool);
        v("wheelColliderRPM", wheelColliderRPM);
        v("forwardSkid", forwardSkid);
        v("sidewaysSkid", sidewaysSkid);
    }
};
constexpr std::array<std::string_view, 2> enumNames(WheelClass::WheelPosition) {
    return {"Right", "Left"};
}

struct VehicleWheelsClass {
    int wheelMass = 150;                 ///< kg, every physics wheel
    float differentialInfluence = 1.0f;  ///< extra torque for the outer wheels in a turn
    bool setFrictionByCode = true;       ///< set the friction curves at start
    WheelFrictionClass defaultFriction;  ///< curves of wheels without custom friction
    WheelClass rightFrontWheel;
    WheelClass leftFrontWheel;
    WheelClass rightRearWheel;
    WheelClass leftRearWheel;
    std::vector<WheelClass> extraWheels;  ///< processed after the main four, in order

    template <class V>
    void fields(V& v) {
        v("wheelMass", wheelMass, Range{5, 50000});
        v("differentialInfluence", differentialInfluence, Range{0, 5});
        v("setFrictionByCode", setFrictionByCode);
        v("defaultFriction", defaultFriction);
        v("rightFrontWheel", rightFrontWheel);
        v("leftFrontWheel", leftFrontWheel);
        v("rightRearWheel", rightRearWheel);
        v("leftRearWheel", leftRearWheel);
        v("extraWheels", extraWheels);
    }
};

/// One ground kind with its grip.
struct GroundFrictionSubClass {
    std::string name;                        ///< label only
    std::string groundTag;                   ///< matched against the touched object's tag
    PhysicMaterialRef physicMaterial;        ///< matched against the collider's material
    std::vector<int> terrainTextureIndices;  ///< terrain textures that count as this ground
    float forwardFriction = 1.0f;            ///< forward stiffness on this ground
    float sidewaysFriction = 1.0f;           ///< sideways stiffness on this ground
    float torqueInThisGround = 1.0f;         ///< usable share of the engine torque

    template <class V>
    void fields(V& v) {
        v("name", name);
        v("groundTag", groundTag);
        v("physicMaterial", physicMaterial);
        v("terrainTextureIndices", terrainTextureIndices);
        v("forwardFriction", forwardFriction, Range{0.1, 2});
        v("sidewaysFriction", sidewaysFriction, Range{0.1, 2});
        v("torqueInThisGround", torqueInThisGround, Range{0.05, 1});
    }
};

struct GroundFrictionClass {
    float standardForwardFriction = 1.5f;         ///< forward stiffness on unlisted ground
    float standardSideFriction = 0.8f;            ///< sideways stiffness on unlisted ground
    std::vector<GroundFrictionSubClass> grounds;  ///< in priority order

    template <class V>
    void fields(V& v) {
        v("standardForwardFriction", standardForwardFriction, Range{0.1, 2});
        v("standardSideFriction", standardSideFriction, Range{0.1, 2});
        v("grounds", grounds);
    }
};

}  // namespace sky
