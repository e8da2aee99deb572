#pragma once
// A sound emitter on a scene object.
//
// What a source is doing (playing, where in the clip, which one-shots are still sounding)
// is kept here on the engine's real-time clock, not read back from the sound device. So a
// headless run and a run with speakers agree, the silent device behaves like a real one,
// and a play that had to give up its device voice (see AudioSystem) carries on inaudibly
// and comes back at the right place.
//
// A source stops when it is disabled or its object is deactivated or destroyed. Play and
// one-shot requests on a disabled source are refused with a warning (once per source).
#include <cstdint>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/MathUtil.h"

namespace sky {

class AudioSystem;

class AudioSource final : public Component {
public:
    AudioSource() = default;
    ~AudioSource() override;

    const AudioClipPtr& clip() const { return clip_; }
    /// A different clip stops the main play (one-shots carry on).
    void setClip(AudioClipPtr clip);
    float volume() const { return volume_; }
    void setVolume(float volume);  ///< 0 - 1
    float pitch() const { return pitch_; }
    /// Playback rate; held to what OpenAL allows (see AudioMath.h).
    void setPitch(float pitch);
    bool loop() const { return loop_; }
    void setLoop(bool loop);
    /// Within this distance the source is heard at full volume; beyond it the volume falls
    /// as minDistance / distance.
    float minDistance() const { return minDistance_; }
    void setMinDistance(float metres);
    /// Beyond this distance the volume stops falling.
    float maxDistance() const { return maxDistance_; }
    void setMaxDistance(float metres);
    /// 0 = heard the same everywhere (no direction, no roll-off), 1 = fully positional.
    float spatialBlend() const { return spatialBlend_; }
    void setSpatialBlend(float blend);
    /// Scales the pitch shift of relative motion; 0 = none.
    float dopplerLevel() const { return dopplerLevel_; }
    void setDopplerLevel(float level);
    /// Plays the clip whenever the source comes to life (wakes, or is enabled again).
    bool playOnAwake() const { return playOnAwake_; }
    void setPlayOnAwake(bool play) { playOnAwake_ = play; }
    /// Silences the source without stopping it: time runs on, isPlaying stays true.
    bool mute() const { return mute_; }
    void setMute(bool mute) { mute_ = mute; }

    /// Plays the clip from the start (restarting the main play if it is under way).
    void play();
    /// Plays `clip` once over whatever else this source is playing, at volume x
    /// `volumeScale`; it follows the source's pitch, position and mute.
    void playOneShot(AudioClipPtr clip, float volumeScale = 1.0f);
    /// Stops the main play and every one-shot.
    void stop();
    void pause();
    void unPause();
    bool isPaused() const { return paused_; }
    /// The main play or a one-shot is under way and not paused.
    bool isPlaying() const;
    /// Seconds into the clip of the main play (0 when there is none).
    float time() const;
    void setTime(float seconds);

    /// Plays under way (main and one-shots), and how many of them the device mixes now.
    int playCount() const;
    int audiblePlayCount() const;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    template <class V>
    void fields(V& v) {
        v("clip", clip_);
        v("volume", volume_);
        v("pitch", pitch_);
        v("loop", loop_);
        v("minDistance", minDistance_);
        v("maxDistance", maxDistance_);
        v("spatialBlend", spatialBlend_);
        v("dopplerLevel", dopplerLevel_);
        v("playOnAwake", playOnAwake_);
        v("mute", mute_);
        if constexpr (V::reading) sanitize();
    }

private:
    friend class AudioSystem;

    struct Play {
        AudioClipPtr clip;
        double position = 0.0;  // s into the clip
        float volumeScale = 1.0f;
        bool oneShot = false;
        bool seek = false;  // position changed by hand; the device must follow
        int voice = -1;     // device voice, -1 while inaudible
        bool voicePaused = false;
        std::uint64_t serial = 0;  // order of starting, for stable voice choices
    };

    void sanitize();
    bool canPlay(const char* what);
    /// Brings every play up to the engine's real time; ended plays are dropped.
    void advance() const;
    double now() const;
    void releaseVoice(Play& p) const;
    void attachToSystem();

    AudioClipPtr clip_;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool loop_ = false;
    float minDistance_ = 1.0f;    ///< m
    float maxDistance_ = 500.0f;  ///< m
    float spatialBlend_ = 0.0f;
    float dopplerLevel_ = 1.0f;  ///< 0 - 5
    bool playOnAwake_ = true;
    bool mute_ = false;

    mutable std::vector<Play> plays_;
    mutable double clock_ = 0.0;  // real time the plays were last advanced to
    bool paused_ = false;
    bool warned_ = false;
    float dopplerPitch_ = 1.0f;  // set by the audio system every frame
    Vec3 lastPosition_{0.0f};
    bool hasLastPosition_ = false;
    AudioSystem* system_ = nullptr;
};

}  // namespace sky
