/*
 * Keeps a source's plays, at most one main play and any number of one-shots, and times them by the
 * engine's real-time clock rather than by the device. advance() brings positions up to date and
 * drops finished plays, so methods that read positions or change pitch, loop or clip call it
 * first. Voices are only lent to plays by the AudioSystem: a play without one still runs and ends
 * on time. Changes to a position are left as a seek flag on the play.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/audio/AudioMath.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace sky {

namespace {
// Starts at 1 and grows; a main play restarted in place takes a new number as well.
std::uint64_t nextSerial() {
    static std::uint64_t serial = 0;
    return ++serial;
}
float finiteOr(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}
}  // namespace

AudioSource::~AudioSource() {
    if (system_) system_->sourceGone(*this);
}

void AudioSource::sanitize() {
    volume_ = std::clamp(finiteOr(volume_, 1.0f), 0.0f, 1.0f);
    pitch_ = audio::clampPitch(pitch_);
    // The minimum is settled first because the maximum is raised to it: 10 and 5 become 10 and 10.
    // It stays above zero, as rollOff() does not fade at all for a minimum of 0.
    minDistance_ = std::max(0.001f, finiteOr(minDistance_, 1.0f));
    maxDistance_ = std::max(minDistance_, finiteOr(maxDistance_, 500.0f));
    spatialBlend_ = std::clamp(finiteOr(spatialBlend_, 0.0f), 0.0f, 1.0f);
    dopplerLevel_ = std::clamp(finiteOr(dopplerLevel_, 1.0f), 0.0f, 5.0f);
}

void AudioSource::setClip(AudioClipPtr clip) {
    // Setting the same clip again leaves its play running. A different one ends the main play
    // without starting another, while one-shots go on with the clips they hold.
    if (clip == clip_) return;
    advance();
    for (auto it = plays_.begin(); it != plays_.end();) {
        if (!it->oneShot) {
            releaseVoice(*it);
            it = plays_.erase(it);
        } else {
            ++it;
        }
    }
    clip_ = std::move(clip);
}

void AudioSource::setVolume(float volume) {
    volume_ = volume;
    sanitize();
}

void AudioSource::setPitch(float pitch) {
    advance();  // the time played so far ran at the old pitch
    pitch_ = pitch;
    sanitize();
}

void AudioSource::setLoop(bool loop) {
    // Time already passed is judged by the old flag: a looping 2 s clip at 1.9 s, with 0.3 s
    // elapsed, wraps to 0.2 before looping is switched off, instead of ending.
    advance();
    loop_ = loop;
}

void AudioSource::setMinDistance(float metres) {
    minDistance_ = metres;
    sanitize();
}

void AudioSource::setMaxDistance(float metres) {
    maxDistance_ = metres;
    sanitize();
}

void AudioSource::setSpatialBlend(float blend) {
    spatialBlend_ = blend;
    sanitize();
}

void AudioSource::setDopplerLevel(float level) {
    dopplerLevel_ = level;
    sanitize();
}

double AudioSource::now() const {
    return engine().time().realtimeSinceStartup;
}

void AudioSource::attachToSystem() {
    if (system_) return;
    // With no AudioSystem the source stays unattached, and its plays are still timed.
    if (auto* audio = engine().system<AudioSystem>()) audio->sourceAdded(*this);
}

bool AudioSource::canPlay(const char* what) {
    if (isDestroyed()) return false;
    // Inside a scene build the object is not live yet; its plays start with it.
    if (isActiveAndEnabled() || engine().building()) return true;
    if (!warned_) {
        warned_ = true;
        Log::warning(std::string("audio source on \"") + gameObject().name() + "\": cannot " +
                     what + " while it is disabled or its object is inactive");
    }
    return false;
}

// Leaves the play in the list, so it goes on without a voice; calling it again does nothing.
void AudioSource::releaseVoice(Play& p) const {
    if (p.voice >= 0 && system_) system_->releaseVoice(p.voice);
    p.voice = -1;
    p.voicePaused = false;
}

void AudioSource::advance() const {
    const double t = now();
    double elapsed = t - clock_;
    // Moved on even when paused or idle, so that stretch is never charged to a later play.
    clock_ = t;
    if (paused_ || !(elapsed > 0.0) || plays_.empty()) return;
    // The product is clamped again, since pitch and Doppler together can pass the limit. At a rate
    // of 2, half a second moves a play by 1 s.
    const double rate = static_cast<double>(audio::clampPitch(pitch_ * dopplerPitch_));
    const double step = elapsed * rate;
    for (auto it = plays_.begin(); it != plays_.end();) {
        const double length = it->clip->length();
        it->position += step;
        bool loops = !it->oneShot && loop_;
        if (loops) {
            // Handles several loops at once: 5.5 s into a 2 s clip becomes 1.5 s.
            if (it->position >= length) it->position = std::fmod(it->position, length);
            ++it;
        } else if (it->position >= length) {
            // Over by the clock; the device still has the last moments on their way out.
            if (it->voice >= 0 && system_) system_->voiceEnded(it->voice);
            it->voice = -1;
            it = plays_.erase(it);
        } else {
            ++it;
        }
    }
}

void AudioSource::play() {
    if (!clip_ || !canPlay("play")) return;
    attachToSystem();
    // May remove a main play that has just run out; the loop below then finds none and a new one
    // is made. It runs before paused_ is cleared, so paused time is not counted.
    advance();
    paused_ = false;
    for (Play& p : plays_) {
        if (!p.oneShot) {
            // Restart in place: the device voice, if any, is told to seek.
            p.position = 0.0;
            p.seek = true;
            p.serial = nextSerial();
            return;
        }
    }
    Play p;
    p.clip = clip_;
    p.serial = nextSerial();
    plays_.insert(plays_.begin(), std::move(p));
}

void AudioSource::playOneShot(AudioClipPtr clip, float volumeScale) {
    if (!clip) {
        Log::warning("audio source on \"" + gameObject().name() +
                     "\": one-shot asked without a clip");
        return;
    }
    if (!canPlay("play a one-shot")) return;
    attachToSystem();
    advance();
    Play p;
    p.clip = std::move(clip);
    p.oneShot = true;
    // Unlike the source's volume, the scale may boost, up to 4 times.
    p.volumeScale = std::clamp(finiteOr(volumeScale, 1.0f), 0.0f, 4.0f);
    p.serial = nextSerial();
    plays_.push_back(std::move(p));
}

void AudioSource::stop() {
    // Voices go back before the list is cleared, because the plays hold the only record here of
    // which voices they have. One-shots stop too.
    for (Play& p : plays_) releaseVoice(p);
    plays_.clear();
    paused_ = false;
    clock_ = now();
}

void AudioSource::pause() {
    if (paused_) return;
    // Must come before the flag is set, as advance() moves nothing while paused.
    advance();
    paused_ = true;
}

void AudioSource::unPause() {
    if (!paused_) return;
    clock_ = now();  // time does not run while paused
    paused_ = false;
}

bool AudioSource::isPlaying() const {
    if (paused_) return false;
    // Without this, a play that ended since the last call would still count.
    advance();
    return !plays_.empty();
}

float AudioSource::time() const {
    advance();
    for (const Play& p : plays_)
        if (!p.oneShot) return static_cast<float>(p.position);
    return 0.0f;
}

void AudioSource::setTime(float seconds) {
    advance();
    for (Play& p : plays_) {
        if (p.oneShot) continue;
        double length = p.clip->length();
        double s = std::isfinite(seconds) ? static_cast<double>(seconds) : 0.0;
        // Stops just short of the end: 5 s into a 2 s clip gives 1.999999, so the play ends by the
        // clock at its next step. The inner max keeps the upper bound from going below zero for
        // tiny clips.
        p.position = std::clamp(s, 0.0, std::max(0.0, length - 1e-6));
        p.seek = true;
    }
}

int AudioSource::playCount() const {
    advance();
    return static_cast<int>(plays_.size());
}

// Counts voices as last assigned, without advancing, so a play already over by the clock may still
// be included.
int AudioSource::audiblePlayCount() const {
    int n = 0;
    for (const Play& p : plays_)
        if (p.voice >= 0) ++n;
    return n;
}

void AudioSource::onEnable() {
    attachToSystem();
    clock_ = now();
    hasLastPosition_ = false;
    if (playOnAwake_ && clip_) play();
}

void AudioSource::onDisable() {
    stop();
}

void AudioSource::onDestroy() {
    stop();
    // The destructor repeats this call if system_ is still set by then.
    if (system_) system_->sourceGone(*this);
}

}  // namespace sky
