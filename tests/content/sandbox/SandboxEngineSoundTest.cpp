// The engine loop is heard on the car, and what is heard rises in pitch as the car speeds
// up: the mix is recorded through OpenAL Soft's file writer and measured.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <thread>

#include "SandboxFixture.h"
#include "content/sandbox/SandboxEngineSound.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/EngineSoundLoop.h"
#include "platform/audio/MixMeasure.h"
#include "platform/audio/WavFile.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "support/TestSupport.h"

namespace sky {
namespace {

TEST(SandboxEngineSoundTest, TheEngineIsHeardAndItsPitchRisesWithSpeed) {
    AudioListener::setVolume(1.0f);
    const std::string wav = test::tempDir("sandbox-engine-sound") + "/mix.wav";
    auto rig = test::makeRecordingSandboxRig(wav);
    ASSERT_TRUE(rig);
    auto* audio = rig->engine->system<AudioSystem>();
    ASSERT_TRUE(audio);
    if (audio->device().output() != AudioOutput::File)
        GTEST_FAIL() << "the file writer did not open";
    AudioSource* src = rig->scene.sound->loop()->source();
    ASSERT_TRUE(src && src->clip()) << "no engine loop clip";

    // Frames at the pace of the recording, which runs on the wall clock.
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto last = start;
    auto runUntil = [&](double seconds) {
        while (std::chrono::duration<double>(Clock::now() - start).count() < seconds) {
            std::this_thread::sleep_for(std::chrono::milliseconds(8));
            const auto now = Clock::now();
            rig->engine->runFrame(std::chrono::duration<float>(now - last).count());
            last = now;
        }
    };
    runUntil(1.5);
    EXPECT_TRUE(src->isPlaying());
    const float idlePitch = src->pitch();
    rig->input->injectKey(KeyCode::W, true);
    runUntil(4.5);
    const float fastPitch = src->pitch();
    EXPECT_GT(fastPitch, 1.6f * idlePitch);
    rig.reset();  // closes the device, which finishes the file

    WavData mix;
    std::string error;
    ASSERT_TRUE(readWavFile(wav, mix, error)) << error;
    const std::vector<float> left = mix.channel(0);
    auto window = [&](double from, double to) {
        const auto a = std::min(left.size(), static_cast<std::size_t>(from * mix.frequency));
        const auto b = std::min(left.size(), static_cast<std::size_t>(to * mix.frequency));
        return std::vector<float>(left.begin() + static_cast<long>(a),
                                  left.begin() + static_cast<long>(b));
    };
    const std::vector<float> idle = window(0.6, 1.4), fast = window(3.9, 4.4);
    EXPECT_GT(test::rms(idle), 0.01f) << "the idling engine is not heard";
    EXPECT_GT(test::rms(fast), 0.01f) << "the engine at speed is not heard";
    // Every harmonic of the loop moves with the pitch, so the crossings do too.
    const double fIdle = test::zeroCrossingFrequency(idle, mix.frequency);
    const double fFast = test::zeroCrossingFrequency(fast, mix.frequency);
    std::cout << "engine: pitch " << idlePitch << " -> " << fastPitch << ", crossings " << fIdle
              << " Hz -> " << fFast << " Hz, rms " << test::rms(idle) << " -> " << test::rms(fast)
              << "\n";
    EXPECT_GT(fFast, 1.4 * fIdle) << "idle " << fIdle << " Hz, at speed " << fFast << " Hz";
}

}  // namespace
}  // namespace sky
