/*
 * Gets a car's cameras ready, switches between them and drives the current one, working on arrays
 * in the car that run parallel to its camera list. SetCameras has to come first, because it sizes
 * those arrays and isSetUp refuses every index until they match the list. EnableCameras only turns
 * camera objects on or off and raises changeTypeCamera. The next CamerasManager call takes that
 * flag, lets replaceAfterSwitch put the cameras in place, and then passes the current index to
 * VehicleCameraMoves for the frame's movement.
 */
#include "vehicle/presentation/VehicleCameraRig.h"

#include <string>

#include "platform/audio/AudioDistortionFilter.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioLowPassFilter.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "vehicle/RavoVehicleController.h"
#include "vehicle/presentation/VehicleCameraMoves.h"

namespace sky {
namespace {

using Kind = CameraTypeClass::RotType;

// Gives null both for an empty slot and for an object without a Camera, so SetCameras replaces
// either one in the same way.
Camera* cameraOf(const CameraTypeClass& entry) {
    GameObject* o = entry._camera.get();
    return o ? o->getComponent<Camera>() : nullptr;
}

float distanceBetween(const Vec3& a, const Vec3& b) {
    return glm::length(a - b);
}

}  // namespace

// With a tremor of 0.2, a StraightStop camera gets 0.1, a FirstPerson camera 0.02 and a
// FollowPlayer camera the full 0.2. There is no default case, so the kinds that take the full
// amount are listed by name.
VehicleCameraRig::Shake VehicleCameraRig::impactShake(Kind kind, float impactTremor) {
    switch (kind) {
        case Kind::LookAtThePlayer:
        case Kind::Stop:
        case Kind::StraightStop:
            return {impactTremor * 0.5f, true};
        case Kind::FirstPerson:
        case Kind::ETS_StyleCamera:
            // A head inside the car is shaken by what shakes the car, and only a little.
            return {impactTremor * 0.1f, true};
        case Kind::FollowPlayer:
        case Kind::Orbital:
        case Kind::OrbitalThatFollows:
        case Kind::FixedCamera:
            break;
    }
    return {impactTremor, false};
}

// replaceAfterSwitch stores the result in cameraTypeIndice, which holds -1 from a switch until the
// re-placing has run.
int VehicleCameraRig::inputClass(Kind kind) {
    switch (kind) {
        case Kind::Orbital:
        case Kind::OrbitalThatFollows:
            return 1;
        case Kind::FirstPerson:
        case Kind::ETS_StyleCamera:
            return 2;
        default:
            return 0;
    }
}

// FixedCamera falls under the default too, so it takes the `near` value it is given even though it
// stands in the world.
float VehicleCameraRig::nearPlane(Kind kind, float near) {
    switch (kind) {
        case Kind::LookAtThePlayer:
        case Kind::FollowPlayer:
        case Kind::Orbital:
        case Kind::OrbitalThatFollows:
            return 0.5f;
        default:
            return near;
    }
}

Camera* VehicleCameraRig::currentCamera(const RavoVehicleController& car) {
    const auto& list = car._cameras.cameras;
    const int i = car.indexCamera;
    // An index outside the list gives null here and is not clamped, so callers have to check the
    // result.
    if (i < 0 || i >= static_cast<int>(list.size())) return nullptr;
    return cameraOf(list[static_cast<std::size_t>(i)]);
}

// Whole array sizes are compared with the list: a list of 4 against arrays of 3 gives false for
// index 0 as well as for index 3. The test for a negative index comes before the cast, which would
// turn -1 into a huge number.
bool VehicleCameraRig::isSetUp(int index) const {
    const auto n = car_._cameras.cameras.size();
    return index >= 0 && static_cast<std::size_t>(index) < n &&
           car_.distanceFollowCam.size() == n && car_.startPositionCameras.size() == n &&
           car_.objStraightStopCameras.size() == n && car_.startRotationCameras.size() == n &&
           car_.startCamerasPosition_Vector3.size() == n && car_.startOffsetCameras.size() == n &&
           car_.xOrbit.size() == n && car_.yOrbit.size() == n &&
           car_.distanceOrbitCamera.size() == n;
}

// ---- start-up ---------------------------------------------------------------------------

GameObject& VehicleCameraRig::makeOrbitalCamera(int index) {
    GameObject& o =
        car_.engine().createObject("OrbitalCamera" + std::to_string(index), &car_.transform());
    // It starts at the car's origin, so with the default target and an unscaled car its distance
    // is 2 m before SetCameras clamps it to the orbit limits.
    o.transform().setLocalPosition(Vec3(0.0f));
    o.addComponent<Camera>().depth = kCameraDepth;
    o.addComponent<AudioListener>();
    return o;
}

// The anchor is a child of the car standing where the camera started, so it keeps marking that
// place on the car after the camera itself has been detached. The target is dereferenced without a
// check, so optionalTarget must be filled before this is called.
GameObject& VehicleCameraRig::makeChaseAnchor(int index, Transform& cam) {
    const auto i = static_cast<std::size_t>(index);
    GameObject& anchor = car_.engine().createObject("positionCameraFollow" + std::to_string(index),
                                                    &car_.transform());
    anchor.transform().setPosition(cam.position());
    car_.startPositionCameras[i].reset(&anchor);
    const Vec3 target = car_._cameras.cameraSettings.optionalTarget->transform().position();
    car_.distanceFollowCam[i] = distanceBetween(target, cam.position());
    return anchor;
}

void VehicleCameraRig::SetCameras() {
    RavoVehicleController& c = car_;
    auto& list = c._cameras.cameras;
    CameraSettingsClass& settings = c._cameras.cameraSettings;
    const std::size_t n = list.size();
    c.changeTypeCamera = false;
    c.cameraTypeIndice = -1;
    // Every array gets one entry per camera, whatever its kind, so that one index serves them all
    // and isSetUp can compare sizes.
    c.objStraightStopCameras.assign(n, {});
    c.startPositionCameras.assign(n, {});
    c.startRotationCameras.assign(n, Quat(1.0f, 0.0f, 0.0f, 0.0f));
    c.startCamerasPosition_Vector3.assign(n, Vec3(0.0f));
    c.startOffsetCameras.assign(n, Vec3(0.0f));
    c.xOrbit.assign(n, 0.0f);
    c.yOrbit.assign(n, 0.0f);
    c.distanceOrbitCamera.assign(n, 0.0f);
    c.distanceFollowCam.assign(n, 0.0f);

    // This has to precede the loop: the aiming, the distances, the offsets and the chase anchors
    // all measure from the target.
    if (!settings.optionalTarget) {
        GameObject& t = c.engine().createObject("targetCameras", &c.transform());
        t.transform().setLocalPosition(Vec3(0.0f, 2.0f, 0.0f));
        settings.optionalTarget.reset(&t);
    }
    const Vec3 target = settings.optionalTarget->transform().position();
    const OrbitalCameraSettingsClass& orbit = settings.orbitalCamera;

    for (std::size_t i = 0; i < n; ++i) {
        CameraTypeClass& entry = list[i];
        const int index = static_cast<int>(i);
        if (!cameraOf(entry)) {
            Log::error("No camera was associated with variable '_cameras.cameras [" +
                       std::to_string(i) +
                       "]', therefore an orbital camera will be automatically created in its "
                       "place.");
            entry._camera.reset(&makeOrbitalCamera(index));
            // The kind is changed along with the camera, so that the cases below and later
            // switches treat the new object as an orbit and not as the kind the slot had asked
            // for.
            entry.rotationType = Kind::Orbital;
        }
        GameObject& object = *entry._camera.get();
        Transform& cam = object.transform();
        switch (entry.rotationType) {
            case Kind::StraightStop: {
                GameObject& point =
                    c.engine().createObject("positionCameraStop" + std::to_string(i));
                // The look point lies one unit along the camera's own forward axis. It is placed
                // in world space first and then hung on the car, so it turns with the body and
                // replaceAfterSwitch can aim the camera at it.
                point.transform().setPosition(cam.transformPoint(Vec3(0.0f, 0.0f, 1.0f)));
                point.transform().setParent(&c.transform(), true);
                c.objStraightStopCameras[i].reset(&point);
                break;
            }
            case Kind::FirstPerson:
                c.startRotationCameras[i] = cam.localRotation();
                break;
            case Kind::FollowPlayer:
                makeChaseAnchor(index, cam);
                break;
            case Kind::Orbital:
                cam.lookAt(target);
                break;
            default:
                break;
        }
        // Worked out for every kind, though only the orbiting ones have it refreshed on a switch.
        // With limits of 5 and 15, a camera 20 m away starts at 15.
        c.distanceOrbitCamera[i] =
            Clamp(distanceBetween(cam.position(), target), orbit.minDistance, orbit.maxDistance);
        switch (entry.rotationType) {
            case Kind::OrbitalThatFollows:
                cam.lookAt(target);
                makeChaseAnchor(index, cam);
                break;
            // This camera records its pose relative to its parent, while FixedCamera below records
            // world values.
            case Kind::ETS_StyleCamera:
                c.startRotationCameras[i] = cam.localRotation();
                c.startCamerasPosition_Vector3[i] = cam.localPosition();
                break;
            case Kind::FixedCamera:
                c.startCamerasPosition_Vector3[i] = cam.position();
                // The offset runs from the target to the camera: a camera at (0, 5, -10) with the
                // target at (0, 2, 0) gives (0, 3, -10).
                c.startOffsetCameras[i] = cam.position() - target;
                c.startRotationCameras[i] = cam.rotation();
                break;
            default:
                break;
        }
        // The listener sits on the camera's object, so turning that object on or off in
        // EnableCameras switches the ears along with the picture.
        if (!object.getComponent<AudioListener>()) object.addComponent<AudioListener>();
        if (entry.internalCamera) {
            // The cab's walls take the highs off the world outside and rattle a little.
            if (!object.getComponent<AudioLowPassFilter>()) {
                // Added only when missing, so a filter already on the camera keeps its own
                // settings.
                auto& lp = object.addComponent<AudioLowPassFilter>();
                lp.setCutoffFrequency(4000.0f);
                lp.setLowpassResonanceQ(1.0f);
            }
            if (!object.getComponent<AudioDistortionFilter>())
                object.addComponent<AudioDistortionFilter>().setDistortionLevel(0.1f);
        }
    }
    // A second pass, because by now every slot is sure to have a camera and its final kind, which
    // nearPlane depends on.
    for (CameraTypeClass& entry : list) {
        GameObject& object = *entry._camera.get();
        object.setTag("MainCamera");
        object.getComponent<Camera>()->nearClipPlane = nearPlane(entry.rotationType, settings.near);
    }
}

// ---- switching --------------------------------------------------------------------------

void VehicleCameraRig::EnableCameras(int nextIndex) {
    auto& list = car_._cameras.cameras;
    if (list.empty()) return;
    // Any index outside the list turns all the cameras off, not just -1. indexCamera is not
    // changed here, so the caller has to set it to match.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (GameObject* o = list[i]._camera.get())
            o->setActive(nextIndex >= 0 && static_cast<std::size_t>(nextIndex) == i);
    // Nothing is re-placed yet: the flag waits for the next CamerasManager call, and further
    // switches before then are handled by one re-placing.
    car_.changeTypeCamera = true;
    car_.cameraTypeIndice = -1;
}

// Goes through all the cameras and not just the new one, since those going out of use have to be
// hung back on the car.
void VehicleCameraRig::replaceAfterSwitch() {
    RavoVehicleController& c = car_;
    auto& list = c._cameras.cameras;
    const OrbitalCameraSettingsClass& orbit = c._cameras.cameraSettings.orbitalCamera;
    c.changeTypeCamera = false;
    const int current = c.indexCamera;
    const bool known = isSetUp(current);
    c.cameraTypeIndice =
        known ? inputClass(list[static_cast<std::size_t>(current)].rotationType) : 0;
    const VehicleCameraMoves moves(c);
    const VehicleDrawPose& pose = moves.pose();

    for (std::size_t k = 0; k < list.size(); ++k) {
        GameObject* object = list[k]._camera.get();
        if (!object || !isSetUp(static_cast<int>(k))) continue;
        Transform& cam = object->transform();
        const Camera* camera = object->getComponent<Camera>();
        // The chasing and world-placed cameras go their own way while they are watched, and
        // travel with the car while they are not, so they come back near it.
        const bool watched = object->activeInHierarchy() && camera && camera->enabled();
        // Callers set the position first and the parent afterwards.
        auto standAlone = [&] { cam.setParent(watched ? nullptr : &c.transform(), true); };
        switch (list[k].rotationType) {
            case Kind::StraightStop:
                // The camera itself is passed as the viewer: if it rides with the car it aims at
                // the simulated point, otherwise at the drawn one.
                if (GameObject* point = c.objStraightStopCameras[k].get())
                    cam.lookAt(pose.positionFor(cam, point->transform()));
                break;
            case Kind::FollowPlayer:
                if (GameObject* anchor = c.startPositionCameras[k].get()) {
                    // `!watched` tells whether the camera will ride with the car once standAlone
                    // has run. Asking for its present parent would give the state from before the
                    // switch and could pick the wrong pose.
                    cam.setPosition(pose.positionFor(!watched, anchor->transform()));
                    standAlone();
                }
                break;
            case Kind::Orbital:
            case Kind::OrbitalThatFollows: {
                const Vec3 target = moves.target(cam);
                cam.lookAt(target);
                const Vec3 e = cam.eulerAngles();
                // The two are crossed on purpose: xOrbit holds the turn about the vertical axis,
                // yOrbit the tilt. Reading them back after lookAt lets the orbit go on from where
                // the camera stands.
                c.xOrbit[k] = e.y;
                c.yOrbit[k] = e.x;
                c.distanceOrbitCamera[k] = Clamp(distanceBetween(cam.position(), target),
                                                 orbit.minDistance, orbit.maxDistance);
                break;
            }
            case Kind::FixedCamera:
                cam.setPosition(moves.fixedGoal(static_cast<int>(k), moves.target(!watched)));
                cam.setRotation(c.startRotationCameras[k]);
                standAlone();
                break;
            default:
                break;
        }
    }
    // The volume belongs to the listener as a whole, so when the current index is not set up the
    // last camera's volume stays.
    if (known) AudioListener::setVolume(list[static_cast<std::size_t>(current)].volume);
}

void VehicleCameraRig::CamerasManager() {
    // Comes before the check below, so a pending switch is dealt with even when the current index
    // is unusable, and a new camera is in its place before its first move.
    if (car_.changeTypeCamera) replaceAfterSwitch();
    if (!isSetUp(car_.indexCamera)) return;
    VehicleCameraMoves(car_).move(car_.indexCamera);
}

}  // namespace sky
