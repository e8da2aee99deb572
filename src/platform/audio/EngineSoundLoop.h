#pragma once
// A looping engine hum whose pitch follows a speed the owner sets every frame: idle pitch at
// standstill, rising evenly to the top pitch at `topSpeed`. It plays through an audio source
// on its own object (added when missing), fully positional and without Doppler, so any
// moving thing can be given an engine in two lines.
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Fields.h"

namespace sky {

class AudioSource;

class EngineSoundLoop : public Component {
public:
    /// The clip looped; the library's "engine_loop" when none is set at awake.
    AudioClipPtr clip;
    float idlePitch = 0.5f;     ///< pitch at standstill
    float topPitch = 3.5f;      ///< pitch at topSpeed and above
    float topSpeed = 55.0f;     ///< m/s
    float volume = 0.8f;        ///< 0 - 1
    float minDistance = 10.0f;  ///< m
    float response = 5.0f;      ///< 1/s, how fast the pitch follows the speed

    /// Speed driving the pitch, m/s (its size counts, not its sign).
    void setSpeed(float metresPerSecond);
    float speed() const { return speed_; }
    /// The pitch the hum plays at now.
    float pitch() const { return pitch_; }
    /// The pitch a steady `metresPerSecond` settles at.
    float pitchForSpeed(float metresPerSecond) const;
    AudioSource* source() const { return source_; }

    void onAwake() override;
    void onUpdate() override;

    template <class V>
    void fields(V& v) {
        v("clip", clip);
        v("idlePitch", idlePitch);
        v("topPitch", topPitch);
        v("topSpeed", topSpeed);
        v("volume", volume);
        v("minDistance", minDistance);
        v("response", response);
    }

private:
    AudioSource* source_ = nullptr;
    float speed_ = 0.0f;
    float pitch_ = 0.5f;
};

}  // namespace sky
