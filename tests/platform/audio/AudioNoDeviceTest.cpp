// A machine without any sound device: OpenAL is given a driver list with nothing in it,
// so no device opens. The game must fall back to silence, say so once, and work on.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/audio/AudioDistortionFilter.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioLowPassFilter.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/EngineSoundLoop.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "support/TestSupport.h"

namespace sky {
namespace {

TEST(AudioNoDevice, FallsBackToSilenceLogsOnceAndEverythingWorks) {
    setenv("ALSOFT_DRIVERS", "no-such-driver", 1);  // before OpenAL's first call
    LogCapture log;
    for (int run = 0; run < 2; ++run) {
        Engine engine;
        auto& audio = engine.addSystem<AudioSystem>();
        ASSERT_EQ(audio.device().output(), AudioOutput::Silent);
        EXPECT_NE(audio.device().description().find("no sound device"), std::string::npos);

        GameObject& cam = engine.createObject("Camera");
        cam.addComponent<AudioListener>();
        cam.addComponent<AudioLowPassFilter>().setCutoffFrequency(4000.0f);
        cam.addComponent<AudioDistortionFilter>().setDistortionLevel(0.1f);
        GameObject& car = engine.createObject("Car");
        auto& hum = car.addComponent<EngineSoundLoop>();
        hum.setSpeed(20.0f);
        auto& horn = car.addComponent<AudioSource>();
        std::vector<std::int16_t> pcm(8000, 500);  // 1 s
        auto clip = AudioClip::fromPcm("beep", pcm, 1, 8000);
        horn.setClip(clip);
        horn.playOneShot(clip);
        horn.playOneShot(clip);
        for (int f = 0; f < 30; ++f) {
            car.transform().setPosition(Vec3(0.0f, 0.0f, static_cast<float>(f)));
            engine.runFrame(1.0f / 60.0f);
        }
        EXPECT_TRUE(horn.isPlaying());
        EXPECT_EQ(horn.playCount(), 2);  // the two one-shots
        EXPECT_TRUE(hum.source()->isPlaying());
        EXPECT_EQ(audio.audiblePlays(), 3);  // the silent device has voices too
        test::runSeconds(engine, 1.0f);
        EXPECT_EQ(horn.playCount(), 0);
        engine.notifyApplicationPause(true);
        engine.notifyApplicationPause(false);
    }
    int notices = 0;
    for (const LogLine& l : log.lines())
        if (l.text.find("sound is off") != std::string::npos) {
            ++notices;
            EXPECT_EQ(l.level, LogLevel::Warning);
        }
    EXPECT_EQ(notices, 1);
}

}  // namespace
}  // namespace sky
