// The car's calls into its cameras, sounds, lights, particles, skid marks, damage, wheel
// meshes and gauges, made at their fixed places in the set-up and the update cycle. The
// driving code needs none of them; each is filled in with its presentation work, and until
// then does nothing.
#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/render/Renderer.h"
#include "scene/RavoSceneController.h"
#include "vehicle/RavoVehicleController.h"
#include "vehicle/presentation/Gauges.h"
#include "vehicle/presentation/SkidMarks.h"
#include "vehicle/presentation/VehicleCameraRig.h"
#include "vehicle/presentation/VehicleDamage.h"
#include "vehicle/presentation/VehicleLights.h"
#include "vehicle/presentation/VehicleParticles.h"
#include "vehicle/presentation/WheelMeshes.h"

namespace sky {

// ---- cameras ------------------------------------------------------------------------------

void RavoVehicleController::SetCameras() {
    // The rig is a temporary made for this one call, as in the next two methods, so it keeps
    // nothing between calls. Whatever must last from frame to frame has to live outside it.
    VehicleCameraRig(*this).SetCameras();
}

void RavoVehicleController::EnableCameras(int nextIndex) {
    VehicleCameraRig(*this).EnableCameras(nextIndex);
}

void RavoVehicleController::CamerasManager() {
    VehicleCameraRig(*this).CamerasManager();
}

// Steps to the next camera and wraps at the end: with three cameras the index goes 0, 1, 2, 0. A
// negative index, or one past the end of the list, starts again at 0. An empty list also gives 0,
// and EnableCameras is still called then.
void RavoVehicleController::nextCamera() {
    const int count = static_cast<int>(_cameras.cameras.size());
    indexCamera = indexCamera >= 0 && indexCamera + 1 < count ? indexCamera + 1 : 0;
    EnableCameras(indexCamera);
}

// Adds or takes off one turn at most before clamping, so 370 becomes 10 and -400 becomes -40,
// while exactly 360 stays 360. An angle beyond two turns is still beyond one when it reaches
// Clamp.
float RavoVehicleController::ClampAngle(float angle, float min, float max) {
    if (angle < -360.0f) angle += 360.0f;
    if (angle > 360.0f) angle -= 360.0f;
    return Clamp(angle, min, max);
}

void RavoVehicleController::shakeCamerasOnImpact() {
    const float tremor = _cameras.cameraSettings.impactTremor;
    const auto& list = _cameras.cameras;
    // Written as a negated comparison so that a NaN setting is turned away along with zero and
    // negative ones.
    if (list.empty() || !(tremor > 0.0f)) return;
    if (indexCamera < 0 || indexCamera >= static_cast<int>(list.size())) return;
    const VehicleCameraRig::Shake shake = VehicleCameraRig::impactShake(
        list[static_cast<std::size_t>(indexCamera)].rotationType, tremor);
    startRoutine(ShakeCameras(shake.value, shake.returnStartPosition));
}

// A coroutine of three jolts 0.033 seconds apart, about a tenth of a second in all. The camera is
// picked once at the start, so changing the active camera meanwhile does not carry the shake over
// to the new one.
Routine RavoVehicleController::ShakeCameras(float shakeValue, bool returnStartPosition) {
    const auto& list = _cameras.cameras;
    if (indexCamera < 0 || indexCamera >= static_cast<int>(list.size())) co_return;
    const Ref<GameObject> camera = list[static_cast<std::size_t>(indexCamera)]._camera;
    if (!camera) co_return;
    // The rest position is taken in the parent's frame, while the jolts are added in world space.
    // Putting the local position back works however far the car has driven meanwhile; a saved
    // world position would leave the camera behind.
    const Vec3 rest = camera->transform().localPosition();
    // The absolute value keeps the lower bound of the draws from passing the upper one, and a NaN
    // or infinite value shakes by nothing instead of spoiling the camera's position.
    const float amplitude = std::isfinite(shakeValue) ? std::fabs(shakeValue) : 0.0f;
    for (int jolt = 0; jolt < 3; ++jolt) {
        // Fetched again after each wait, so a camera that went away in the meantime ends the
        // routine instead of being used.
        GameObject* o = camera.get();
        if (!o) co_return;
        Random& random = engine().random();
        // One draw per axis, in a fixed order, so a replay shakes the same way.
        const float x = random.range(-amplitude, amplitude);
        const float y = random.range(-amplitude, amplitude);
        const float z = random.range(-amplitude, amplitude);
        // Each jolt starts from where the camera stands now. With nothing else moving it the
        // offsets add up, to at most three times the amplitude on an axis.
        o->transform().setPosition(o->transform().position() + Vec3(x, y, z));
        co_await seconds(0.033f);
    }
    if (GameObject* o = camera.get(); o && returnStartPosition)
        o->transform().setLocalPosition(rest);
}

// ---- who can hear and see the car ---------------------------------------------------------

bool RavoVehicleController::withThePlayer() const {
    // Three things count, and one is enough: the player drives the car, the scene has it as its
    // current car, or one of its cameras is switched on in the hierarchy, even with nobody at the
    // wheel.
    if (_vehicleState == ControlState::isPlayer) return true;
    if (const RavoSceneController* scene = _sceneController.get();
        scene && scene->vehicleCode.get() == this)
        return true;
    for (const CameraTypeClass& c : _cameras.cameras)
        if (const GameObject* o = c._camera.get(); o && o->activeInHierarchy()) return true;
    return false;
}

void RavoVehicleController::lookUpReach() {
    Engine& e = engine();
    // The count of added systems serves as a version number: while it is unchanged, the two
    // answers below are kept and no system is searched for.
    if (reachLookedUpAt_ == e.systemsAdded()) return;
    reachLookedUpAt_ = e.systemsAdded();
    const AudioSystem* audio = e.system<AudioSystem>();
    soundPlaysOut_ = audio && !audio->device().isSilent();
    somethingDraws_ = e.system<Renderer>() != nullptr;
}

// Keeps one answer per frame. beginFrameViews drops the old one, the first question afterwards
// works it out, and later questions reuse it. Outside a frame nothing is kept and each call looks
// afresh.
bool RavoVehicleController::withThePlayerThisFrame() {
    // Nothing the sound rules do between the two reach questions changes who drives, the
    // scene's current car or which camera is on.
    if (!inFrame_) return withThePlayer();
    if (!withThePlayerKnown_) {
        withThePlayer_ = withThePlayer();
        withThePlayerKnown_ = true;
    }
    return withThePlayer_;
}

bool RavoVehicleController::soundsInReach() {
    lookUpReach();
    // The cheap tests come first, so the cameras are not walked when sound plays out or the horn
    // is on. A sounding horn keeps the car in reach even on a silent device.
    const bool inReach = soundPlaysOut_ || hornIsOn || withThePlayerThisFrame();
    // Back in reach: the wheel heights for the knocks are from long ago, and a jump between
    // them and now is no knock.
    if (inReach && soundsSkipped_) wheelHeightsSettled = false;
    // Stored after the test above, which needs the previous call's answer to notice the return
    // into reach.
    soundsSkipped_ = !inReach;
    return inReach;
}

bool RavoVehicleController::drawnInReach() {
    lookUpReach();
    const bool inReach = somethingDraws_ || withThePlayerThisFrame();
    // Runs on the change from in reach to out of reach, so emission is stopped once and not again
    // on each later call while the car stays away.
    if (!inReach && !drawingSkipped_) VehicleParticles::StopEmitting(*this);
    drawingSkipped_ = !inReach;
    return inReach;
}

// ---- the frame's shared reading of each wheel -----------------------------------------------

void RavoVehicleController::beginFrameViews() {
    // Has to run before the frame's first wheel or reach question, since it marks the answers of
    // the previous frame as stale.
    inFrame_ = true;
    withThePlayerKnown_ = false;
    if (frameViews_.empty()) return;  // a car nobody hears gathers none
    // Views of wheels the car no longer has (taken off, or made anew) are let go.
    if (frameViews_.size() > 2 * static_cast<std::size_t>(std::max(wheelCount(), 1)))
        frameViews_.clear();
    // Only the flag is cleared. The views stay in place, so the coming frame fills them again
    // without building the list anew.
    for (WheelFrameView& v : frameViews_) v.gathered = false;
}

// Finds the wheel's view by its address, or adds one, and asks the physics for the ground contact
// once per frame. Do not hold the returned reference past beginFrameViews, which may empty the
// list.
RavoVehicleController::WheelFrameView& RavoVehicleController::frameView(WheelCollider& wheel) {
    WheelFrameView* view = nullptr;
    for (WheelFrameView& v : frameViews_)
        if (v.wheel == &wheel) {
            view = &v;
            break;
        }
    if (!view) view = &addWheelView(frameViews_, wheel);
    if (inFrame_ && view->gathered) return *view;
    // Outside a frame the view is left unmarked, so the next call queries the contact again
    // instead of trusting an old one.
    view->gathered = inFrame_;
    view->grounded = wheel.GetGroundHit(view->hit);
    // The ground matches were worked out for the previous contact, so they are dropped with it.
    view->soundGroundsKnown = false;
    return *view;
}

// Returns one byte for each entry of groundSounds, in the same order, 1 where the wheel's contact
// matches that entry. Matching is done on the first request after a new contact, or when the list
// has changed size. A wheel in the air gives all zeros. The pointer goes into the view's own
// storage, so it lasts only until that is resized or the view is dropped.
const unsigned char* RavoVehicleController::soundGroundsOf(WheelFrameView& view) {
    const auto& list = _groundSounds.groundSounds;
    if (!view.soundGroundsKnown || view.soundGrounds.size() != list.size()) {
        view.soundGrounds.resize(list.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            const GroundSoundsClass& g = list[i];
            view.soundGrounds[i] =
                view.grounded &&
                groundMatches(view.hit, g.groundTag, g.physicMaterial, g.terrainTextureIndices);
        }
        view.soundGroundsKnown = true;
    }
    return view.soundGrounds.data();
}

// ---- the rest of the presentation ---------------------------------------------------------

void RavoVehicleController::LightsManager() {
    VehicleLights::LightsManager(*this);
}
void RavoVehicleController::DisableAllLightsOnStart() {
    VehicleLights::DisableAllLightsOnStart(*this);
}
void RavoVehicleController::SetLightValuesStart() {
    VehicleLights::SetLightValuesStart(*this);
}
void RavoVehicleController::UpdateWheelMeshes() {
    WheelMeshes::UpdateWheelMeshes(*this);
}
void RavoVehicleController::DisableParticles() {
    VehicleParticles::DisableParticles(*this);
}
void RavoVehicleController::ParticlesEmitter() {
    VehicleParticles::ParticlesEmitter(*this);
}
void RavoVehicleController::SpeedometerAndOthers() {
    Gauges::SpeedometerAndOthers(*this);
}
void RavoVehicleController::SetGaugesOnStart() {
    Gauges::SetGaugesOnStart(*this);
}
void RavoVehicleController::SetSkidMarkBuffersOnStart() {
    SkidMarks::SetSkidMarkBuffersOnStart(*this);
}
void RavoVehicleController::SetSkidMarksValues() {
    SkidMarks::SetSkidMarksValues(*this);
}
void RavoVehicleController::CheckGroundForSKidMarks() {
    SkidMarks::CheckGroundForSKidMarks(*this);
}
void RavoVehicleController::GatherImpact(const Collision& collision) {
    VehicleDamage::GatherImpact(*this, collision);
}
void RavoVehicleController::DeformMesh(GameObject& meshHolder,
                                       const std::vector<Vec3>& originalMesh,
                                       Transform& holderTransform, const Vec3& contactPoint,
                                       const Vec3& contactVelocity) {
    VehicleDamage::DeformMesh(*this, meshHolder, originalMesh, holderTransform, contactPoint,
                              contactVelocity);
}
void RavoVehicleController::RestoreDamageMeshes() {
    VehicleDamage::RestoreDamageMeshes(*this);
}

void RavoVehicleController::KeepOriginalDamageMeshes() {
    VehicleDamage::KeepOriginalDamageMeshes(*this);
}

// The part of RepairSettings that covers smoke, dust, ground sounds and skid marks. Values under a
// threshold are replaced by a usable default, not raised to the threshold: a smoke
// criticalVelocity of 3 becomes 40, while 5 stays 5.
void RavoVehicleController::ValidatePresentationRecords() {
    const Color dust{0.2f, 0.1f, 0.0f, 0.9f};
    auto blank = [](const Color& c) { return c == Color(0.0f); };
    for (ExhaustSmokeClass& e : _particles.exhaustSmoke)
        if (e.criticalVelocity < 5.0f) e.criticalVelocity = 40.0f;
    for (DustParticleClass& d : _groundParticles) {
        // Only a colour equal to Color(0.0f) is taken as blank; any other colour, however dark, is
        // kept.
        if (blank(d.particleColor)) d.particleColor = dust;
        if (d.criticalVelocity < 0.1f) d.criticalVelocity = 5.0f;
    }
    for (GroundSoundsClass& g : _groundSounds.groundSounds) {
        // Zero cannot be used to silence a ground here, since it falls under the threshold and
        // comes back as the default.
        if (g.volumeSkid < 0.1f) g.volumeSkid = 0.7f;
        if (g.volumeSound < 0.01f) g.volumeSound = 0.2f;
    }
    for (OtherGroundClass& o : _skidMarks.otherGround) {
        if (blank(o.color)) o.color = dust;
        if (o.opacity < 0.1f) o.opacity = 0.7f;
    }
}

}  // namespace sky
