/*
 * Drives an audio source as an engine hum whose pitch follows the speed given to setSpeed. onAwake
 * finds or adds the source and sets it up; onUpdate then moves the pitch towards pitchForSpeed and
 * keeps the source sounding.
 */
#include "platform/audio/EngineSoundLoop.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClips.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace sky {

void EngineSoundLoop::setSpeed(float metresPerSecond) {
    speed_ = std::isfinite(metresPerSecond) ? std::fabs(metresPerSecond) : 0.0f;
}

float EngineSoundLoop::pitchForSpeed(float metresPerSecond) const {
    const float top = topSpeed > 0.01f ? topSpeed : 0.01f;
    // Straight line between the two pitches: with the defaults, 27.5 m/s gives t = 0.5 and a pitch
    // of 2.0.
    const float t = std::clamp(std::fabs(metresPerSecond) / top, 0.0f, 1.0f);
    return idlePitch + (topPitch - idlePitch) * t;
}

void EngineSoundLoop::onAwake() {
    if (!clip) clip = AudioClips::get("engine_loop");
    source_ = getComponent<AudioSource>();
    if (!source_) source_ = &gameObject().addComponent<AudioSource>();
    pitch_ = pitchForSpeed(speed_);
    source_->setPlayOnAwake(false);
    source_->setClip(clip);
    source_->setLoop(true);
    source_->setSpatialBlend(1.0f);
    source_->setDopplerLevel(0.0f);
    source_->setMinDistance(minDistance);
    source_->setVolume(volume);
    source_->setPitch(pitch_);
    if (clip && source_->isActiveAndEnabled()) source_->play();
}

void EngineSoundLoop::onUpdate() {
    if (!source_ || source_->isDestroyed()) return;
    const float dt = engine().time().deltaTime;
    const float goal = pitchForSpeed(speed_);
    // Closes a share of the gap each frame, 10% at dt 0.02 and response 5. The clamp keeps a long
    // frame from overshooting the goal.
    pitch_ += (goal - pitch_) * std::clamp(dt * response, 0.0f, 1.0f);
    source_->setPitch(pitch_);
    source_->setVolume(volume);
    if (clip && !source_->isPlaying() && source_->isActiveAndEnabled()) source_->play();
}

}  // namespace sky
