// The car's sounds as recorded while scripted drives run: each
// sound is a tone of its own (see CarSoundRig.h), measured in one channel of the mix.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "CarSoundRig.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/MixMeasure.h"
#include "platform/core/Engine.h"
#include "platform/physics/Rigidbody.h"
#include "support/TestSupport.h"
#include "vehicle/RavoVehicleController.h"

namespace sky::test {
namespace {

#define REQUIRE_RECORDING(r)                                                           \
    do {                                                                               \
        if (!(r).recording()) GTEST_FAIL() << "the recording did not open, or no car"; \
    } while (0)

/// A drive file of the given rows, for the scripted drives.
std::string driveFile(const std::string& name, const std::string& rows) {
    const std::string path = tempDir("car-sound-drives") + "/" + name + ".txt";
    std::ofstream(path) << rows;
    return path;
}

DriveSceneOptions scripted(const std::string& name, const std::string& rows,
                           void (*clips)(RavoVehicleController&) = ToneClips::giveTo) {
    DriveSceneOptions o;
    o.driveFile = driveFile(name, rows);
    o.tune = clips;
    return o;
}

DriveSceneOptions onTheStraight(DriveSceneOptions o) {
    o.place = [](const TestCourse& c, Vec3& p, float& heading) {
        p = c.highSpeedStart;
        heading = 0.0f;
    };
    return o;
}

float peakOf(const std::vector<float>& track) {
    return track.empty() ? 0.0f : *std::max_element(track.begin(), track.end());
}

// Full throttle through the gears: the engine's pitch climbs through each gear and falls
// back at each upshift, and the later gears top out lower.
TEST(CarSoundRecording, EnginePitchRisesThroughEachGearAndDropsAtEachUpshift) {
    CarSoundRig r(onTheStraight(scripted("gears", "0 1 0 0\n", ToneClips::engineOnly)));
    REQUIRE_RECORDING(r);
    int upshifts = 0, last = 0;
    r.runFor(12.0, [&] {
        if (r.car().currentGear > last && last >= 1) ++upshifts;
        last = r.car().currentGear;
    });
    ASSERT_GE(upshifts, 5) << "the drive did not go through the gears";
    const WavData wav = r.finish();
    const std::vector<double> f = pitchTrack(wav.channel(0));
    constexpr double step = 0.02;

    // Drops: from above idle, the pitch falls by more than a tenth within 0.4 s (the
    // engine settling to idle after its start is not one). Between two drops it climbs.
    const double idle = 0.85 * ToneClips::engine;
    std::vector<std::size_t> drops;
    const std::size_t look = static_cast<std::size_t>(0.4 / step);
    for (std::size_t i = 0; i + look < f.size(); ++i) {
        if (f[i] < 1.5 * idle || f[i + look] <= 0.0) continue;
        if (f[i + look] < 0.9 * f[i] && (drops.empty() || i > drops.back() + 2 * look)) {
            // The top just before the fall.
            std::size_t top = i;
            for (std::size_t j = i; j < i + look; ++j)
                if (f[j] > f[top]) top = j;
            drops.push_back(top);
        }
    }
    std::printf("engine pitch: %zu drops at", drops.size());
    for (std::size_t d : drops) std::printf(" %.2f s (%.0f Hz)", d * step, f[d]);
    std::printf("\n");
    EXPECT_EQ(static_cast<int>(drops.size()), upshifts) << "one drop for each upshift";
    ASSERT_GE(drops.size(), 5u);
    for (std::size_t k = 0; k + 1 < drops.size(); ++k) {
        // From its lowest after one drop to its top before the next it rises.
        double low = f[drops[k]];
        for (std::size_t j = drops[k]; j < drops[k + 1]; ++j)
            if (f[j] > 0.0) low = std::min(low, f[j]);
        EXPECT_LT(low, 0.88 * f[drops[k]]) << "gear " << k + 2;
        EXPECT_GT(f[drops[k + 1]], 1.08 * low) << "gear " << k + 2;
    }
    // Never above the engine's highest pitch (speedOfEngineSound x the tone).
    EXPECT_LT(*std::max_element(f.begin(), f.end()), 1.02 * 3.5 * ToneClips::engine);
}

// In neutral (a manual gearbox left out of gear) the engine revs with the pedal: to the top
// pitch at full throttle, back to idle off it.
TEST(CarSoundRecording, NeutralWithFullThrottleRevsToTheCeiling) {
    CarSoundRig r(scripted("neutral", "0 1 0 0 mode\n4 0 0 0\n", ToneClips::engineOnly));
    REQUIRE_RECORDING(r);
    bool moved = false;
    r.runFor(7.0, [&] { moved = moved || r.car().currentGear != 0; });
    EXPECT_FALSE(moved) << "the car left neutral";
    const WavData wav = r.finish();
    const std::vector<double> f = pitchTrack(wav.channel(0));
    // The steadiest high stretch and the idle at the end.
    const double top = *std::max_element(f.begin(), f.end());
    std::vector<double> tail(f.end() - 25, f.end() - 5);
    std::sort(tail.begin(), tail.end());
    const double idle = tail[tail.size() / 2];
    std::printf("neutral: top %.1f Hz, idle %.1f Hz\n", top, idle);
    EXPECT_NEAR(top, 3.5 * ToneClips::engine, 0.015 * 3.5 * ToneClips::engine);
    EXPECT_NEAR(idle, 0.85 * ToneClips::engine, 0.03 * 0.85 * ToneClips::engine);
}

// The horn sounds for as long as it is held (and finishes its clip), and not otherwise.
TEST(CarSoundRecording, HornSoundsWhileHeld) {
    CarSoundRig r(scripted("horn", "0 0 0 0\n"));
    REQUIRE_RECORDING(r);
    // The slack below is counted in the frames the rig runs.
    double longestFrame = 0.0, longestTwoFrames = 0.0, lastFrame = 0.0;
    auto timeFrame = [&] {
        const double dt = r.car().engine().time().deltaTime;
        longestFrame = std::max(longestFrame, dt);
        longestTwoFrames = std::max(longestTwoFrames, lastFrame + dt);
        lastFrame = dt;
    };
    r.runFor(1.0);
    r.runFor(1.5, [&] {
        timeFrame();
        r.car().hornIsOn = true;
        r.mark(true);
    });
    r.mark(false);
    r.runFor(1.2, timeFrame);
    const WavData wav = r.finish();
    const auto left = wav.channel(0);
    auto horn = spansAbove(toneTrack(left, ToneClips::horn), 0.05f);
    const auto held = spansAbove(toneTrack(left, ToneClips::marker), 0.05f);
    ASSERT_EQ(held.size(), 1u);
    // Held, the horn plays its clip again as each one ends. The request is renewed only once
    // the clip's timer has cleared it, and the renewal is seen in the next frame: two clips lie
    // at most the frame in which the timer ended and the one after it apart.
    for (std::size_t i = 1; i < horn.size();) {
        if (horn[i].from - horn[i - 1].to < 0.03 + longestTwoFrames) {
            horn[i - 1].to = horn[i].to;
            horn.erase(horn.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    ASSERT_EQ(horn.size(), 1u) << "the horn stopped while held, or sounded again after";
    std::printf("horn %.3f - %.3f s, held %.3f - %.3f s\n", horn[0].from, horn[0].to, held[0].from,
                held[0].to);
    std::printf("longest frame %.3f s, two in a row %.3f s\n", longestFrame, longestTwoFrames);
    // The horn answers the marker's frame in the next one, and a request renewed in the last
    // held frame plays one more clip from the frame after it.
    EXPECT_NEAR(horn[0].from, held[0].from, 0.04 + longestFrame);
    EXPECT_GT(horn[0].to, held[0].to - 0.02);
    EXPECT_LT(horn[0].to, held[0].to + ToneClips::hornLength + 0.04 + longestFrame);
}

// Reverse starts the siren and leaving reverse stops it at once; it is never heard in a
// forward gear.
TEST(CarSoundRecording, ReverseSirenInReverseOnly) {
    // Forward, brake to a stop into reverse, back up, then forward again.
    CarSoundRig r(scripted("reverse", "0 1 0 0\n2 -1 0 0\n6.5 1 0 0\n"));
    REQUIRE_RECORDING(r);
    bool wasForward = false;
    r.runFor(8.5, [&] {
        r.mark(r.car().currentGear == -1);
        wasForward = wasForward || r.car().currentGear >= 1;
    });
    const WavData wav = r.finish();
    ASSERT_TRUE(wasForward);
    const auto left = wav.channel(0);
    const auto siren = spansAbove(toneTrack(left, ToneClips::siren), 0.03f);
    const auto reverse = spansAbove(toneTrack(left, ToneClips::marker), 0.05f);
    ASSERT_EQ(reverse.size(), 1u) << "the car was in reverse once";
    ASSERT_EQ(siren.size(), 1u);
    std::printf("siren %.3f - %.3f s, reverse %.3f - %.3f s\n", siren[0].from, siren[0].to,
                reverse[0].from, reverse[0].to);
    EXPECT_NEAR(siren[0].from, reverse[0].from, 0.04);
    EXPECT_NEAR(siren[0].to, reverse[0].to, 0.04);
}

// Above 15 m/s the wind blows, louder the faster the car goes.
TEST(CarSoundRecording, WindAboveItsSpeed) {
    CarSoundRig r(onTheStraight(scripted("wind", "0 1 0 0\n")));
    REQUIRE_RECORDING(r);
    r.runFor(9.0, [&] { r.mark(glm::length(r.car().body()->velocity()) > 15.0f); });
    const WavData wav = r.finish();
    const auto left = wav.channel(0);
    const auto fast = spansAbove(toneTrack(left, ToneClips::marker), 0.05f);
    ASSERT_EQ(fast.size(), 1u);
    const auto wind = toneTrack(left, ToneClips::wind, 0.05, 0.05);
    const auto level = [&](double from, double to) {
        return toneAmplitude(between(left, from, to), ToneClips::wind, kRate);
    };
    const float before = level(0.0, fast[0].from - 0.05);
    const float onset = level(fast[0].from + 0.05, fast[0].from + 0.3);
    const float end = level(fast[0].to - 0.6, fast[0].to - 0.05);
    std::printf("wind: %.4f before 15 m/s, %.4f just past it, %.4f at the end\n", before, onset,
                end);
    EXPECT_LT(before, 1e-3f);
    EXPECT_GT(onset, 0.005f);
    EXPECT_GT(end, 3.0f * onset);
    (void)wind;
}

// The blinker relay ticks at its clip's rate while an indicator is on, and stops with it.
TEST(CarSoundRecording, BlinkerTicksAtItsRate) {
    CarSoundRig r(scripted("blinker", "0 0 0 0\n"));
    REQUIRE_RECORDING(r);
    r.runFor(0.5);
    r.car().rightBlinkersOn = true;
    r.runFor(3.0);
    r.car().rightBlinkersOn = false;
    r.runFor(1.0);
    const WavData wav = r.finish();
    const auto ticks = spansAbove(toneTrack(wav.channel(0), ToneClips::blinker), 0.03f);
    ASSERT_GE(ticks.size(), 5u);
    ASSERT_LE(ticks.size(), 7u);
    for (std::size_t i = 1; i < ticks.size(); ++i)
        EXPECT_NEAR(ticks[i].from - ticks[i - 1].from, ToneClips::blinkerPeriod, 0.01) << i;
    for (const Span& t : ticks) EXPECT_LT(t.length(), 0.1);  // ticks, not a tone
}

// A skid on asphalt is the standard skid clip; on gravel the gravel rolls and skids with its
// own clips, and the standard skid stays silent.
TEST(CarSoundRecording, AsphaltSkidsOnTheStandardClipGravelOnItsOwn) {
    struct Case {
        const char* ground;
        bool gravel;
    };
    for (const Case c : {Case{"asphalt", false}, Case{"gravel", true}}) {
        // Rolling for a moment, then the brakes locked and the handbrake pulled.
        DriveSceneOptions o = scripted(std::string("skid-") + c.ground, "0 0 0 0\n1.2 -1 0 1\n");
        o.place = [gravel = c.gravel](const TestCourse& course, Vec3& p, float& heading) {
            p = gravel ? course.gravelCenter - Vec3(0.0f, 0.0f, 15.0f) : course.highSpeedStart;
            p.y = 0.0f;
            heading = 0.0f;
        };
        CarSoundRig r(o);
        REQUIRE_RECORDING(r);
        r.runFor(0.3);
        r.launch(c.gravel ? 45.0f : 70.0f);
        bool gravelPlayed = false, standardPlayed = false;
        auto playing = [](const SceneRef& ref) {
            const AudioSource* s = RavoVehicleController::soundSource(ref);
            return s && s->isPlaying();
        };
        r.runFor(3.0, [&] {
            gravelPlayed = gravelPlayed || playing(r.car().groundSoundsAUD.at(0)) ||
                           playing(r.car().groundSoundsAUDSkid.at(0));
            standardPlayed = standardPlayed || playing(r.car().skiddingSoundAUD);
        });
        EXPECT_EQ(gravelPlayed, c.gravel) << c.ground;
        EXPECT_EQ(standardPlayed, !c.gravel) << c.ground;
        const WavData wav = r.finish();
        const auto left = wav.channel(0);
        const float standard = peakOf(toneTrack(left, ToneClips::skid, 0.05, 0.025));
        const float roll = peakOf(toneTrack(left, ToneClips::gravelRoll, 0.05, 0.025));
        const float gravelSkid = peakOf(toneTrack(left, ToneClips::gravelSkid, 0.05, 0.025));
        std::printf("%s: standard skid %.3f, gravel roll %.3f, gravel skid %.3f\n", c.ground,
                    standard, roll, gravelSkid);
        if (c.gravel) {
            EXPECT_GT(roll, 0.02f);
            EXPECT_GT(gravelSkid, 0.02f);
            EXPECT_LT(standard, 0.05f * gravelSkid);
        } else {
            EXPECT_GT(standard, 0.05f);
            EXPECT_LT(roll, 0.05f * standard);
            EXPECT_LT(gravelSkid, 0.05f * standard);
        }
    }
}

// With the sound switch off the car is silent, every sound of it; with it on the same drive
// is heard, the four sources the pause screen names among it: the engine, a skid, a crash
// and the wheels' knocks.
TEST(CarSoundRecording, EverythingSilentWithTheSoundSwitchOff) {
    float loudness[2] = {0.0f, 0.0f};
    for (int music : {1, 0}) {
        // Brakes locked and the handbrake pulled short of the wall, so the car skids into
        // it; then held on the brake pedal it backs away in reverse. The knock threshold is
        // below zero, so the wheels knock every frame.
        DriveSceneOptions o = scripted("switch", "0 -1 0 1\n1.5 -1 0 0\n");
        o.tune = [](RavoVehicleController& c) {
            ToneClips::giveTo(c);
            c._sounds.sensibilityWheelImpact = 0.3f;
        };
        o.place = [](const TestCourse& c, Vec3& p, float& heading) {
            p = Vec3(c.wallCenter.x, 0.0f, c.wallCenter.z - 12.0f);
            heading = 0.0f;
        };
        CarSoundRig r(o, music);
        REQUIRE_RECORDING(r);
        r.runFor(0.3);
        r.launch(65.0f);
        float engineVolume = 0.0f;
        r.runFor(4.0, [&] {
            r.car().hornIsOn = true;
            r.car().leftBlinkersOn = true;
            if (const AudioSource* e = RavoVehicleController::soundSource(r.car().engineSoundAUD))
                engineVolume = std::max(engineVolume, e->volume());
        });
        EXPECT_GT(engineVolume, 0.3f) << "the engine was not running";
        const WavData wav = r.finish();
        for (int ch = 0; ch < 2; ++ch)
            loudness[music] = std::max(loudness[music], rms(wav.channel(ch)));
        if (music == 1) {
            const auto left = wav.channel(0);
            const float skid = peakOf(toneTrack(left, ToneClips::skid, 0.05, 0.025));
            const float crash = peakOf(toneTrack(left, ToneClips::collision, 0.05, 0.025));
            const float knock = peakOf(toneTrack(left, ToneClips::knock, 0.05, 0.025));
            std::printf("sound on: skid %.3f, crash %.3f, knocks %.3f\n", skid, crash, knock);
            EXPECT_GT(skid, 0.02f);
            EXPECT_GT(crash, 0.02f);
            EXPECT_GT(knock, 0.02f);
        }
    }
    std::printf("rms with sound on %.4f, off %.6f\n", loudness[1], loudness[0]);
    EXPECT_GT(loudness[1], 0.02f);
    EXPECT_LT(loudness[0], 1e-5f);
}

}  // namespace
}  // namespace sky::test
