#pragma once
// The car's cameras as a set: made ready when the car starts, switched on one at a time
// (and all off while nobody plays in the car), and moved once per frame after every frame
// update. Each switch re-aims the orbits, puts the chasing and world-placed cameras in their
// places and sets how loud the world is heard through the new camera.
//
// The rig keeps nothing of its own: the settings and the camera state are the car's fields,
// so it is made on the spot by the car's calls.
#include "vehicle/presentation/CameraRecords.h"

namespace sky {

class Camera;
class GameObject;
class RavoVehicleController;
class Transform;

class VehicleCameraRig {
public:
    explicit VehicleCameraRig(RavoVehicleController& car) : car_(car) {}

    /// The car's cameras draw one below the default depth, so a camera a scene puts up on
    /// purpose (a fly-through, a replay) takes over without switching the car's off.
    static constexpr float kCameraDepth = -1.0f;

    /// Once when the car starts: the target, a camera for every empty slot, the chase
    /// anchors and look points, the recorded start poses, listeners, cab filters, tags and
    /// near planes.
    void SetCameras();
    /// Camera `nextIndex` on and every other off; -1 turns them all off.
    void EnableCameras(int nextIndex);
    /// One frame of the current camera, after a switch's re-placing when one is pending.
    void CamerasManager();

    /// How an impact shakes a camera of `kind`: the amplitude and whether the camera goes
    /// back to where it was afterwards (the moving cameras settle by themselves).
    struct Shake {
        float value = 0;
        bool returnStartPosition = false;
    };
    static Shake impactShake(CameraTypeClass::RotType kind, float impactTremor);
    /// The input class of a camera of `kind` for the touch controls: 0 no look input,
    /// 1 orbit (look and zoom), 2 free look (look only).
    static int inputClass(CameraTypeClass::RotType kind);
    /// The near clip plane of a camera of `kind`: the outside cameras keep 0.5 m, the ones
    /// close to or inside the body `near`.
    static float nearPlane(CameraTypeClass::RotType kind, float near);

    /// The camera the player looks through now; null when the car has none at its index.
    static Camera* currentCamera(const RavoVehicleController& car);

private:
    GameObject& makeOrbitalCamera(int index);
    GameObject& makeChaseAnchor(int index, Transform& cam);
    void replaceAfterSwitch();
    /// Camera `index` exists and went through the start-up (a list lengthened afterwards has
    /// entries without anchors or recorded poses; they are left alone).
    bool isSetUp(int index) const;

    RavoVehicleController& car_;
};

}  // namespace sky
