// Clips from files and from code, the generated sound library, and the arithmetic behind
// roll-off, Doppler and the filters.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioClips.h"
#include "platform/audio/AudioMath.h"
#include "platform/audio/WavFile.h"
#include "support/TestSupport.h"

namespace sky {
namespace {

std::vector<std::uint8_t> wavImage(int format, int bits, int channels, int rate,
                                   const std::vector<std::uint8_t>& data, bool extensible) {
    std::vector<std::uint8_t> b;
    auto put = [&](std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
    const int fmtSize = extensible ? 40 : 16;
    tag("RIFF");
    put(static_cast<std::uint32_t>(4 + 8 + fmtSize + 8 + data.size()), 4);
    tag("WAVE");
    tag("fmt ");
    put(static_cast<std::uint32_t>(fmtSize), 4);
    put(extensible ? 0xFFFE : static_cast<std::uint32_t>(format), 2);
    put(static_cast<std::uint32_t>(channels), 2);
    put(static_cast<std::uint32_t>(rate), 4);
    put(static_cast<std::uint32_t>(rate * channels * bits / 8), 4);
    put(static_cast<std::uint32_t>(channels * bits / 8), 2);
    put(static_cast<std::uint32_t>(bits), 2);
    if (extensible) {
        put(22, 2);
        put(static_cast<std::uint32_t>(bits), 2);
        put(3, 4);  // channel mask
        put(static_cast<std::uint32_t>(format), 2);
        const std::uint8_t guidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                           0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        b.insert(b.end(), guidTail, guidTail + 14);
    }
    tag("data");
    put(static_cast<std::uint32_t>(data.size()), 4);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

TEST(AudioClip, DecodesEverySampleFormatToTheSameValues) {
    // Half scale positive then quarter scale negative, in each encoding.
    struct Case {
        const char* what;
        int format, bits;
        std::vector<std::uint8_t> data;
        bool extensible;
    };
    float half = 0.5f, quarter = -0.25f;
    std::vector<std::uint8_t> f32(8);
    std::memcpy(f32.data(), &half, 4);
    std::memcpy(f32.data() + 4, &quarter, 4);
    const Case cases[] = {
        {"8-bit", 1, 8, {192, 96}, false},
        {"16-bit", 1, 16, {0x00, 0x40, 0x00, 0xE0}, false},
        {"24-bit", 1, 24, {0, 0, 0x40, 0, 0, 0xE0}, false},
        {"32-bit", 1, 32, {0, 0, 0, 0x40, 0, 0, 0, 0xE0}, false},
        {"float", 3, 32, f32, false},
        {"extensible float", 3, 32, f32, true},
    };
    for (const Case& c : cases) {
        auto img = wavImage(c.format, c.bits, 1, 22050, c.data, c.extensible);
        WavData wav;
        std::string error;
        ASSERT_TRUE(decodeWav(img.data(), img.size(), wav, error)) << c.what << ": " << error;
        ASSERT_EQ(wav.samples.size(), 2u) << c.what;
        EXPECT_NEAR(wav.samples[0], 0.5f, 1e-6f) << c.what;
        EXPECT_NEAR(wav.samples[1], -0.25f, 1e-6f) << c.what;
        std::string clipError;
        auto clip = AudioClip::decode("x", img.data(), img.size(), &clipError);
        ASSERT_NE(clip, nullptr) << clipError;
        EXPECT_EQ(clip->frequency(), 22050);
    }
}

TEST(AudioClip, DamagedFilesAreRefusedWithTheReason) {
    const std::vector<std::uint8_t> pcm = {0, 0, 1, 0};
    struct Case {
        const char* what;
        std::vector<std::uint8_t> image;
        const char* says;
    } cases[] = {
        {"text", {'h', 'e', 'l', 'l', 'o'}, "neither a WAV nor an Ogg"},
        {"adpcm", wavImage(2, 4, 1, 8000, pcm, false), "not supported"},
        {"12-bit", wavImage(1, 12, 1, 8000, pcm, false), "not supported"},
        {"no rate", wavImage(1, 16, 1, 0, pcm, false), "out of range"},
        {"broken ogg", {'O', 'g', 'g', 'S', 0, 1, 2, 3}, "Ogg Vorbis"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(AudioClip::decode("x", c.image.data(), c.image.size(), &error), nullptr)
            << c.what;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    }
    // Every cut of a good file either decodes or is refused; none crashes.
    auto good = wavImage(1, 16, 2, 8000, std::vector<std::uint8_t>(64, 7), false);
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        std::string error;
        AudioClip::decode("x", good.data(), cut, &error);
    }
    std::string error;
    EXPECT_EQ(AudioClip::load("/no/such/dir/x.wav", &error), nullptr);
    EXPECT_NE(error.find("/no/such/dir/x.wav"), std::string::npos);
    EXPECT_EQ(AudioClip::fromPcm("x", {1, 2, 3}, 2, 8000, &error), nullptr);
    EXPECT_EQ(AudioClip::fromPcm("x", {1, 2}, 3, 8000, &error), nullptr);
    EXPECT_EQ(AudioClip::fromPcm("x", {1, 2}, 1, 500, &error), nullptr);
}

TEST(AudioClip, ReadsOggVorbis) {
    const std::string dir = test::tempDir("audio-ogg");
    const std::string ogg = dir + "/tone.ogg";
    const std::string cmd = "sox -n -r 22050 -c 2 " + ogg + " synth 0.5 sine 440 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "sox cannot write Ogg Vorbis here";
    std::string error;
    AudioClipPtr clip = AudioClip::load(ogg, &error);
    ASSERT_NE(clip, nullptr) << error;
    EXPECT_EQ(clip->name(), "tone");
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frequency(), 22050);
    EXPECT_NEAR(clip->length(), 0.5f, 0.01f);
    // Found through the library by path too.
    EXPECT_EQ(AudioClips::find(ogg, &error), AudioClips::find(ogg, &error));
}

TEST(AudioClip, TheGeneratedLibraryIsCompleteAndLoopsHaveTheirLengths) {
    struct Entry {
        const char* name;
        float seconds;
    } entries[] = {{"engine_loop", 2.0f},   {"horn", 0.7f},        {"reverse_siren", 1.0f},
                   {"blinker_tick", 0.8f},  {"handbrake", 0.55f},  {"air_brake", 1.3f},
                   {"wheel_knock", 0.35f},  {"collision_1", 0.7f}, {"collision_2", 0.7f},
                   {"collision_3", 0.9f},   {"wind_loop", 4.0f},   {"tyre_squeal", 2.0f},
                   {"asphalt_roll", 2.0f},  {"gravel_roll", 2.0f}, {"grass_roll", 2.0f},
                   {"asphalt_skid", 2.0f},  {"gravel_skid", 2.0f}, {"grass_skid", 2.0f},
                   {"button_click", 0.06f}, {"applause", 4.0f},    {"carousel_roll", 0.3f},
                   {"menu_music", 60.0f},   {"level_music", 90.0f}};
    for (const Entry& e : entries) {
        AudioClipPtr clip = AudioClips::get(e.name);
        ASSERT_NE(clip, nullptr) << e.name;
        EXPECT_NEAR(clip->length(), e.seconds, 0.001f) << e.name;
        // Not silent, not clipped flat.
        int peak = 0;
        for (std::int16_t s : clip->samples()) peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_GT(peak, 16000) << e.name;
        EXPECT_LT(peak, 32700) << e.name;
        EXPECT_TRUE(AudioClips::isLibraryClip(clip));
    }
    EXPECT_EQ(AudioClips::get("horn"), AudioClips::get("horn"));  // loaded once, shared
}

TEST(AudioMath, RollOffDopplerAndFilterMapping) {
    struct Roll {
        float d, blend, expect;
    } rolls[] = {{0.5f, 1, 1.0f}, {10, 1, 1.0f},      {40, 1, 0.25f},
                 {40, 0, 1.0f},   {40, 0.5f, 0.625f}, {1e6f, 1, 10.0f / 500.0f}};
    for (const Roll& r : rolls)
        EXPECT_NEAR(audio::blendedRollOff(r.d, 10.0f, 500.0f, r.blend), r.expect, 1e-5f) << r.d;

    const Vec3 toListener(0, 0, 1);
    EXPECT_FLOAT_EQ(audio::dopplerFactor(toListener, Vec3(0, 0, 30), Vec3(0), 0.0f), 1.0f);
    EXPECT_NEAR(audio::dopplerFactor(toListener, Vec3(0, 0, 30), Vec3(0), 1.0f),
                audio::kSpeedOfSound / (audio::kSpeedOfSound - 30.0f), 1e-4f);
    EXPECT_LT(audio::dopplerFactor(toListener, Vec3(0, 0, -30), Vec3(0), 1.0f), 1.0f);
    EXPECT_LE(audio::dopplerFactor(toListener, Vec3(0, 0, 1e9f), Vec3(0), 1.0f), 10.0f);

    // The EFX shelf chosen for a 4 kHz low-pass cuts the band above 8 kHz by 12 dB or more.
    const float g = audio::efxGainHfForLowPass(4000.0f, 1.0f);
    for (float f : {8000.0f, 12000.0f, 16000.0f})
        EXPECT_LT(20.0f * std::log10(audio::efxLowPassResponse(g, f, 44100.0f)), -12.0f) << f;
    EXPECT_GT(20.0f * std::log10(audio::efxLowPassResponse(g, 500.0f, 44100.0f)), -1.0f);
    EXPECT_NEAR(audio::efxGainHfForLowPass(22000.0f, 1.0f), 1.0f, 0.05f);
    EXPECT_FLOAT_EQ(audio::efxEdgeForDistortionLevel(0.0f), 0.0f);
    EXPECT_GT(audio::combineDistortionLevels(0.1f, 0.1f), 0.1f);
}

}  // namespace
}  // namespace sky
