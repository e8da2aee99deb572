#include "vehicle/presentation/VehicleCameraMoves.h"

#include <cmath>

#include "platform/audio/AudioDistortionFilter.h"
#include "platform/audio/AudioLowPassFilter.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "scene/RavoSceneController.h"
#include "vehicle/RavoVehicleController.h"

namespace sky {
namespace {

using Kind = CameraTypeClass::RotType;

const Vec3 kPitchAxis{-1.0f, 0.0f, 0.0f};  // a positive head pitch looks up

/// Moves `t` the fraction `f` (clamped to 0 … 1) of the way to `goal`.
void approach(Transform& t, const Vec3& goal, float f) {
    t.setPosition(t.position() + (goal - t.position()) * Clamp01(f));
}

Quat lookFrom(const Vec3& from, const Vec3& at, const Quat& otherwise) {
    const Vec3 d = at - from;
    return glm::dot(d, d) < 1e-12f ? otherwise : LookRotation(d);
}

}  // namespace

VehicleCameraMoves::VehicleCameraMoves(RavoVehicleController& car)
    : car_(car),
      settings_(car._cameras.cameraSettings),
      pose_(car.transform(), car.getComponent<Rigidbody>()),
      dt_(car.engine().time().deltaTime) {
    // The scale this frame's time was measured with, not the one it ends with: the scene
    // controller eases the time scale during its frame update (towards 0 on the pause and
    // finish screens, back towards 1 otherwise), after the frame time was taken.
    const Time& time = car.engine().time();
    float scale = time.timeScale;
    if (time.unscaledDeltaTime > 0.0f && time.deltaTime > 0.0f &&
        time.deltaTime < time.maximumDeltaTime)
        scale = time.deltaTime / time.unscaledDeltaTime;
    catchUp_ = scale > 0.0f ? 1.0f / scale : 1.0f;
}

Vec3 VehicleCameraMoves::target(bool viewerRides) const {
    if (GameObject* t = settings_.optionalTarget.get())
        return pose_.positionFor(viewerRides, t->transform());
    return pose_.pointFor(viewerRides, car_.transform().transformPoint(Vec3(0.0f, 2.0f, 0.0f)));
}

bool VehicleCameraMoves::obstacle(const Vec3& from, const Vec3& toward, float length,
                                  Vec3& hitPoint) const {
    PhysicsWorld* world = car_.engine().system<PhysicsWorld>();
    const Vec3 d = toward - from;
    const float span = glm::length(d);
    if (!world || !(span > 1e-6f) || !(length > 0.0f) || !IsFinite(d)) return false;
    const Rigidbody* own = car_.getComponent<Rigidbody>();
    for (const RaycastHit& hit : world->raycastAll(from, d / span, length)) {
        // The car never hides itself: its own body and whatever it carries are looked through.
        if (own && hit.rigidbody == own) continue;
        if (hit.gameObject && hit.gameObject->transform().isChildOf(car_.transform())) continue;
        hitPoint = hit.point;
        return true;
    }
    return false;
}

Vec3 VehicleCameraMoves::fixedGoal(int index, const Vec3& target) const {
    const FixedCameraSettingsClass& f = settings_.fixedCamera;
    const auto i = static_cast<std::size_t>(index);
    const Vec3& start = car_.startCamerasPosition_Vector3[i];
    const Vec3 follow = target + car_.startOffsetCameras[i];
    Vec3 goal(f.freezeMovX ? start.x : follow.x, f.freezeMovY ? start.y : follow.y,
              f.freezeMovZ ? start.z : follow.z);
    if (f.limits.useLimits) {
        const LimitsMoveFixedCameraClass& l = f.limits;
        goal = Vec3(Clamp(goal.x, l.minPosX, l.maxPosX), Clamp(goal.y, l.minPosY, l.maxPosY),
                    Clamp(goal.z, l.minPosZ, l.maxPosZ));
    }
    return goal;
}

VehicleCameraMoves::Look VehicleCameraMoves::orbitInputs() const {
    Look look{car_.mouseXInput, car_.mouseYInput, car_.mouseScrollWheelInput};
    // A thumb on a touch stick pushes the way it wants the view to turn, the opposite of a
    // mouse dragging the world; the zoom keeps its sense.
    using Controls = RavoSceneController::ControlType;
    if (settings_.orbitalCamera.invertRotationJoystick) {
        if (const RavoSceneController* scene = car_._sceneController.get()) {
            const Controls c = scene->selectControls;
            if (c == Controls::mobileJoystick || c == Controls::mobileButton ||
                c == Controls::mobileVolant) {
                look.x = -look.x;
                look.y = -look.y;
            }
        }
    }
    return look;
}

void VehicleCameraMoves::move(int index) {
    const CameraTypeClass& entry = car_._cameras.cameras[static_cast<std::size_t>(index)];
    GameObject* object = entry._camera.get();
    if (!object) return;
    Transform& cam = object->transform();
    const Vec3 aim = target(cam);
    switch (entry.rotationType) {
        case Kind::LookAtThePlayer:
            cam.lookAt(aim);
            break;
        case Kind::FirstPerson:
            firstPerson(index, cam);
            break;
        case Kind::FollowPlayer:
            followPlayer(index, cam, aim);
            break;
        case Kind::Orbital:
            orbital(index, cam, aim, orbitInputs());
            break;
        case Kind::Stop:
            break;
        case Kind::StraightStop:
            straightStop(index, cam);
            break;
        case Kind::OrbitalThatFollows:
            orbitalThatFollows(index, cam, aim);
            break;
        case Kind::ETS_StyleCamera:
            leaningCab(index, cam, entry.internalCamera);
            break;
        case Kind::FixedCamera:
            fixedCamera(index, cam, aim);
            break;
    }
}

void VehicleCameraMoves::firstPerson(int index, Transform& cam) {
    const FirstPersonCameraSettingsClass& f = settings_.firstPersonCamera;
    car_.rotationX += car_.mouseXInput * f.sensibility;
    car_.rotationY += car_.mouseYInput * f.sensibility;
    car_.rotationX =
        RavoVehicleController::ClampAngle(car_.rotationX, -f.horizontalAngle, f.horizontalAngle);
    car_.rotationY =
        RavoVehicleController::ClampAngle(car_.rotationY, -f.verticalAngle, f.verticalAngle);
    const Quat goal = car_.startRotationCameras[static_cast<std::size_t>(index)] *
                      AngleAxis(car_.rotationX, kWorldUp) * AngleAxis(car_.rotationY, kPitchAxis);
    cam.setLocalRotation(RotationLerp(cam.localRotation(), goal, catchUp_ * dt_ * 10.0f));
}

void VehicleCameraMoves::followPlayer(int index, Transform& cam, const Vec3& target) {
    const FollowPlayerCameraSettingsClass& f = settings_.followPlayerCamera;
    const auto i = static_cast<std::size_t>(index);
    GameObject* anchor = car_.startPositionCameras[i].get();
    if (!anchor) return;
    const Vec3 spot = pose_.positionFor(cam, anchor->transform());
    Vec3 goal = spot;
    Vec3 wall;
    if (obstacle(target, spot, car_.distanceFollowCam[i], wall)) goal = wall;
    approach(cam, goal, dt_ * f.displacementSpeed);
    const Quat look = lookFrom(cam.position(), target, cam.rotation());
    cam.setRotation(f.customLookAt ? Slerp(cam.rotation(), look, dt_ * f.spinSpeed) : look);
}

void VehicleCameraMoves::orbital(int index, Transform& cam, const Vec3& target, const Look& look) {
    const OrbitalCameraSettingsClass& o = settings_.orbitalCamera;
    const auto i = static_cast<std::size_t>(index);
    float& distance = car_.distanceOrbitCamera[i];
    float nearest = o.minDistance;
    Vec3 wall;
    if (obstacle(target, cam.position(), glm::length(cam.position() - target), wall)) {
        // Pulled in to the wall, and kept there until zoomed out again; never closer than
        // half the shortest orbit.
        distance = glm::length(wall - target);
        nearest = Clamp(distance, o.minDistance * 0.5f, o.maxDistance);
    }
    // The yaw's gain reads (sensibility x d) / (d x 0.5): twice the sensibility at any
    // distance, written out so a camera pulled right onto its target does not turn 0 / 0
    // into a pose of no numbers.
    car_.xOrbit[i] += look.x * o.sensibility * 2.0f;
    car_.yOrbit[i] += look.y * o.sensibility * (o.speedYAxis * -10.0f);
    car_.yOrbit[i] = RavoVehicleController::ClampAngle(car_.yOrbit[i], 0.0f, 85.0f);
    const Quat orbit = QuatFromEuler(Vec3(car_.yOrbit[i], car_.xOrbit[i], 0.0f));
    distance = Clamp(distance + look.zoom * o.speedScrool * -50.0f, nearest, o.maxDistance);
    const Vec3 goal = target + orbit * Vec3(0.0f, 0.0f, -distance);
    const float rate = catchUp_ * dt_ * 5.0f;
    cam.setRotation(RotationLerp(cam.rotation(), orbit, rate));
    approach(cam, goal, rate);
}

void VehicleCameraMoves::orbitalThatFollows(int index, Transform& cam, const Vec3& target) {
    const Look look = orbitInputs();
    const auto i = static_cast<std::size_t>(index);
    // Only a push one way wakes the orbit: a stick or mouse at rest reads 0, and a slight
    // drift below it must not hold the camera off its chase.
    if (look.zoom > 0.0f || look.y > 0.0f || look.x > 0.0f) {
        car_.orbitalOn = true;
        car_.orbitTime = 0.0f;
        if (!car_.orbitalOnTempFactor) {
            car_.orbitalOnTempFactor = true;
            const Vec3 e = cam.eulerAngles();
            car_.xOrbit[i] = e.y;
            car_.yOrbit[i] = e.x;
        }
    } else {
        car_.orbitTime += dt_;
        if (car_.orbitTime > 3.0f) {
            car_.orbitTime = 0.0f;
            car_.orbitalOn = false;
            car_.orbitalOnTempFactor = false;
        }
    }
    if (car_.orbitalOn)
        orbital(index, cam, target, look);
    else
        followPlayer(index, cam, target);
}

void VehicleCameraMoves::straightStop(int index, Transform& cam) {
    GameObject* point = car_.objStraightStopCameras[static_cast<std::size_t>(index)].get();
    if (!point) return;
    const Vec3 ahead = pose_.positionFor(cam, point->transform());
    cam.setRotation(
        Slerp(cam.rotation(), lookFrom(cam.position(), ahead, cam.rotation()), dt_ * 15.0f));
}

void VehicleCameraMoves::leaningCab(int index, Transform& cam, bool internal) {
    const ETSStyleCameraCameraSettingsClass& e = settings_.ETS_StyleCamera;
    const auto i = static_cast<std::size_t>(index);
    const float shift = e.ETS_CameraShift;
    car_.rotationXETS += car_.mouseXInput * e.sensibility;
    car_.rotationYETS += car_.mouseYInput * e.sensibility;
    // Looking far left the head leans out of the window, up to the full shift at about 50 x
    // (shift + shift / 3) degrees; it never leans right.
    const float lean = Clamp(car_.rotationXETS / 50.0f + shift / 3.0f, -shift, 0.0f);
    const Vec3& rest = car_.startCamerasPosition_Vector3[i];
    const Vec3 goal = rest + Vec3(lean, 0.0f, 0.0f);
    cam.setLocalPosition(cam.localPosition() + (goal - cam.localPosition()) * Clamp01(dt_ * 10.0f));
    car_.rotationXETS = RavoVehicleController::ClampAngle(car_.rotationXETS, -180.0f, 80.0f);
    car_.rotationYETS = RavoVehicleController::ClampAngle(car_.rotationYETS, -60.0f, 60.0f);
    const Quat turn = car_.startRotationCameras[i] * AngleAxis(car_.rotationXETS, kWorldUp) *
                      AngleAxis(car_.rotationYETS, kPitchAxis);
    cam.setLocalRotation(RotationLerp(cam.localRotation(), turn, catchUp_ * dt_ * 10.0f));
    if (!internal) return;
    // Inside, the world is heard through the car's body; with the head out of the window
    // it is heard as it is.
    const bool muffled = glm::length(rest - cam.localPosition()) < shift * 0.8f;
    if (muffled == car_.changeDistance) return;
    GameObject& o = cam.gameObject();
    if (auto* lp = o.getComponent<AudioLowPassFilter>()) lp->setEnabled(muffled);
    if (auto* d = o.getComponent<AudioDistortionFilter>()) d->setEnabled(muffled);
    car_.changeDistance = muffled;
}

void VehicleCameraMoves::fixedCamera(int index, Transform& cam, const Vec3& target) {
    const FixedCameraSettingsClass& f = settings_.fixedCamera;
    approach(cam, fixedGoal(index, target), dt_ * f.moveSpeed);
    using Turn = FixedCameraSettingsClass::RotType;
    switch (f.rotationType) {
        case Turn::FixedInTheInitialRotation:
            cam.setRotation(car_.startRotationCameras[static_cast<std::size_t>(index)]);
            break;
        case Turn::FixedWithinTheLimits:
            cam.setEulerAngles(Vec3(f.fixRotationX, f.fixRotationY, f.fixRotationZ));
            break;
        case Turn::LookAtThePlayer:
            cam.lookAt(target);
            break;
    }
}

}  // namespace sky
