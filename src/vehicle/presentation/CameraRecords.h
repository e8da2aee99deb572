#pragma once
// The car's cameras: which ones it has and how each behaves.
#include <array>
#include <string_view>
#include <vector>

#include "platform/core/Fields.h"
#include "vehicle/presentation/AssetRefs.h"

namespace sky {

struct CameraTypeClass {
    enum class RotType : int {
        LookAtThePlayer = 0,
        FirstPerson = 1,
        FollowPlayer = 2,
        Orbital = 3,
        Stop = 4,
        StraightStop = 5,
        OrbitalThatFollows = 6,
        ETS_StyleCamera = 7,
        FixedCamera = 8,
    };

    SceneRef _camera;  ///< the camera; an orbital one is made in its place when empty
    RotType rotationType = RotType::LookAtThePlayer;
    float volume = 1.0f;          ///< listener volume while this camera is current
    bool internalCamera = false;  ///< inside the cab: muffled sound

    template <class V>
    void fields(V& v) {
        v("_camera", _camera);
        v("rotationType", rotationType);
        v("volume", volume, Range{0.0001, 1});
        v("internalCamera", internalCamera);
    }
};
constexpr std::array<std::string_view, 9> enumNames(CameraTypeClass::RotType) {
    return {"LookAtThePlayer", "FirstPerson",        "FollowPlayer",    "Orbital",    "Stop",
            "StraightStop",    "OrbitalThatFollows", "ETS_StyleCamera", "FixedCamera"};
}

struct ETSStyleCameraCameraSettingsClass {
    float sensibility = 10.0f;     ///< degrees per unit of look input
    float ETS_CameraShift = 2.0f;  ///< m, slide to the left when looking far left

    template <class V>
    void fields(V& v) {
        v("sensibility", sensibility, Range{1, 20});
        v("ETS_CameraShift", ETS_CameraShift, Range{0.5, 3});
    }
};

struct FollowPlayerCameraSettingsClass {
    float spinSpeed = 10.0f;         ///< 1/s, turn rate of the smooth look
    float displacementSpeed = 5.0f;  ///< 1/s, position follow rate
    bool customLookAt = false;       ///< turn smoothly instead of snapping

    template <class V>
    void fields(V& v) {
        v("spinSpeed", spinSpeed, Range{1, 30});
        v("displacementSpeed", displacementSpeed, Range{1, 20});
        v("customLookAt", customLookAt);
    }
};

struct FirstPersonCameraSettingsClass {
    float sensibility = 10.0f;      ///< degrees per unit of look input
    float horizontalAngle = 65.0f;  ///< degrees, largest yaw either side
    float verticalAngle = 20.0f;    ///< degrees, largest pitch either side

    template <class V>
    void fields(V& v) {
        v("sensibility", sensibility, Range{1, 20});
        v("horizontalAngle", horizontalAngle, Range{0, 160});
        v("verticalAngle", verticalAngle, Range{0, 85});
    }
};

struct OrbitalCameraSettingsClass {
    float sensibility = 0.8f;
    float speedScrool = 1.0f;            ///< zoom speed
    float speedYAxis = 0.5f;             ///< vertical orbit speed
    float minDistance = 5.0f;            ///< m
    float maxDistance = 500.0f;          ///< m
    bool invertRotationJoystick = true;  ///< negate the look inputs under touch controls

    template <class V>
    void fields(V& v) {
        v("sensibility", sensibility, Range{0.01, 2});
        v("speedScrool", speedScrool, Range{0.01, 2});
        v("speedYAxis", speedYAxis, Range{0.01, 2});
        v("minDistance", minDistance, Range{3, 20});
        v("maxDistance", maxDistance, Range{20, 1000});
        v("invertRotationJoystick", invertRotationJoystick);
    }
};

struct LimitsMoveFixedCameraClass {
    bool useLimits = false;
    float minPosX = -5000.0f;  ///< m
    float maxPosX = 5000.0f;   ///< m
    float minPosY = -1000.0f;  ///< m
    float maxPosY = 1000.0f;   ///< m
    float minPosZ = -5000.0f;  ///< m
    float maxPosZ = 5000.0f;   ///< m

    template <class V>
    void fields(V& v) {
        v("useLimits", useLimits);
        v("minPosX", minPosX);
        v("maxPosX", maxPosX);
        v("minPosY", minPosY);
        v("maxPosY", maxPosY);
        v("minPosZ", minPosZ);
        v("maxPosZ", maxPosZ);
    }
};

struct FixedCameraSettingsClass {
    enum class RotType : int {
        LookAtThePlayer = 0,
        FixedWithinTheLimits = 1,
        FixedInTheInitialRotation = 2,
    };

    float moveSpeed = 5.0f;  ///< 1/s
    bool freezeMovX = false;
    bool freezeMovY = true;
    bool freezeMovZ = false;
    LimitsMoveFixedCameraClass limits;
    RotType rotationType = RotType::FixedInTheInitialRotation;
    float fixRotationX = 30.0f;  ///< degrees
    float fixRotationY = 0.0f;   ///< degrees
    float fixRotationZ = 0.0f;   ///< degrees

    template <class V>
    void fields(V& v) {
        v("moveSpeed", moveSpeed, Range{0.5, 10});
        v("freezeMovX", freezeMovX);
        v("freezeMovY", freezeMovY);
        v("freezeMovZ", freezeMovZ);
        v("limits", limits);
        v("rotationType", rotationType);
        v("fixRotationX", fixRotationX, Range{-180, 180});
        v("fixRotationY", fixRotationY, Range{-180, 180});
        v("fixRotationZ", fixRotationZ, Range{-180, 180});
    }
};
constexpr std::array<std::string_view, 3> enumNames(FixedCameraSettingsClass::RotType) {
    return {"LookAtThePlayer", "FixedWithinTheLimits", "FixedInTheInitialRotation"};
}

struct CameraSettingsClass {
    SceneRef optionalTarget;    ///< what the cameras look at; made at start when empty
    float near = 0.03f;         ///< m, near clip of the close cameras
    float impactTremor = 0.1f;  ///< shake amplitude on impacts; 0 = none
    ETSStyleCameraCameraSettingsClass ETS_StyleCamera;
    FollowPlayerCameraSettingsClass followPlayerCamera;
    FirstPersonCameraSettingsClass firstPersonCamera;
    OrbitalCameraSettingsClass orbitalCamera;
    FixedCameraSettingsClass fixedCamera;

    template <class V>
    void fields(V& v) {
        v("optionalTarget", optionalTarget);
        v("near", near, Range{0.01, 0.5});
        v("impactTremor", impactTremor, Range{0, 0.5});
        v("ETS_StyleCamera", ETS_StyleCamera);
        v("followPlayerCamera", followPlayerCamera);
        v("firstPersonCamera", firstPersonCamera);
        v("orbitalCamera", orbitalCamera);
        v("fixedCamera", fixedCamera);
    }
};

struct VehicleCamerasClass {
    std::vector<CameraTypeClass> cameras;  ///< in switching order
    CameraSettingsClass cameraSettings;

    template <class V>
    void fields(V& v) {
        v("cameras", cameras);
        v("cameraSettings", cameraSettings);
    }
};

}  // namespace sky
