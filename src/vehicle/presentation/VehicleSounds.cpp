// The car's engine, horn and body sounds: the sources made at start-up as children of the
// car, and the rules run once a frame that set their pitch and volume and start and stop
// them. The ground and skid rules are in GroundSounds.cpp.
#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClips.h"
#include "platform/audio/AudioLowPassFilter.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/PrefsStore.h"
#include "platform/core/Transform.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "vehicle/DrivingFormulas.h"
#include "vehicle/RavoVehicleController.h"
#include "vehicle/presentation/SoundSwitch.h"

namespace sky {

namespace {

/// The clip a record names; null for none. A name that does not resolve is the designer's
/// mistake, told once with the car and the field, and the sound is then left out.
AudioClipPtr resolveClip(const AudioClipRef& ref, const std::string& car, const char* field) {
    if (ref.empty()) return nullptr;
    std::string why;
    AudioClipPtr clip = AudioClips::find(ref, &why);
    if (!clip)
        Log::warning("car '" + car + "': " + field + " names the clip \"" + ref +
                     "\", which cannot be loaded (" + why + "); that sound is left out");
    return clip;
}

constexpr float kSourceMinDistance = 10.0f;  ///< m, every source of the car

/// The engine's tone under load: with the pedal up it is muffled, with the pedal down the
/// exhaust's rasp comes through. `load` 0 … 1; cut-off in sixteen steps, so the filter is
/// not worked out anew every frame.
float engineToneCutoff(float load) {
    const float step = std::round(Clamp(load, 0.0f, 1.0f) * 16.0f) / 16.0f;
    return 1200.0f * std::pow(18.0f, step);  // 1.2 kHz … 21.6 kHz, Hz
}

}  // namespace

AudioSource* RavoVehicleController::soundSource(const SceneRef& object) {
    GameObject* o = object.get();
    return o ? o->getComponent<AudioSource>() : nullptr;
}

AudioSource* RavoVehicleController::GenerateAudioSource(const std::string& name, float minDistance,
                                                        float volume, const AudioClipPtr& audioClip,
                                                        bool loop, bool playNow, bool playAwake) {
    GameObject& o = engine().createObject(name, &transform());
    o.transform().setPosition(transform().position());
    auto& source = o.addComponent<AudioSource>();
    // Set before the clip, so a source that wakes at once does not start on its own.
    source.setPlayOnAwake(false);
    source.setMinDistance(minDistance);
    source.setVolume(volume);
    source.setClip(audioClip);
    source.setLoop(loop);
    source.setSpatialBlend(1.0f);
    source.setDopplerLevel(0.0f);
    source.setPlayOnAwake(playAwake);
    if (playNow) source.play();
    return &source;
}

void RavoVehicleController::SetSoundValuesOnStart() {
    speedLerpSound = 5.0f;
    const std::size_t grounds = _groundSounds.groundSounds.size();
    wheelEmitterSoundX.assign(grounds, 0);
    wheelBlockSoundX.assign(grounds, 0);
    wheelEmitterSoundXSkid.assign(grounds, 0);
    wheelBlockSoundXSkid.assign(grounds, 0);

    const std::string& car = gameObject().name();
    auto make = [&](SceneRef& field, const AudioClipRef& ref, const char* what, const char* name,
                    float volume, bool loop, bool playNow, bool playAwake) -> AudioSource* {
        field.reset();
        AudioClipPtr clip = resolveClip(ref, car, what);
        if (!clip) return nullptr;
        AudioSource* s =
            GenerateAudioSource(name, kSourceMinDistance, volume, clip, loop, playNow, playAwake);
        field.reset(&s->gameObject());
        return s;
    };
    const VehicleSoundsClass& k = _sounds;
    if (AudioSource* e = make(engineSoundAUD, k.engineSound, "_sounds.engineSound",
                              "Sound of engine", 0.0f, true, true, true))
        e->gameObject().addComponent<AudioLowPassFilter>().setCutoffFrequency(
            engineToneCutoff(0.0f));
    if (AudioSource* s = make(flashingSoundAUD, k.blinkingSound, "_sounds.blinkingSound",
                              "Blinking Sound", 1.0f, true, true, false)) {
        s->stop();
        loopBlinkersOn = false;
    }
    make(hornSoundAUD, k.hornSound, "_sounds.hornSound", "Sound of horn", 1.0f, false, false,
         false);
    make(sirenSoundAUD, k.reverseSirenSound, "_sounds.reverseSirenSound", "Sound of siren", 1.0f,
         true, false, false);
    make(handBrakeSoundAUD, k.handBrakeSound, "_sounds.handBrakeSound", "Sound of hand brake", 0.6f,
         false, false, false);
    make(airBrakeSoundAUD, k.airBrakeSound, "_sounds.airBrakeSound", "Sound of air brake",
         k.volumeAirBrakeSound, false, false, false);
    make(beatsOnWheelSoundAUD, k.wheelImpactSound, "_sounds.wheelImpactSound",
         "Sound of wheel beats", k.volumeWheelImpact, false, false, false);
    make(windSoundAUD, k.windSound, "_sounds.windSound", "Sound of wind", 0.0f, true, false, false);
    make(skiddingSoundAUD, _groundSounds.standardSkidSound, "_groundSounds.standardSkidSound",
         "Sound of skid", 1.0f, false, false, false);
    beatsSoundAUD.reset();
    if (!k.collisionSounds.empty() && !k.collisionSounds.front().empty()) {
        const int count = static_cast<int>(k.collisionSounds.size());
        const int pick = std::clamp(engine().random().range(0, count), 0, count - 1);
        make(beatsSoundAUD, k.collisionSounds[static_cast<std::size_t>(pick)],
             "_sounds.collisionSounds", "Sound of beats", k.volumeCollisionSounds, false, false,
             false);
    }
    groundSoundsAUD.assign(grounds, SceneRef());
    groundSoundsAUDSkid.assign(grounds, SceneRef());
    for (std::size_t i = 0; i < grounds; ++i) {
        const GroundSoundsClass& g = _groundSounds.groundSounds[i];
        const std::string n = std::to_string(i);
        make(groundSoundsAUD[i], g.groundSound, "_groundSounds.groundSounds[].groundSound",
             ("GroundSounds" + n).c_str(), g.volumeSound, true, false, false);
        make(groundSoundsAUDSkid[i], g.skiddingSound, "_groundSounds.groundSounds[].skiddingSound",
             ("GroundSoundsSkid" + n).c_str(), g.volumeSkid, true, false, false);
    }

    handBrakeSoundWasPlayed = false;
    engineStartHeard = enableEngineSound;
    wheelHeightsSettled = false;
    auto localHeight = [&](WheelCollider* w) {
        if (!w) return 0.0f;
        Vec3 p;
        Quat r;
        w->GetWorldPose(p, r);
        return transform().inverseTransformPoint(p).y;
    };
    auto threshold = [&](WheelCollider* w) {
        return w ? (0.25f - k.sensibilityWheelImpact) * (w->radius() * 2.65f) : 0.0f;
    };
    lastRightFrontPositionY = localHeight(mainWheel(0));
    lastLeftFrontPositionY = localHeight(mainWheel(1));
    lastRightRearPositionY = localHeight(mainWheel(2));
    lastLeftRearPositionY = localHeight(mainWheel(3));
    sensImpactFR = threshold(mainWheel(0));
    sensImpactFL = threshold(mainWheel(1));
    sensImpactRR = threshold(mainWheel(2));
    sensImpactRL = threshold(mainWheel(3));
    lastPositionYExtraWheels.clear();
    sensImpactExtraWheels.clear();
    for (WheelClass& extra : _wheels.extraWheels) {
        lastPositionYExtraWheels.push_back(localHeight(extra.wheelCollider.get()));
        sensImpactExtraWheels.push_back(threshold(extra.wheelCollider.get()));
    }
}

Routine RavoVehicleController::TimeHornSound() {
    const AudioSource* horn = soundSource(hornSoundAUD);
    const float wait = horn && horn->clip() ? horn->clip()->length() : 0.0f;
    hornTimerEnds = engine().time().time + wait;
    co_await seconds(wait);
    hornIsOn = false;
    hornTimerEnds = -1.0;
}

void RavoVehicleController::EnableDisableSfx() {
    // The player's sound switch silences the whole game. The four sources the pause screen
    // also mutes are the ones named for it; every other sound of the car (horn, siren, wind,
    // blinkers, brakes, the ground) must fall silent with them, or a player who switched
    // sound off would still hear the horn.
    const bool off = !playingEnabled(engine());
    for (SceneRef* r : {&engineSoundAUD, &skiddingSoundAUD, &beatsSoundAUD, &beatsOnWheelSoundAUD,
                        &flashingSoundAUD, &hornSoundAUD, &sirenSoundAUD, &handBrakeSoundAUD,
                        &airBrakeSoundAUD, &windSoundAUD})
        if (AudioSource* s = soundSource(*r)) s->setMute(off);
    for (auto* list : {&groundSoundsAUD, &groundSoundsAUDSkid})
        for (SceneRef& r : *list)
            if (AudioSource* s = soundSource(r)) s->setMute(off);
}

void RavoVehicleController::MuteSfxWhilePaused(bool paused) {
    if (!playingEnabled(engine()) != 0) return;
    for (SceneRef* r : {&engineSoundAUD, &skiddingSoundAUD, &beatsSoundAUD, &beatsOnWheelSoundAUD})
        if (AudioSource* s = soundSource(*r)) s->setMute(paused);
}

void RavoVehicleController::VehicleSoundsFunction() {
    const float dt = engine().time().deltaTime;
    const float S = _sounds.speedOfEngineSound;
    const bool isDriven = driven();

    // 1. The air brake hisses when a hard brake (above 0.8) is let off below 0.4.
    if (AudioSource* air = soundSource(airBrakeSoundAUD); air && isDriven) {
        float a;
        if (automaticGears) {
            // In reverse the pedal up brakes. A car waiting in neutral is not braking when
            // the pedal goes down: counted as a brake, every launch from rest would hiss as
            // first gear took it over.
            a = currentGear < 0 ? std::fabs(Clamp(verticalInput, 0.0f, 1.0f)) * 1.5f
                                : std::fabs(Clamp(verticalInput, -1.0f, 0.0f)) * 1.5f;
        } else {
            const bool against =
                (currentGear < 0 && mediumRPM > 0.0f) || (currentGear > 0 && mediumRPM < 0.0f);
            a = against ? std::fabs(verticalInput) : std::fabs(Clamp(verticalInput, -1.0f, 0.0f));
        }
        if (a > 0.8f) boolTimeAirBrake = true;
        if (a < 0.4f && boolTimeAirBrake) {
            if (!air->isPlaying()) air->playOneShot(air->clip());
            boolTimeAirBrake = false;
        }
    }

    // 2 and 3. Rolling and skidding: only while someone drives or the car still moves.
    const bool moving = isDriven || KMh > 0.1f;
    if (!_groundSounds.groundSounds.empty()) {
        if (moving) {
            GroundSoundsEmitter(wheelColliderList);
        } else {
            for (SceneRef& r : groundSoundsAUD)
                if (AudioSource* s = soundSource(r); s && s->isPlaying()) s->stop();
        }
    }
    if (AudioSource* skid = soundSource(skiddingSoundAUD)) {
        if (moving) {
            SkiddingSounds();
        } else {
            skid->setVolume(Lerp(skid->volume(), 0.0f, dt * 7.0f));
            if (skid->volume() < 0.3f) skid->stop();
            for (SceneRef& r : groundSoundsAUDSkid)
                if (AudioSource* s = soundSource(r)) {
                    s->setVolume(Lerp(s->volume(), 0.0f, dt * 5.0f));
                    if (s->volume() < 0.6f) s->stop();
                }
        }
    }

    // 4. The engine's pitch goal: it climbs through each gear's speed band and drops back at
    // each upshift, with a lower ceiling in the higher gears.
    const float shifting = (changinGears || changinGearsAuto) ? Lerp(1.0f, 0.75f, dt * 1.5f) : 1.0f;
    float goal;
    if (currentGear >= 1) {
        const GearBand band = gearBand(_vehicleTorque, currentGear);
        const int gears = std::max(_vehicleTorque.numberOfGears, 1);
        const float base =
            Clamp(1.05f - (0.3f / static_cast<float>(gears)) * static_cast<float>(currentGear),
                  0.7f, 1.0f);
        if (KMh < band.lo || band.hi <= 0.0f) {
            goal = 0.85f;
            speedLerpSound = 1.0f;
        } else {
            goal = base * shifting * S * Clamp(KMh, band.lo, band.hi) / band.hi;
            if (speedLerpSound < 4.9f) speedLerpSound = Lerp(speedLerpSound, 5.0f, 2.0f * dt);
        }
    } else {
        const GearBand first = gearBand(_vehicleTorque, 1);
        goal = first.hi > 0.0f ? shifting * S * Clamp(KMh, first.lo, first.hi) / first.hi : 0.85f;
    }
    goal = Clamp(goal, 0.85f, S);

    // 5. The engine source. A start (the pedal, the start key or a drive file's engine key)
    // winds the starter up from 0.5.
    if (AudioSource* eng = soundSource(engineSoundAUD)) {
        if (enableEngineSound && !engineStartHeard && !theEngineIsRunning) eng->setPitch(0.5f);
        const float volume = _sounds.volumeOfTheEngineSound;
        if (theEngineIsRunning) {
            eng->setVolume(Lerp(eng->volume(),
                                Clamp(std::fabs(verticalInput), 0.35f, 1.0f) * volume, dt * 5.0f));
            // The tone follows the load as the volume does (the same pedal, the same pace).
            if (auto* tone = eng->gameObject().getComponent<AudioLowPassFilter>())
                tone->setCutoffFrequency(engineToneCutoff(
                    volume > 0.0f ? (eng->volume() / volume - 0.35f) / 0.65f : 1.0f));
            if (!handBrakeTrue && currentGear != 0)
                eng->setPitch(Lerp(eng->pitch(), goal, dt * speedLerpSound));
            else
                eng->setPitch(Lerp(eng->pitch(), Clamp(pitchAUDforRPM, 0.85f, S), dt * 5.0f));
        } else if (enableEngineSound) {
            eng->setVolume(volume);
            eng->setPitch(Lerp(eng->pitch(), 0.7f, dt));
        } else {
            eng->setVolume(Lerp(eng->volume(), 0.0f, dt));
            eng->setPitch(Lerp(eng->pitch(), 0.0f, dt));
        }
    }
    engineStartHeard = enableEngineSound;

    // 6. The driver's own sounds.
    if (isDriven) {
        // The clip ends by the clock in the frame its timer is due, and the timer resumes
        // only after this rule: unless the horn waits for the timer, one press sounds it
        // twice. (A timer cut short by the car being switched off frees it a second later.)
        const bool timerDone = hornTimerEnds < 0.0 || engine().time().time > hornTimerEnds + 1.0;
        if (AudioSource* horn = soundSource(hornSoundAUD);
            horn && hornIsOn && timerDone && !horn->isPlaying()) {
            horn->playOneShot(horn->clip());
            startRoutine(TimeHornSound());
        }
        if (AudioSource* hb = soundSource(handBrakeSoundAUD)) {
            if (!hb->isPlaying() && handBrakeTrue && !handBrakeSoundWasPlayed) {
                handBrakeSoundWasPlayed = true;
                hb->playOneShot(hb->clip());
            }
            if (!handBrakeTrue) handBrakeSoundWasPlayed = false;
        }
        if (AudioSource* siren = soundSource(sirenSoundAUD)) {
            if (currentGear == -1) {
                if (!siren->isPlaying()) siren->play();
            } else {
                siren->stop();
            }
        }
    }

    // 7. Wind, louder with speed, from 15 m/s on.
    if (AudioSource* wind = soundSource(windSoundAUD)) {
        const Rigidbody* rb = body();
        const float speed = rb ? glm::length(rb->velocity()) : 0.0f;
        wind->setVolume(Clamp(speed * _sounds.sensibilityWindSound - 0.3f, 0.0f, 3.0f));
        if (speed > 15.0f) {
            if (!wind->isPlaying() && !windLoop) {
                windLoop = true;
                wind->play();
            }
        } else {
            windLoop = false;
            wind->stop();
        }
    }

    // 8. A knock for each wheel that moved up or down sharply since the last frame.
    if (AudioSource* knock = soundSource(beatsOnWheelSoundAUD)) {
        // Until the first physics step has placed the wheels on their springs the heights
        // taken at start-up are not where the wheels rest; the first move is no knock.
        const bool settled = wheelHeightsSettled;
        wheelHeightsSettled = wheelHeightsSettled || fixedDeltaTime > 0.0f;
        auto check = [&](WheelCollider* w, float threshold, float& last) {
            if (!w) return;
            Vec3 p;
            Quat r;
            w->GetWorldPose(p, r);
            const float y = transform().inverseTransformPoint(p).y;
            if (settled && threshold < std::fabs(last - y)) knock->playOneShot(knock->clip());
            last = y;
        };
        check(mainWheel(0), sensImpactFR, lastRightFrontPositionY);
        check(mainWheel(1), sensImpactFL, lastLeftFrontPositionY);
        check(mainWheel(2), sensImpactRR, lastRightRearPositionY);
        check(mainWheel(3), sensImpactRL, lastLeftRearPositionY);
        const std::size_t extras =
            std::min({_wheels.extraWheels.size(), lastPositionYExtraWheels.size(),
                      sensImpactExtraWheels.size()});
        for (std::size_t i = 0; i < extras; ++i)
            check(_wheels.extraWheels[i].wheelCollider.get(), sensImpactExtraWheels[i],
                  lastPositionYExtraWheels[i]);
    }

    // 9. The blinker relay ticks while either indicator is on.
    if (AudioSource* blink = soundSource(flashingSoundAUD)) {
        if (rightBlinkersOn || leftBlinkersOn) {
            if (!blink->isPlaying() && !loopBlinkersOn) {
                loopBlinkersOn = true;
                blink->play();
            }
        } else {
            blink->stop();
            loopBlinkersOn = false;
        }
    }
}

}  // namespace sky
