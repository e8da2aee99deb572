#pragma once
// The sound device: OpenAL Soft with EFX, or a silent stand-in.
//
// Output, chosen when the device opens:
// - Speakers: the default OpenAL device.
// - File: with an output file (--audio-out FILE.wav) OpenAL Soft's loopback device takes the
//   place of the sound card and the whole mix is recorded (44.1 kHz stereo, 32-bit float).
//   No sound card is needed. The mix is rendered by the game's clock, not the wall clock:
//   each frame, advance() renders the stretch of time the frame took, so a recording is the
//   same however fast the machine runs and whatever else it is doing.
//   The recording is written under a temporary name beside the file and put in place when
//   the device closes, once its sizes show it whole; a recording that failed (a full disk)
//   is removed, so no partial file is ever left under the name asked for. A device (a pipe,
//   /dev/full) is written directly. Failures are in recordingError().
// - Silent: with --nosound, when no device opens (a machine without a sound card), or when
//   a recording cannot be made. No OpenAL call is made at all; every voice call is accepted
//   and does nothing. A missing device is logged once per process; a recording that cannot
//   be made is not, and is left to the asker (recordingError()). What the sound library
//   prints while a device is tried is held back when none opens, so the game's notice is
//   what a player reads.
//
// The device owns a fixed set of voices (OpenAL sources). AudioSystem decides which plays
// get them; the device only mirrors what it is told, skipping settings that did not change.
#include <memory>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/core/MathUtil.h"

namespace sky {

enum class AudioOutput { Speakers, File, Silent };

struct AudioOptions {
    bool noSound = false;    ///< --nosound
    std::string outputFile;  ///< --audio-out FILE.wav; empty = speakers
    int voices = 64;         ///< sounds mixed at once, 1 - 255
};

/// What one voice should sound like. Loudness and direction are worked out by AudioSystem;
/// the device only plays them out (OpenAL's own distance model and Doppler are off).
struct VoiceParams {
    float gain = 1.0f;
    float pitch = 1.0f;
    /// Direction of the sound in OpenAL's listener frame (see audio::toOpenAl), unit length.
    Vec3 direction{0.0f, 0.0f, -1.0f};
    bool spatialize = false;  ///< false: no direction at all (2D)
    bool loop = false;
    float gainHf = 1.0f;      ///< EFX low-pass gain, 1 = unfiltered
    float distortion = 0.0f;  ///< distortion level, 0 = clean

    bool operator==(const VoiceParams&) const = default;
};

class AudioDevice {
public:
    AudioDevice();
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    /// Opens according to `options`; always ends with a usable device (silent at worst).
    void open(const AudioOptions& options);
    /// Closes the device; a recording under way is completed and put under its name.
    void close();
    /// Closes the device and throws away a recording under way (a run that was refused).
    void discardRecording();
    /// Why the recording asked for could not be made (at open) or kept (at close, logged
    /// then as well); empty when it was, or none was asked for.
    const std::string& recordingError() const;

    AudioOutput output() const;
    bool isSilent() const { return output() == AudioOutput::Silent; }
    /// The OpenAL device's name, or why the device is silent.
    const std::string& description() const;
    int voiceCount() const;
    /// Filters work (EFX is present). Without it filter settings are ignored.
    bool hasEfx() const;
    /// OpenAL objects in use, for leak checks: buffers and distortion effect slots.
    int bufferCount() const;
    int effectSlotCount() const;

    /// Frees the device copies of clips nobody holds any more.
    void endFrame();
    /// A recording moves on by `seconds`: the mix of that stretch, with the voices as they
    /// are set now, is rendered and written. Speakers play on their own clock and ignore it.
    void advance(double seconds);
    /// The listener's volume: scales everything heard, effects included.
    void setListenerGain(float gain);
    void setVoice(int voice, const VoiceParams& params);
    /// Starts `clip` on the voice `offset` seconds in, with `params` applied first.
    void startVoice(int voice, const AudioClipPtr& clip, double offset, const VoiceParams& params);
    void seekVoice(int voice, double offset);
    /// Lets the voice play to the end of its clip and stop there (no more looping).
    void playOutVoice(int voice);
    /// The voice is still playing (or paused) its clip; false once it has played it out,
    /// and always on the silent device.
    bool voiceSounding(int voice);
    void pauseVoice(int voice, bool paused);
    void stopVoice(int voice);
    /// Suspends all output while the app is in the background.
    void pauseOutput(bool paused);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sky
