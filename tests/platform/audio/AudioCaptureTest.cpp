// What the player would hear, checked on OpenAL Soft's file writer: each case opens a
// recording device, plays for a fraction of a second of real time (the writer runs on the
// wall clock, like a sound card), closes it and measures the recording per channel.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>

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
        start_ = Clock::now();
        last_ = start_;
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

    /// Runs frames until `seconds` of wall time have passed since the recording began.
    void runUntil(double seconds) {
        while (elapsed(Clock::now()) < seconds) {
            std::this_thread::sleep_for(std::chrono::milliseconds(8));
            auto now = Clock::now();
            engine_->runFrame(
                static_cast<float>(std::chrono::duration<double>(now - last_).count()));
            last_ = now;
        }
    }

    /// Wall time since the recording began, s: where in the recording things happened, even
    /// when a busy machine made a frame late.
    double now() const { return elapsed(Clock::now()); }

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
    using Clock = std::chrono::steady_clock;
    double elapsed(Clock::time_point t) const {
        return std::chrono::duration<double>(t - start_).count();
    }

    std::unique_ptr<Engine> engine_;
    AudioSystem* audio_ = nullptr;
    GameObject* ears_ = nullptr;
    Clock::time_point start_, last_;
};

std::vector<float> window(const std::vector<float>& s, double from, double to) {
    auto a = std::min(s.size(), static_cast<std::size_t>(from * kRate));
    auto b = std::min(s.size(), static_cast<std::size_t>(to * kRate));
    return std::vector<float>(s.begin() + static_cast<long>(a), s.begin() + static_cast<long>(b));
}

#define REQUIRE_RECORDING(r)                                                  \
    do {                                                                      \
        if (!(r).recording()) GTEST_FAIL() << "the file writer did not open"; \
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
    const double mutedAt = r.now();
    r.runUntil(mutedAt + 0.3);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_GT(s.time(), 0.55f);  // its clock ran on while muted
    s.setMute(false);
    const double unmutedAt = r.now();
    r.runUntil(unmutedAt + 0.3);
    WavData wav = r.finish();
    auto left = wav.channel(0);
    const float before = test::rms(window(left, 0.12, mutedAt - 0.02));
    const float muted = test::rms(window(left, mutedAt + 0.1, unmutedAt - 0.02));
    const float after = test::rms(window(left, unmutedAt + 0.1, unmutedAt + 0.25));
    EXPECT_GT(before, 0.1f);
    EXPECT_LT(muted, before * 0.001f);
    EXPECT_NEAR(after, before, before * 0.1f);
}

TEST(AudioCapture, TwoOneShotsOnOneSourceOverlap) {
    Recording r;
    REQUIRE_RECORDING(r);
    AudioSource& s = r.source(nullptr, Vec3(0.0f), 0.0f, false);
    s.playOneShot(tone(500.0, 0.6));
    const double firstAt = r.now();
    r.runUntil(firstAt + 0.2);
    s.playOneShot(tone(700.0, 0.6));
    const double secondAt = r.now();
    r.runUntil(secondAt + 0.1);
    EXPECT_EQ(s.playCount(), 2);
    r.runUntil(secondAt + 0.75);
    EXPECT_FALSE(s.isPlaying());
    WavData wav = r.finish();
    auto left = wav.channel(0);
    const double firstEnds = firstAt + 0.6;
    ASSERT_GT(firstEnds - secondAt, 0.2) << "the machine was too busy to start them in time";
    // While both sound, both tones are there at full strength.
    auto both = window(left, secondAt + 0.06, firstEnds - 0.06);
    const float alone =
        test::toneAmplitude(window(left, firstAt + 0.05, secondAt - 0.02), 500, kRate);
    EXPECT_GT(alone, 0.2f);
    EXPECT_NEAR(test::toneAmplitude(both, 500, kRate), alone, alone * 0.05f);
    EXPECT_NEAR(test::toneAmplitude(both, 700, kRate), alone, alone * 0.05f);
    // The first ends 0.6 s after it started; the second goes on alone.
    auto second = window(left, firstEnds + 0.06, secondAt + 0.56);
    EXPECT_LT(test::toneAmplitude(second, 500, kRate), 0.02f);
    EXPECT_NEAR(test::toneAmplitude(second, 700, kRate), alone, alone * 0.05f);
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
        return test::rms(window(wav.channel(0), 0.12, 0.35)) +
               test::rms(window(wav.channel(1), 0.12, 0.35));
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
    auto left = wav.channel(0);
    const float steady = test::toneAmplitude(window(left, 0.1, 0.28), 500, kRate);
    EXPECT_GT(steady, 0.2f);
    // No gap anywhere across the load, in 20 ms steps.
    for (double t = 0.1; t < loadedAt + 0.4; t += 0.02)
        EXPECT_GT(test::rms(window(left, t, t + 0.02)), steady * 0.5f) << "at " << t << " s";
    // The level's own sound stopped with its scene.
    auto later = window(left, loadedAt + 0.1, loadedAt + 0.4);
    EXPECT_LT(test::toneAmplitude(later, 700, kRate), 0.01f);
    EXPECT_GT(test::toneAmplitude(later, 500, kRate), steady * 0.9f);
}

}  // namespace
}  // namespace sky
