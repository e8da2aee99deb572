// What the player would hear, checked on recordings: each case opens a recording device,
// plays for a fraction of a second of frame time (the recording is mixed by the frames'
// clock, not the wall clock), closes it and measures the recording per channel.
//
// Where something happened is still read from the recording rather than from the frame it
// was asked in, so each case checks what reached the file, not what it meant to do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <memory>
#include <tuple>

#include "MixMeasure.h"
#include "platform/audio/AudioDistortionFilter.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioLowPassFilter.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/WavFile.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Transform.h"
#include "support/TestSupport.h"

namespace sky {
namespace {

constexpr int kRate = 44100;

// OpenAL reads its configuration once per process, so every recording of this program
// goes to the same file.
const std::string& capturePath() {
    static const std::string path = test::tempDir("audio-capture") + "/mix.wav";
    return path;
}

AudioClipPtr tone(double hz, double seconds = 1.0, float amplitude = 0.5f) {
    std::vector<float> s(static_cast<std::size_t>(seconds * kRate));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = amplitude * static_cast<float>(std::sin(2.0 * 3.14159265358979 * hz *
                                                       static_cast<double>(i) / kRate));
    return AudioClip::fromFloats("tone", s, 1, kRate);
}

AudioClipPtr whiteNoise() {
    Random rng(7);
    std::vector<float> s(kRate);
    for (float& x : s) x = rng.range(-0.5f, 0.5f);
    return AudioClip::fromFloats("noise", s, 1, kRate);
}

class Recording {
public:
    Recording() {
        AudioListener::setVolume(1.0f);
        engine_ = std::make_unique<Engine>();
        AudioOptions options;
        options.outputFile = capturePath();
        audio_ = &engine_->addSystem<AudioSystem>(options);
        ears_ = &engine_->createObject("Ears");
        ears_->addComponent<AudioListener>();
    }
    bool recording() const { return audio_->device().output() == AudioOutput::File; }
    Engine& engine() { return *engine_; }
    GameObject& ears() { return *ears_; }

    AudioSource& source(const AudioClipPtr& clip, Vec3 position, float blend, bool loop = true) {
        GameObject& o = engine_->createObject("Speaker");
        o.transform().setPosition(position);
        auto& s = o.addComponent<AudioSource>();
        s.setPlayOnAwake(false);
        s.setClip(clip);
        s.setLoop(loop);
        s.setSpatialBlend(blend);
        s.setDopplerLevel(0.0f);
        return s;
    }

    /// Runs frames of kFrame until `seconds` of frame time have passed since the recording
    /// began.
    void runUntil(double seconds) {
        while (now() < seconds - 1e-9) engine_->runFrame(kFrame);
    }

    /// Frame time since the recording began, s.
    double now() const { return engine_->time().realtimeSinceStartup; }

    /// Closes the device and reads back what it wrote.
    WavData finish() {
        engine_.reset();
        WavData wav;
        std::string error;
        EXPECT_TRUE(readWavFile(capturePath(), wav, error)) << error;
        EXPECT_EQ(wav.channels, 2);
        EXPECT_EQ(wav.frequency, kRate);
        return wav;
    }

private:
    static constexpr float kFrame = 1.0f / 120.0f;  // s

    std::unique_ptr<Engine> engine_;
    AudioSystem* audio_ = nullptr;
    GameObject* ears_ = nullptr;
};

std::vector<float> window(const std::vector<float>& s, double from, double to) {
    auto a = std::min(s.size(), static_cast<std::size_t>(from * kRate));
    auto b = std::min(s.size(), static_cast<std::size_t>(to * kRate));
    return std::vector<float>(s.begin() + static_cast<long>(a), s.begin() + static_cast<long>(b));
}

/// The level of a recording step by step: the RMS of each `span`-second stretch, or with `hz`
/// the strength of that tone in it, one value every `step` seconds.
class Track {
public:
    Track(const std::vector<float>& s, double hz = 0.0, double span = 0.04, double step = 0.01)
        : step_(step), span_(span) {
        for (double t = 0.0; (t + span) * kRate <= static_cast<double>(s.size()); t += step) {
            const auto part = window(s, t, t + span);
            levels_.push_back(hz > 0.0 ? test::toneAmplitude(part, hz, kRate) : test::rms(part));
            peak_ = std::max(peak_, levels_.back());
        }
    }
    float peak() const { return peak_; }
    /// Seconds into the recording of the first stretch from `from` on that is louder (or, for
    /// firstBelow, quieter) than `fraction` of the peak; -1 when there is none.
    double firstAbove(double fraction, double from = 0.0) const {
        return find(fraction, from, true);
    }
    double firstBelow(double fraction, double from = 0.0) const {
        return find(fraction, from, false);
    }
    /// Seconds into the recording of the last stretch louder than `fraction` of the peak.
    double lastAbove(double fraction) const {
        for (std::size_t i = levels_.size(); i-- > 0;)
            if (levels_[i] > fraction * peak_) return at(i);
        return -1.0;
    }

private:
    double at(std::size_t i) const { return static_cast<double>(i) * step_ + span_ / 2; }
    double find(double fraction, double from, bool above) const {
        for (std::size_t i = 0; i < levels_.size(); ++i)
            if (at(i) >= from && (levels_[i] > fraction * peak_) == above) return at(i);
        return -1.0;
    }

    double step_, span_;
    float peak_ = 0.0f;
    std::vector<float> levels_;
};

double lengthOf(const std::vector<float>& s) {
    return static_cast<double>(s.size()) / kRate;
}

#define REQUIRE_RECORDING(r)                                                \
    do {                                                                    \
        if (!(r).recording()) GTEST_FAIL() << "the recording did not open"; \
    } while (0)

TEST(AudioCapture, PitchTwoDoublesTheFrequency) {
    for (float pitch : {2.0f, 0.5f}) {
        Recording r;
        REQUIRE_RECORDING(r);
        AudioSource& s = r.source(tone(440.0), Vec3(0.0f), 0.0f);
        s.setPitch(pitch);
        s.play();
        r.runUntil(0.5);
        WavData wav = r.finish();
        auto left = test::soundingPart(wav.channel(0), 0.01f, 0.15);
        ASSERT_GT(left.size(), 4000u);
        EXPECT_NEAR(test::zeroCrossingFrequency(left, kRate), 440.0 * pitch, 440.0 * pitch * 0.01)
            << "pitch " << pitch;
    }
}

TEST(AudioCapture, SourceToTheRightIsLouderOnTheRight) {
    // Two tones at once, one on each side; each channel is measured at both frequencies.
    Recording r;
    REQUIRE_RECORDING(r);
    r.source(tone(500.0), Vec3(5.0f, 0.0f, 0.0f), 1.0f).play();   // right
    r.source(tone(700.0), Vec3(-5.0f, 0.0f, 0.0f), 1.0f).play();  // left
    for (auto* s : r.engine().findObjectsOfType<AudioSource>()) s->setMinDistance(10.0f);
    r.runUntil(0.5);
    WavData wav = r.finish();
    auto left = test::soundingPart(wav.channel(0), 0.01f, 0.15);
    auto right = test::soundingPart(wav.channel(1), 0.01f, 0.15);
    ASSERT_GT(left.size(), 4000u);
    ASSERT_GT(right.size(), 4000u);
    const float rightTone = test::decibels(test::toneAmplitude(right, 500, kRate) /
                                           test::toneAmplitude(left, 500, kRate));
    const float leftTone = test::decibels(test::toneAmplitude(left, 700, kRate) /
                                          test::toneAmplitude(right, 700, kRate));
    EXPECT_GT(rightTone, 6.0f);
    EXPECT_GT(leftTone, 6.0f);
    // The panning is symmetric: each tone is as loud on its own side.
    EXPECT_NEAR(test::decibels(test::toneAmplitude(right, 500, kRate) /
                               test::toneAmplitude(left, 700, kRate)),
                0.0f, 0.5f);
}

TEST(AudioCapture, FourTimesTheMinimumDistanceIsTwelveDecibelsDown) {
    // Inverse distance with the minimum distance as reference: 2 m -> full, 8 m -> 1/4.
    Recording r;
    REQUIRE_RECORDING(r);
    AudioSource& near = r.source(tone(500.0), Vec3(0.0f, 0.0f, 2.0f), 1.0f);
    AudioSource& far = r.source(tone(700.0), Vec3(0.0f, 0.0f, 8.0f), 1.0f);
    near.setMinDistance(2.0f);
    far.setMinDistance(2.0f);
    near.play();
    far.play();
    r.runUntil(0.5);
    WavData wav = r.finish();
    auto left = test::soundingPart(wav.channel(0), 0.01f, 0.15);
    ASSERT_GT(left.size(), 4000u);
    const float drop = test::decibels(test::toneAmplitude(left, 700, kRate) /
                                      test::toneAmplitude(left, 500, kRate));
    EXPECT_NEAR(drop, -12.04f, 1.0f);
}

TEST(AudioCapture, LowPassAt4kHzTakesTwelveDecibelsOffAbove8kHz) {
    enum class Where { Nowhere, OnSource, OnListener };
    auto measure = [](Where where) {
        Recording r;
        EXPECT_TRUE(r.recording());
        AudioSource& s = r.source(whiteNoise(), Vec3(0.0f), 0.0f);
        GameObject* host = where == Where::OnSource     ? &s.gameObject()
                           : where == Where::OnListener ? &r.ears()
                                                        : nullptr;
        if (host) {
            auto& lp = host->addComponent<AudioLowPassFilter>();
            lp.setCutoffFrequency(4000.0f);
            lp.setLowpassResonanceQ(1.0f);
        }
        s.play();
        // A frame of no length starts the noise on its first sample, so both recordings hear
        // the same stretch of the clip.
        r.engine().runFrame(0.0f);
        r.runUntil(0.45);
        WavData wav = r.finish();
        auto left = test::soundingPart(wav.channel(0), 0.02f, 0.15);
        EXPECT_GT(left.size(), 4000u);
        return std::pair{
            static_cast<float>(std::sqrt(test::bandEnergy(left, 8000.0, 22050.0, kRate))),
            static_cast<float>(std::sqrt(test::bandEnergy(left, 0.0, 2000.0, kRate)))};
    };
    const auto [cleanHigh, cleanAll] = measure(Where::Nowhere);
    ASSERT_GT(cleanHigh, 0.05f);
    for (Where where : {Where::OnSource, Where::OnListener}) {
        const auto [high, all] = measure(where);
        EXPECT_LT(test::decibels(high / cleanHigh), -12.0f) << static_cast<int>(where);
        // Below 2 kHz it stays: it is a filter, not a volume knob.
        EXPECT_GT(test::decibels(all / cleanAll), -1.5f) << static_cast<int>(where);
        std::printf("low-pass %s: %.1f dB above 8 kHz, %.1f dB below 2 kHz\n",
                    where == Where::OnSource ? "on the source" : "on the listener",
                    test::decibels(high / cleanHigh), test::decibels(all / cleanAll));
    }
}

TEST(AudioCapture, DistortionAddsOvertonesToAPureTone) {
    auto overtones = [](float level) {
        Recording r;
        EXPECT_TRUE(r.recording());
        if (level > 0.0f) r.ears().addComponent<AudioDistortionFilter>().setDistortionLevel(level);
        r.source(tone(441.0, 1.0, 0.8f), Vec3(0.0f), 0.0f).play();
        r.runUntil(0.45);
        WavData wav = r.finish();
        auto left = test::soundingPart(wav.channel(0), 0.02f, 0.15);
        EXPECT_GT(left.size(), 4000u);
        const float fundamental = test::toneAmplitude(left, 441.0, kRate);
        float harmonics = 0.0f;
        for (int k = 2; k <= 5; ++k) harmonics += test::toneAmplitude(left, 441.0 * k, kRate);
        std::printf("distortion %.2f: tone %.3f, overtones %.1f dB under it\n", level, fundamental,
                    test::decibels(harmonics / fundamental));
        return std::pair{test::decibels(harmonics / fundamental), fundamental};
    };
    const auto [clean, cleanTone] = overtones(0.0f);
    const auto [rough, roughTone] = overtones(0.1f);
    EXPECT_LT(clean, -50.0f);
    EXPECT_GT(rough, clean + 20.0f);  // the cab cameras' setting is heard...
    EXPECT_GT(test::decibels(roughTone / cleanTone), -6.0f);  // ...without losing the sound
}

TEST(AudioCapture, MuteSilencesWithoutStopping) {
    Recording r;
    REQUIRE_RECORDING(r);
    AudioSource& s = r.source(tone(440.0), Vec3(0.0f), 0.0f);
    s.play();
    r.runUntil(0.3);
    s.setMute(true);
    r.runUntil(r.now() + 0.5);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_GT(s.time(), 0.75f);  // its clock ran on while muted
    s.setMute(false);
    r.runUntil(r.now() + 0.3);
    WavData wav = r.finish();
    const auto left = wav.channel(0);
    const Track level(left, 0.0, 0.01);
    const double on = level.firstAbove(0.5);
    const double muted = level.firstBelow(0.5, on);
    const double unmuted = level.firstAbove(0.5, muted);
    ASSERT_GE(on, 0.0) << "never heard";
    ASSERT_GT(muted, on) << "never muted";
    ASSERT_GT(unmuted, muted) << "never heard again";
    EXPECT_GT(unmuted - muted, 0.3) << "muted for half a second";
    const float before = test::rms(window(left, on + 0.05, muted - 0.03));
    const float silence = test::rms(window(left, muted + 0.03, unmuted - 0.03));
    const float after = test::rms(window(left, unmuted + 0.05, lengthOf(left) - 0.03));
    EXPECT_GT(before, 0.1f);
    EXPECT_LT(silence, before * 0.001f);
    EXPECT_NEAR(after, before, before * 0.1f);
}

TEST(AudioCapture, TwoOneShotsOnOneSourceOverlap) {
    Recording r;
    REQUIRE_RECORDING(r);
    AudioSource& s = r.source(nullptr, Vec3(0.0f), 0.0f, false);
    // Each one-shot is handed to the device at once by a frame of no length: a voice starts
    // as far into its clip as the source's clock has gone when it reaches the device.
    r.runUntil(0.05);  // the measure needs a stretch of silence before the first
    s.playOneShot(tone(500.0, 1.2));
    r.engine().runFrame(0.0f);
    const double firstAt = r.now();
    r.runUntil(firstAt + 0.3);
    s.playOneShot(tone(700.0, 0.5));
    r.engine().runFrame(0.0f);
    const double secondAt = r.now();
    r.runUntil(secondAt + 0.1);
    EXPECT_EQ(s.playCount(), 2);
    r.runUntil(std::max(firstAt + 1.2, secondAt + 0.5) + 0.15);
    EXPECT_FALSE(s.isPlaying());
    WavData wav = r.finish();
    const auto left = wav.channel(0);
    const Track first(left, 500.0), second(left, 700.0);
    const double firstOn = first.firstAbove(0.5), firstOff = first.lastAbove(0.5);
    const double secondOn = second.firstAbove(0.5), secondOff = second.lastAbove(0.5);
    ASSERT_GE(firstOn, 0.0);
    ASSERT_GT(secondOn, firstOn + 0.1) << "the second starts later";
    ASSERT_LT(secondOff, firstOff - 0.2) << "and ends first";
    // Each sounds for its own length: the other neither cuts nor stretches it.
    for (const auto& [on, off, length] :
         {std::tuple{firstOn, firstOff, 1.2}, std::tuple{secondOn, secondOff, 0.5}}) {
        EXPECT_GT(off - on, length - 0.03) << length;
        EXPECT_LT(off - on, length + 0.03) << length;
    }
    const float alone =
        test::toneAmplitude(window(left, firstOn + 0.05, secondOn - 0.05), 500, kRate);
    EXPECT_GT(alone, 0.2f);
    // While both sound, both tones are there at full strength.
    const auto both = window(left, secondOn + 0.05, secondOff - 0.05);
    EXPECT_NEAR(test::toneAmplitude(both, 500, kRate), alone, alone * 0.05f);
    EXPECT_NEAR(test::toneAmplitude(both, 700, kRate), alone, alone * 0.05f);
    // The second has ended; the first goes on alone.
    const auto last = window(left, secondOff + 0.05, firstOff - 0.05);
    EXPECT_LT(test::toneAmplitude(last, 700, kRate), 0.02f);
    EXPECT_NEAR(test::toneAmplitude(last, 500, kRate), alone, alone * 0.05f);
}

// A voice started between frames begins as far into its clip as frame time has gone, which
// is rarely a whole number of samples. The mixer must still play the clip's own samples:
// interpolated halfway between them, the top octaves lose several decibels.
TEST(AudioCapture, AVoiceStartedBetweenSamplesKeepsItsHighFrequencies) {
    const AudioClipPtr noise = whiteNoise();
    std::vector<float> clip(noise->samples().begin(), noise->samples().end());
    const double clipTilt = std::sqrt(test::bandEnergy(clip, 8000.0, 22050.0, kRate) /
                                      test::bandEnergy(clip, 0.0, 2000.0, kRate));
    // Offsets of a half and a quarter sample (and a whole one, for reference).
    for (double samples : {1.5, 2.25, 2.0}) {
        Recording r;
        REQUIRE_RECORDING(r);
        AudioSource& s = r.source(noise, Vec3(0.0f), 0.0f);
        s.play();
        r.engine().runFrame(static_cast<float>(samples / kRate));
        r.runUntil(0.45);
        WavData wav = r.finish();
        auto left = test::soundingPart(wav.channel(0), 0.02f, 0.15);
        ASSERT_GT(left.size(), 4000u);
        const double tilt = std::sqrt(test::bandEnergy(left, 8000.0, 22050.0, kRate) /
                                      test::bandEnergy(left, 0.0, 2000.0, kRate));
        EXPECT_NEAR(test::decibels(static_cast<float>(tilt / clipTilt)), 0.0f, 0.5f)
            << "started " << samples << " samples in";
    }
}

/// Seconds from the first to the last sample louder than `threshold`.
double audibleLength(const std::vector<float>& s, float threshold) {
    const auto loud = [&](float x) { return std::fabs(x) > threshold; };
    const auto first = std::find_if(s.begin(), s.end(), loud);
    const auto last = std::find_if(s.rbegin(), s.rend(), loud);
    if (first == s.end()) return 0.0;
    return static_cast<double>(std::distance(first, last.base())) / kRate;
}

// A one-shot is heard to its last sample: the sound on its way through the output when the
// source's clock reaches the clip's end is not cut off.
TEST(AudioCapture, OneShotsPlayToTheirEnd) {
    for (double length : {1.2, 0.5, 0.13}) {
        Recording r;
        REQUIRE_RECORDING(r);
        AudioSource& s = r.source(nullptr, Vec3(0.0f), 0.0f, false);
        r.runUntil(0.05);
        s.playOneShot(tone(500.0, length));
        r.engine().runFrame(0.0f);  // handed to the device on its first sample
        const double at = r.now();
        r.runUntil(at + length + 0.3);
        EXPECT_FALSE(s.isPlaying());
        WavData wav = r.finish();
        EXPECT_NEAR(audibleLength(wav.channel(0), 0.05f), length, 0.004) << length << " s clip";
    }
}

TEST(AudioCapture, ListenerVolumeScalesEverything) {
    auto loudness = [](float volume) {
        Recording r;
        EXPECT_TRUE(r.recording());
        AudioListener::setVolume(volume);
        r.source(tone(440.0), Vec3(0.0f), 0.0f).play();
        r.source(tone(660.0), Vec3(3.0f, 0.0f, 1.0f), 1.0f).play();
        r.runUntil(0.4);
        WavData wav = r.finish();
        AudioListener::setVolume(1.0f);
        // Measured where it sounds; with nothing sounding, over the whole recording.
        const auto heard = [](const std::vector<float>& channel) {
            const auto part = test::soundingPart(channel, 1e-3f, 0.15);
            return test::rms(part.empty() ? channel : part);
        };
        return heard(wav.channel(0)) + heard(wav.channel(1));
    };
    const float full = loudness(1.0f);
    ASSERT_GT(full, 0.1f);
    for (float volume : {0.5f, 0.25f})
        EXPECT_NEAR(test::decibels(loudness(volume) / full), test::decibels(volume), 0.5f)
            << volume;
    EXPECT_LT(loudness(0.0f), full * 0.001f);
}

TEST(AudioCapture, LoopKeepsPlayingThroughASceneLoadWhenItsObjectSurvives) {
    Recording r;
    REQUIRE_RECORDING(r);
    AudioSource* music = nullptr;
    AudioSource* local = nullptr;
    r.engine().scenes().add("First", 0, [&](Engine& e) {
        GameObject& m = e.createObject("Soundtrack");
        music = &m.addComponent<AudioSource>();
        music->setClip(tone(500.0));
        music->setLoop(true);
        e.keepAcrossLoads(m);
        GameObject& l = e.createObject("LevelOnly");
        local = &l.addComponent<AudioSource>();
        local->setClip(tone(700.0));
        local->setLoop(true);
        return true;
    });
    r.engine().scenes().add("Second", 1, [](Engine&) { return true; });
    ASSERT_TRUE(r.engine().loadSceneNow("First"));
    r.runUntil(0.3);
    ASSERT_TRUE(r.engine().loadScene("Second"));
    r.runUntil(0.32);
    const double loadedAt = r.now();
    r.runUntil(loadedAt + 0.45);
    ASSERT_NE(r.engine().find("Soundtrack"), nullptr);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(r.engine().find("LevelOnly"), nullptr);
    WavData wav = r.finish();
    const auto left = wav.channel(0);
    const Track kept(left, 500.0), dropped(left, 700.0);
    const double on = kept.firstAbove(0.5);
    const double droppedOff = dropped.lastAbove(0.5);
    const double end = lengthOf(left);
    ASSERT_GE(on, 0.0) << "the soundtrack never sounded";
    ASSERT_GT(droppedOff, on + 0.1) << "the level's own sound never sounded";
    const float steady =
        test::toneAmplitude(window(left, on + 0.05, droppedOff - 0.05), 500, kRate);
    EXPECT_GT(steady, 0.2f);
    // The level's own sound stopped with its scene, well before the recording ended...
    EXPECT_GT(end - droppedOff, 0.3);
    auto later = window(left, droppedOff + 0.05, end - 0.02);
    EXPECT_LT(test::toneAmplitude(later, 700, kRate), 0.01f);
    EXPECT_GT(test::toneAmplitude(later, 500, kRate), steady * 0.9f);
    // ...and the soundtrack has no gap anywhere across the load, in 20 ms steps.
    for (double t = on + 0.02; t + 0.02 < end - 0.02; t += 0.02)
        EXPECT_GT(test::rms(window(left, t, t + 0.02)), steady * 0.5f) << "at " << t << " s";
}

}  // namespace
}  // namespace sky
