// What the tyres sound like: a rolling sound for each ground kind a wheel stands on, and a
// skid when a tyre slides, locks or spins, on the ground's own skid clip where it has one
// and on the standard skid clip elsewhere. Run from the frame's sound rules.
#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "vehicle/RavoVehicleController.h"

namespace sky {

void RavoVehicleController::GroundSoundsEmitter(
    const std::vector<Ref<WheelCollider>>& wheelColliders) {
    const std::size_t grounds = _groundSounds.groundSounds.size();
    wheelEmitterSoundX.assign(grounds, 0);
    wheelBlockSoundX.assign(grounds, 0);
    groundSoundsAUD.resize(grounds);
    // Each ground's source once, not once per wheel: nothing here adds or removes one.
    groundSources_.resize(grounds);
    for (std::size_t i = 0; i < grounds; ++i) groundSources_[i] = soundSource(groundSoundsAUD[i]);
    for (const Ref<WheelCollider>& ref : wheelColliders) {
        WheelCollider* w = ref.get();
        if (!w) continue;
        const unsigned char* matches = soundGroundsOf(frameView(*w));
        for (std::size_t i = 0; i < grounds; ++i) {
            AudioSource* s = groundSources_[i];
            if (!s) continue;  // no rolling clip for this ground
            if (matches[i]) {
                ++wheelEmitterSoundX[i];
                if (!s->isPlaying()) s->play();
            } else {
                ++wheelBlockSoundX[i];
            }
        }
    }
    const Rigidbody* rb = body();
    const bool slow = !rb || glm::length(rb->velocity()) < 2.0f;
    for (std::size_t i = 0; i < grounds; ++i) {
        AudioSource* s = groundSources_[i];
        if (!s) continue;
        if ((wheelBlockSoundX[i] > 0 && wheelEmitterSoundX[i] == 0) || slow) s->stop();
    }
}

void RavoVehicleController::CheckSKidForward(float wheelRPM, float sens1, float forwardSKid,
                                             float sens3) {
    const double s = _skidMarks.sensibility;
    // The wheel turns far too slowly (or backwards) for the car's speed.
    if (KMh > sens1 && s * 0.3333333 > static_cast<double>(wheelRPM)) forwardTempSKid = true;
    // Wheel spin at low speed.
    if (KMh < sens3 && s * 0.8333333 < static_cast<double>(forwardSKid)) {
        forwardTempSKid = true;
        forwardHandBrakeSKid = true;
    }
    // A locked wheel on a moving car.
    if (std::fabs(wheelRPM) < 5.0f && KMh > 5.0f) {
        forwardTempSKid = true;
        forwardHandBrakeSKid = true;
    }
}

void RavoVehicleController::SkiddingSounds() {
    const float dt = engine().time().deltaTime;
    forwardTempSKid = false;
    forwardHandBrakeSKid = false;
    const float s = _skidMarks.sensibility;
    const float sens1 = 75.0f / s;
    const float sens3 = Clamp(s, 1.0f, 3.0f) * 20.0f;

    const bool mainGrounded[4] = {wheelFDIsGrounded, wheelFEIsGrounded, wheelTDIsGrounded,
                                  wheelTEIsGrounded};
    // The lock test reads the wheels' turning in the direction the car travels: a car
    // reversing briskly has wheels turning backwards, which is rolling, not a locked tyre.
    const Rigidbody* rb = body();
    const float travel =
        rb && glm::dot(rb->velocity(), transform().forward()) < 0.0f ? -1.0f : 1.0f;
    float forwardMost = 0.0f, sidewaysMost = 0.0f;
    for (int i = 0; i < wheelCount(); ++i) {
        WheelClass* rec = wheelRecord(i);
        WheelCollider* w = rec ? rec->wheelCollider.get() : nullptr;
        if (!w) continue;
        if (!(i < 4 ? mainGrounded[i] : w->isGrounded())) continue;
        const WheelFrameView& view = frameView(*w);
        if (!view.grounded) continue;
        rec->sidewaysSkid = std::fabs(view.hit.sidewaysSlip);
        rec->forwardSkid = std::fabs(view.hit.forwardSlip * _skidMarks.forwordSensibility);
        CheckSKidForward(rec->wheelColliderRPM * travel, sens1, rec->forwardSkid, sens3);
        forwardMost = std::max(forwardMost, rec->forwardSkid);
        sidewaysMost = std::max(sidewaysMost, rec->sidewaysSkid);
    }

    float slipForVolume = std::max(forwardMost, sidewaysMost);
    const bool skidIsTrue = forwardTempSKid || slipForVolume > 1.0f / s;
    if (forwardHandBrakeSKid) slipForVolume = 0.8f;
    const bool onOwnGrounds = GroundSoundsEmitterSkid(wheelColliderList, slipForVolume, skidIsTrue);

    AudioSource* skid = soundSource(skiddingSoundAUD);
    if (skid) {
        const float full = _groundSounds.standardSkidVolume;
        if (!skidIsTrue || onOwnGrounds) {
            skid->setVolume(Lerp(skid->volume(), 0.0f, dt * 7.0f));
            if (skid->volume() < 0.3f) skid->stop();
        } else {
            skid->setVolume(Lerp(skid->volume(), slipForVolume * full, dt * 7.0f));
            // A locked or spinning tyre is always heard.
            if (forwardTempSKid && skid->volume() < full * 0.3f)
                skid->setVolume(Lerp(skid->volume(), full * 0.3f, dt * 7.0f));
            if (!skid->isPlaying()) skid->play();
        }
    }

    // In the air every skid stops at once.
    if (groundedWheels == 0) {
        if (skid) {
            skid->setVolume(0.0f);
            skid->stop();
        }
        for (SceneRef& r : groundSoundsAUDSkid)
            if (AudioSource* g = soundSource(r)) {
                g->setVolume(0.0f);
                g->stop();
            }
    }
}

bool RavoVehicleController::GroundSoundsEmitterSkid(
    const std::vector<Ref<WheelCollider>>& wheelColliders, float slipForVolume, bool skidIsTrue) {
    const float dt = engine().time().deltaTime;
    const std::size_t grounds = _groundSounds.groundSounds.size();
    wheelEmitterSoundXSkid.assign(grounds, 0);
    wheelBlockSoundXSkid.assign(grounds, 0);
    groundSoundsAUDSkid.resize(grounds);
    groundSources_.resize(grounds);
    for (std::size_t k = 0; k < grounds; ++k)
        groundSources_[k] = soundSource(groundSoundsAUDSkid[k]);
    const float limit = 1.0f / _skidMarks.sensibility;
    int matched = 0, grounded = 0;
    for (const Ref<WheelCollider>& ref : wheelColliders) {
        WheelCollider* w = ref.get();
        if (!w || !w->isGrounded()) continue;
        ++grounded;
        // The rolling sounds matched this contact against the same list this frame.
        WheelFrameView& view = frameView(*w);
        const WheelHit& hit = view.hit;
        const float c = std::max(std::fabs(hit.sidewaysSlip),
                                 std::fabs(hit.forwardSlip * _skidMarks.forwordSensibility));
        const unsigned char* matches = soundGroundsOf(view);
        for (std::size_t k = 0; k < grounds; ++k) {
            const GroundSoundsClass& g = _groundSounds.groundSounds[k];
            if (!matches[k]) {
                ++wheelBlockSoundXSkid[k];
                continue;
            }
            ++matched;
            AudioSource* s = groundSources_[k];
            if ((c > limit || skidIsTrue) && s) {
                s->setVolume(Lerp(s->volume(), g.volumeSkid * slipForVolume, dt * 5.0f));
                ++wheelEmitterSoundXSkid[k];
                if (!s->isPlaying()) s->play();
            } else {
                ++wheelBlockSoundXSkid[k];
            }
        }
    }
    for (std::size_t k = 0; k < grounds; ++k) {
        AudioSource* s = groundSources_[k];
        if (!s || wheelBlockSoundXSkid[k] == 0 || wheelEmitterSoundXSkid[k] != 0) continue;
        s->setVolume(Lerp(s->volume(), 0.0f, dt * 5.0f));
        if (s->volume() < 0.6f) s->stop();
    }
    return matched == grounded;
}

}  // namespace sky
