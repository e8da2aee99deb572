#pragma once
// The audio side of the frame: once per frame, after destruction and scene loads, it moves
// the listener to the listener component heard now, works out what every play of every
// source should sound like, and hands the device voices to the plays that matter most.
//
// Who is heard: the listener on the object of the camera that renders, when it has one;
// otherwise the listener enabled last. With none the ears stay at the origin facing +Z.
//
// Add the system before building scenes: sources started before it exists are heard from
// their next play on.
//
// Loudness and direction are computed here, not by OpenAL: gain = volume x one-shot scale x
// the blended roll-off (see AudioMath.h), pitch = source pitch x Doppler, direction in the
// listener's frame. That keeps spatial blend and per-source Doppler levels exact, which
// OpenAL has no notion of, and lets the silent device make the same choices.
//
// Voices: the device mixes a fixed number of plays (64 by default). When more are under
// way the quietest give way first, then the farthest, then the latest started (a play that
// already has a voice counts 2 dB louder, so near-equal sounds do not swap); a play that
// loses its voice runs on inaudibly and takes a voice again, at the right place in its clip,
// when one frees up.
//
// Ends: a play that runs to the end of its clip is over for its source at once, but its
// voice stays with the device until the device has played it out (the last few hundredths
// of a second are still on their way to the output when the clock reaches the end), and
// only then is it handed to another play. Stopping a source silences it at once.
//
// Filters: a low-pass or distortion filter on a source's object acts on that source; on the
// listener's object it acts on everything heard. Two low-passes in a row multiply their
// high-frequency gains. Distortion runs on an EFX effect whose output has no direction, so
// a distorted play is heard from the front (fine for the cab cameras, which use it).
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "platform/core/EngineSystem.h"
#include "platform/core/MathUtil.h"

namespace sky {

class AudioListener;
class AudioSource;
class Engine;

class AudioSystem : public EngineSystem {
public:
    explicit AudioSystem(const AudioOptions& options = {});
    ~AudioSystem() override;

    AudioDevice& device() { return device_; }
    const AudioDevice& device() const { return device_; }

    /// The listener heard in the latest update; null when none.
    AudioListener* activeListener() const { return heard_; }
    /// Plays that had a device voice after the latest update.
    int audiblePlays() const { return audible_; }
    /// Plays under way after the latest update (audible or not).
    int activePlays() const { return active_; }

    /// Brings the device up to date now (the frame does it at its end).
    void update(Engine& engine);

    void onEndOfFrame(Engine& engine) override { update(engine); }
    void onApplicationPause(Engine&, bool paused) override { device_.pauseOutput(paused); }

private:
    friend class AudioSource;
    friend class AudioListener;

    struct Candidate {
        AudioSource* source;
        int play;        // index into the source's plays
        float priority;  // what the listener hears, before the listener's own volume
        float rank;      // priority, with a bonus for holding a voice already
        float distance;
    };
    struct ListenerState {
        Vec3 position{0.0f};
        Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        Vec3 velocity{0.0f};
        float gainHf = 1.0f;
        float distortion = 0.0f;
    };

    void sourceAdded(AudioSource& source);
    void sourceGone(AudioSource& source);
    void releaseVoice(int voice);
    /// The play on `voice` reached its clip's end: the device plays it out, then it is free.
    void voiceEnded(int voice);
    /// Frees the voices that have played out (or overstayed); `needed` more are freed
    /// early, oldest first, when plays are waiting for voices.
    void collectEndedVoices(double now, std::size_t needed);
    void listenerEnabled(AudioListener& listener);
    void listenerDisabled(AudioListener& listener);

    AudioListener* chooseListener(const Engine& engine);
    ListenerState listenerState(float dt);

    AudioDevice device_;
    std::vector<AudioSource*> sources_;
    std::vector<AudioListener*> listeners_;  // enabled ones, oldest first
    std::vector<char> voiceBusy_;
    struct Ending {
        int voice;
        double since;  // real time the clip ended by the clock
    };
    std::vector<Ending> ending_;  // voices playing out their clip's last moments, oldest first
    std::vector<Candidate> candidates_;  // kept between frames to spare allocations
    AudioListener* heard_ = nullptr;
    Vec3 lastListenerPosition_{0.0f};
    bool hasLastListener_ = false;
    bool searchedListeners_ = false;
    double lastUpdate_ = -1.0;
    int audible_ = 0;
    int active_ = 0;
};

}  // namespace sky
