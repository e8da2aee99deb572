// What the player hears through the car's cameras, recorded: inside the cab the world loses
// its highs as the cab's low-pass says, and with the head out of the window it is heard clean
// again. Each recording holds one camera's sound; the part where something sounds is found
// in the recording itself.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>

#include "platform/audio/AudioDistortionFilter.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioLowPassFilter.h"
#include "platform/audio/AudioMath.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/MixMeasure.h"
#include "platform/audio/WavFile.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/physics/PhysicsWorld.h"
#include "scene/DriveScene.h"
#include "support/TestSupport.h"
#include "vehicle/RavoVehicleController.h"

namespace sky {
namespace {

constexpr int kRate = 44100;
constexpr int kCab = 2;  // the prefab's cab camera

// OpenAL reads its configuration once per process: every recording goes to this file.
const std::string& capturePath() {
    static const std::string path = test::tempDir("cab-sound") + "/mix.wav";
    return path;
}

AudioClipPtr whiteNoise() {
    Random rng(11);
    std::vector<float> s(kRate);
    for (float& x : s) x = rng.range(-0.4f, 0.4f);
    return AudioClip::fromFloats("noise", s, 1, kRate);
}

struct Heard {
    float high = 0;  ///< RMS above 8 kHz
    float low = 0;   ///< RMS below 2 kHz
};

enum class Cab { AsItIs, HeadOut, DistortionAlone };

/// Records a noise played on the car while the player looks through camera `index`; in the
/// cab, `how` leans out of the window first or takes the low-pass off (to hear what the
/// distortion does on its own).
Heard listenThrough(int index, Cab how = Cab::AsItIs) {
    AudioListener::setVolume(1.0f);
    auto engine = std::make_unique<Engine>();
    engine->addSystem<PhysicsWorld>();
    AudioOptions options;
    options.outputFile = capturePath();
    AudioSystem& audio = engine->addSystem<AudioSystem>(options);
    EXPECT_EQ(audio.device().output(), AudioOutput::File) << "the recording did not open";
    // Only the noise is measured, so the car's own sounds are left out. Its idling engine is
    // placed at the car: from the chase it is ahead, in both ears alike, but with the head
    // turned out of the window it is in the left ear, and its lows would be counted as the
    // noise's (about 2 dB more below 2 kHz in the channel measured).
    DriveSceneOptions silentCar;
    silentCar.tune = [](RavoVehicleController& c) {
        c._sounds = {};
        c._groundSounds = {};
    };
    DriveScene scene;
    EXPECT_TRUE(buildDriveScene(*engine, silentCar, &scene));
    if (!scene.car) return {};
    RavoVehicleController& car = *scene.car;
    for (int f = 0; f < 10; ++f) engine->runFrame(0.02f);
    for (int i = 0; i < index; ++i) car.nextCamera();
    for (int f = 0; f < 10; ++f) engine->runFrame(0.02f);
    if (how == Cab::DistortionAlone) {
        if (auto* lp = car._cameras.cameras[static_cast<std::size_t>(index)]
                           ._camera->getComponent<AudioLowPassFilter>())
            lp->setEnabled(false);
    }
    if (how == Cab::HeadOut) {
        // Looking far to the left until the head is out and the filters are off.
        car.mouseXInput = -1.0f;
        for (int f = 0; f < 200 && car.changeDistance; ++f) engine->runFrame(0.02f);
        car.mouseXInput = 0.0f;
        EXPECT_FALSE(car.changeDistance) << "never leaned out";
    }
    GameObject& speaker = engine->createObject("Noise", &car.transform());
    auto& source = speaker.addComponent<AudioSource>();
    source.setPlayOnAwake(false);
    source.setClip(whiteNoise());
    source.setLoop(true);
    source.setSpatialBlend(0.0f);  // heard the same wherever the camera is
    source.setDopplerLevel(0.0f);
    source.play();
    // A frame of no length starts the noise on its first sample, so every recording hears
    // the same clip (a voice started a fraction of a sample in is dulled by the mixer's
    // interpolation, differently each time).
    engine->runFrame(0.0f);
    for (int f = 0; f < 60; ++f) engine->runFrame(1.0f / 120.0f);  // half a second
    engine.reset();  // closes the device, which finishes the file

    WavData wav;
    std::string error;
    EXPECT_TRUE(readWavFile(capturePath(), wav, error)) << error;
    const auto left = test::soundingPart(wav.channel(0), 0.02f, 0.15);
    EXPECT_GT(left.size(), 4000u) << "nothing heard";
    return {static_cast<float>(std::sqrt(test::bandEnergy(left, 8000.0, 22050.0, kRate))),
            static_cast<float>(std::sqrt(test::bandEnergy(left, 0.0, 2000.0, kRate)))};
}

/// What the cab's low-pass (4 kHz, resonance 1) takes off white noise above 8 kHz, dB, by
/// the response the audio layer gives it.
float lowPassLossAbove8kHz() {
    const float gainHf = audio::efxGainHfForLowPass(4000.0f, 1.0f, kRate);
    double kept = 0.0, all = 0.0;
    for (double f = 8000.0; f < 22050.0; f += 10.0) {
        const double r = audio::efxLowPassResponse(gainHf, static_cast<float>(f), kRate);
        kept += r * r;
        all += 1.0;
    }
    return 10.0f * static_cast<float>(std::log10(kept / all));
}

TEST(CabSound, TheCabMufflesTheWorldAndLeaningOutOfTheWindowClearsIt) {
    const Heard outside = listenThrough(0);
    const Heard cab = listenThrough(kCab);
    const Heard rattle = listenThrough(kCab, Cab::DistortionAlone);
    const Heard out = listenThrough(kCab, Cab::HeadOut);
    ASSERT_GT(outside.high, 0.05f) << "the noise's highs are heard from the chase";
    auto db = [](float a, float b) { return test::decibels(a / b); };

    // The cab's two filters in a row: the low-pass's loss above 8 kHz as the audio layer
    // models it, and the distortion's own change, heard with the low-pass taken off.
    const float lowPass = lowPassLossAbove8kHz();
    const float distortionHighs = db(rattle.high, outside.high);
    const float distortionLows = db(rattle.low, outside.low);
    const float highs = db(cab.high, outside.high);
    const float lows = db(cab.low, outside.low);
    std::printf(
        "cab: %.1f dB above 8 kHz, %.1f dB below 2 kHz; the low-pass alone gives %.1f dB "
        "above 8 kHz, the distortion alone %.1f dB above and %.1f dB below\n",
        highs, lows, lowPass, distortionHighs, distortionLows);
    EXPECT_LT(lowPass, -12.0f);
    EXPECT_NEAR(highs, lowPass + distortionHighs, 2.0f) << "the highs go as the filters take them";
    EXPECT_NEAR(lows, distortionLows, 1.0f) << "below 2 kHz only the distortion's change";
    EXPECT_GT(lows, -6.0f) << "a muffle, not a volume knob";
    EXPECT_LT(highs, lows - 12.0f);

    const float leaning = db(out.high, outside.high);
    std::printf("head out of the window: %.1f dB above 8 kHz\n", leaning);
    EXPECT_NEAR(leaning, 0.0f, 1.0f);
    EXPECT_NEAR(db(out.low, outside.low), 0.0f, 1.0f);
}

}  // namespace
}  // namespace sky
