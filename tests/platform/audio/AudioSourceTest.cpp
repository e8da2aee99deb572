// Sources, listeners and voices on a working but silent OpenAL device (the null driver the
// tests run with) and on the silent stand-in: the bookkeeping that decides what is heard.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <iterator>

#include "platform/audio/AudioClips.h"
#include "platform/audio/AudioComponents.h"
#include "platform/audio/AudioDistortionFilter.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioLowPassFilter.h"
#include "platform/audio/AudioMath.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/EngineSoundLoop.h"
#include "platform/audio/WavFile.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneFile.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "support/TestSupport.h"

namespace sky {
namespace {

// Drives audio sources through whole engine frames and checks which of them play, which get a
// voice, and what the device and the scene files hold as a result. World supplies an engine with
// an audio system and one listener, and clipOf supplies clips of a chosen length, so most tests
// set up sources, run some frames and then read the counts. Voices, the active listener, device
// buffers and effect slots are checked after a frame has run, because a change to a source need
// not show there before that. Time is simulated, so positions follow from the seconds run and the
// pitch.
AudioClipPtr clipOf(float seconds, int rate = 8000) {
    // A constant level is enough, since these tests count plays and time and do not listen to the
    // sound. Half a second at 8000 Hz is 4000 samples.
    std::vector<std::int16_t> pcm(static_cast<std::size_t>(seconds * static_cast<float>(rate)),
                                  1000);
    return AudioClip::fromPcm("c", std::move(pcm), 1, rate);
}

// The audio and ears pointers refer to things created inside engine and are valid only as long as
// the World is. Ears has a listener but no camera, which matters to the test that chooses between
// listeners.
struct World {
    explicit World(AudioOptions options = {}) {
        // The listener volume is static and outlives an engine, so a value left by another test is
        // reset before this one begins.
        AudioListener::setVolume(1.0f);
        audio = &engine.addSystem<AudioSystem>(options);
        ears = &engine.createObject("Ears");
        ears->addComponent<AudioListener>();
    }
    AudioSource& source(const std::string& name, Vec3 at, AudioClipPtr clip, bool loop = true) {
        GameObject& o = engine.createObject(name);
        o.transform().setPosition(at);
        auto& s = o.addComponent<AudioSource>();
        // Starting is left to the test, so that the play counts hold nothing it did not ask for.
        s.setPlayOnAwake(false);
        s.setClip(std::move(clip));
        s.setLoop(loop);
        // Fully spatial, so that distance affects loudness; the voice tests rank their sources by
        // it.
        s.setSpatialBlend(1.0f);
        return s;
    }
    Engine engine;
    AudioSystem* audio = nullptr;
    GameObject* ears = nullptr;
};

TEST(AudioSource, PlaysForTheClipLengthScaledByPitchThenStops) {
    World w;
    AudioSource& s = w.source("s", Vec3(0.0f), clipOf(1.0f), false);
    EXPECT_FLOAT_EQ(s.clip()->length(), 1.0f);
    s.setPitch(2.0f);
    s.play();
    // At pitch 2 the clip advances twice as fast: 0.4 s of engine time is 0.8 s of clip. The next
    // 0.2 s would bring it to 1.2 s, past the end of the 1 s clip, so it must have stopped.
    test::runSeconds(w.engine, 0.4f);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.time(), 0.8f, 0.05f);
    test::runSeconds(w.engine, 0.2f);
    EXPECT_FALSE(s.isPlaying());
    // A loop wraps instead.
    s.setLoop(true);
    s.play();
    // 1.5 s at pitch 2 covers 3 s of clip, which is three whole turns and leaves the position back
    // near 0.
    test::runSeconds(w.engine, 1.5f);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.time(), 0.0f + std::fmod(3.0f, 1.0f), 0.06f);
    s.stop();
    EXPECT_FALSE(s.isPlaying());
}

TEST(AudioSource, SettingsAreHeldToTheirRanges) {
    World w;
    AudioSource& s = w.source("s", Vec3(0.0f), clipOf(0.5f));
    struct Case {
        float in, volume, pitch, blend;
    } cases[] = {{-1.0f, 0.0f, 0.0f, 0.0f},
                 {0.5f, 0.5f, 0.5f, 0.5f},
                 {40.0f, 1.0f, audio::kMaxPitch, 1.0f},
                 {NAN, 1.0f, 1.0f, 0.0f}};
    for (const Case& c : cases) {
        s.setVolume(c.in);
        s.setPitch(c.in);
        s.setSpatialBlend(c.in);
        EXPECT_FLOAT_EQ(s.volume(), c.volume) << c.in;
        EXPECT_FLOAT_EQ(s.pitch(), c.pitch) << c.in;
        EXPECT_FLOAT_EQ(s.spatialBlend(), c.blend) << c.in;
    }
    s.setMinDistance(20.0f);
    s.setMaxDistance(5.0f);
    EXPECT_FLOAT_EQ(s.maxDistance(), 20.0f);  // never inside the minimum
}

TEST(AudioSource, PlayOnAwakeDisabledSourcesAndOneShots) {
    World w;
    GameObject& o = w.engine.createObject("o");
    {
        // Holds back the waking of new components until the scope closes. The clip is therefore in
        // place when play on awake takes effect.
        Engine::BuildScope build(w.engine);
        GameObject& b = w.engine.createObject("built");
        auto& s = b.addComponent<AudioSource>();
        s.setClip(clipOf(1.0f));  // play on awake is the default
    }
    EXPECT_TRUE(w.engine.find("built")->getComponent<AudioSource>()->isPlaying());

    // Added outside a build scope, so it has no clip when it wakes and starts nothing. The count
    // of 2 below is the two one-shots alone.
    auto& s = o.addComponent<AudioSource>();
    s.setClip(clipOf(1.0f));
    s.playOneShot(clipOf(0.3f));
    s.playOneShot(clipOf(0.3f), 0.5f);
    EXPECT_EQ(s.playCount(), 2);
    LogCapture log;
    // Disabling must end the running one-shots too, and later calls to play are refused with a
    // single log line, however often they are repeated.
    s.setEnabled(false);
    EXPECT_FALSE(s.isPlaying());
    s.play();
    s.play();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(log.count("cannot play while it is disabled"), 1);
    s.playOneShot(nullptr);
    EXPECT_TRUE(log.contains("one-shot asked without a clip"));
}

TEST(AudioSource, ARecordingIsWrittenUnderTheNameAskedForWhateverItHolds) {
    // Characters that mean something to a shell or a configuration file are only a name.
    const std::string dir = test::tempDir("audio-paths");
    // The last name contains line breaks and what looks like a configuration section. If the name
    // were pasted into a settings text, it could change the driver instead of naming the file.
    for (const char* name : {"a#b.wav", "$HOME.wav", "a\n[general]\ndrivers=null\n.wav"}) {
        AudioOptions options;
        options.outputFile = dir + "/" + name;
        {
            AudioDevice device;
            device.open(options);
            ASSERT_EQ(device.output(), AudioOutput::File) << device.description();
            // A tenth of a second at 44100 Hz is 4410 frames, hence 2 * 4410 samples in the stereo
            // file.
            device.advance(0.1);
            // The recording is finished by closing, so its error is read afterwards and the file
            // is opened only then.
            device.close();
            EXPECT_TRUE(device.recordingError().empty()) << device.recordingError();
        }
        WavData wav;
        std::string error;
        EXPECT_TRUE(readWavFile(options.outputFile, wav, error)) << name << ": " << error;
        EXPECT_EQ(wav.samples.size(), 2u * 4410u) << name;
    }
    // Exactly three entries, one per name, shows that no recording was also written under a
    // shortened or altered name.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir),
                            std::filesystem::directory_iterator()),
              3);
}

TEST(AudioSource, QuietestAndFarthestGiveWayWhenVoicesRunOut) {
    // The same ranking must hold on the OpenAL device and on the silent one, so the whole scenario
    // runs on both.
    for (bool silent : {false, true}) {
        AudioOptions options;
        options.noSound = silent;
        World w(options);
        const int voices = w.audio->device().voiceCount();
        ASSERT_EQ(voices, 64) << "silent " << silent;
        std::vector<AudioSource*> sources;
        // 70 sources in a line; minimum distance 1 so the far ones are quieter.
        for (int i = 0; i < 70; ++i) {
            sources.push_back(&w.source("s" + std::to_string(i),
                                        Vec3(0.0f, 0.0f, 1.0f + static_cast<float>(i)),
                                        clipOf(2.0f)));
            sources.back()->play();
        }
        // One near source is muted: it is the quietest of all.
        sources[0]->setMute(true);
        test::runFrames(w.engine, 2);
        EXPECT_EQ(w.audio->activePlays(), 70);
        EXPECT_EQ(w.audio->audiblePlays(), 64);
        EXPECT_EQ(sources[0]->audiblePlayCount(), 0);
        EXPECT_TRUE(sources[0]->isPlaying());
        for (int i = 1; i <= 64; ++i) EXPECT_EQ(sources[i]->audiblePlayCount(), 1) << i;
        for (int i = 65; i < 70; ++i) EXPECT_EQ(sources[i]->audiblePlayCount(), 0) << i;
        // Stopping near ones frees voices for the ones that were left out.
        for (int i = 1; i <= 5; ++i) sources[i]->stop();
        sources[0]->setMute(false);
        test::runFrames(w.engine, 1);
        EXPECT_EQ(w.audio->audiblePlays(), 64);
        EXPECT_EQ(sources[0]->audiblePlayCount(), 1);
        for (int i = 65; i < 69; ++i) EXPECT_EQ(sources[i]->audiblePlayCount(), 1) << i;
        EXPECT_EQ(sources[69]->audiblePlayCount(), 0);
    }
}

TEST(AudioSource, AVoiceIsNotTradedBetweenNearlyEqualSounds) {
    AudioOptions options;
    options.noSound = true;
    // With a single voice the two sources compete directly, and both stand at the listener, so
    // volume alone decides.
    options.voices = 1;
    World w(options);
    AudioSource& a = w.source("a", Vec3(0.0f), clipOf(5.0f));
    AudioSource& b = w.source("b", Vec3(0.0f), clipOf(5.0f));
    a.setVolume(0.5f);
    b.setVolume(0.4f);
    a.play();
    b.play();
    test::runFrames(w.engine, 1);
    ASSERT_EQ(a.audiblePlayCount(), 1);
    // 0.55 / 0.5 is 1.1, or about 0.8 dB, and 0.8 / 0.5 is 1.6, or about 4 dB. The margin in
    // favour of the current holder lies between the two; without one, sounds of similar loudness
    // would keep cutting each other off.
    b.setVolume(0.55f);  // 0.8 dB louder: a keeps the voice
    test::runFrames(w.engine, 1);
    EXPECT_EQ(a.audiblePlayCount(), 1);
    b.setVolume(0.8f);  // 4 dB louder: b takes it
    test::runFrames(w.engine, 1);
    EXPECT_EQ(a.audiblePlayCount(), 0);
    EXPECT_EQ(b.audiblePlayCount(), 1);
    EXPECT_TRUE(a.isPlaying());  // still running, inaudibly
}

TEST(AudioSource, TheListenerOnTheRenderingCameraIsHeard) {
    World w;
    GameObject& low = w.engine.createObject("LowCam");
    // Three listeners exist at once: Ears without a camera and these two with one. The camera with
    // the greater depth wins, and switching it off hands over to the next.
    low.addComponent<Camera>().depth = 0;
    auto& lowEars = low.addComponent<AudioListener>();
    GameObject& high = w.engine.createObject("HighCam");
    high.addComponent<Camera>().depth = 5;
    auto& highEars = high.addComponent<AudioListener>();
    test::runFrames(w.engine, 1);
    EXPECT_EQ(w.audio->activeListener(), &highEars);
    high.setActive(false);
    test::runFrames(w.engine, 1);
    EXPECT_EQ(w.audio->activeListener(), &lowEars);
    low.setActive(false);  // no camera left: the last listener enabled
    test::runFrames(w.engine, 1);
    EXPECT_EQ(w.audio->activeListener(), w.ears->getComponent<AudioListener>());
}

TEST(AudioSource, FiltersSwitchAndShareDistortionSlots) {
    World w;
    if (w.audio->device().isSilent()) GTEST_SKIP() << "no OpenAL device on this machine";
    ASSERT_TRUE(w.audio->device().hasEfx());
    auto& lp = w.ears->addComponent<AudioLowPassFilter>();
    lp.setCutoffFrequency(4000.0f);
    auto& d = w.ears->addComponent<AudioDistortionFilter>();
    d.setDistortionLevel(0.1f);
    for (int i = 0; i < 3; ++i) w.source("s" + std::to_string(i), Vec3(0.0f), clipOf(1.0f)).play();
    test::runFrames(w.engine, 2);
    EXPECT_EQ(w.audio->device().effectSlotCount(), 1);  // one level, one slot for all
    // Taking both filters away in mid-play must leave the three sounds audible; only the effects
    // go.
    d.setEnabled(false);
    lp.setEnabled(false);
    test::runFrames(w.engine, 2);
    EXPECT_EQ(w.audio->audiblePlays(), 3);
}

TEST(AudioSource, DeviceBuffersFollowTheClipsInUse) {
    World w;
    if (w.audio->device().isSilent()) GTEST_SKIP() << "no OpenAL device on this machine";
    {
        AudioSource& s = w.source("s", Vec3(0.0f), clipOf(0.2f), false);
        s.play();
        test::runFrames(w.engine, 1);
        EXPECT_EQ(w.audio->device().bufferCount(), 1);
        // Drops the source's hold on the clip while it is still playing, after one frame of its
        // 0.2 s. The buffer is released by the next frame's update, which is why a frame runs
        // before the count.
        s.setClip(nullptr);
    }
    test::runFrames(w.engine, 1);
    EXPECT_EQ(w.audio->device().bufferCount(), 0);
}

TEST(AudioSource, EngineLoopPitchFollowsSpeed) {
    World w;
    GameObject& car = w.engine.createObject("Car");
    auto& hum = car.addComponent<EngineSoundLoop>();
    // Nobody has set a clip: the component finds engine_loop by itself and starts it, so a gap in
    // the generated library shows up here first.
    ASSERT_NE(hum.clip, nullptr) << "the generated engine_loop is missing";
    ASSERT_NE(hum.source(), nullptr);
    EXPECT_TRUE(hum.source()->isPlaying());
    EXPECT_TRUE(hum.source()->loop());
    EXPECT_FLOAT_EQ(hum.source()->spatialBlend(), 1.0f);
    EXPECT_FLOAT_EQ(hum.source()->dopplerLevel(), 0.0f);
    // Pitch runs in a straight line from idle to top speed, so half the speed gives the mean of
    // the two pitches. The two seconds give the pitch time to settle.
    hum.setSpeed(hum.topSpeed * 0.5f);
    test::runSeconds(w.engine, 2.0f);
    EXPECT_NEAR(hum.source()->pitch(), (hum.idlePitch + hum.topPitch) * 0.5f, 0.01f);
    // Reversing sounds like driving forwards: the sign is dropped, and a speed far above topSpeed
    // stays at topPitch.
    hum.setSpeed(-1000.0f);
    test::runSeconds(w.engine, 2.0f);
    EXPECT_NEAR(hum.source()->pitch(), hum.topPitch, 0.01f);
}

TEST(AudioSource, SavedAndLoadedThroughSceneFiles) {
    ComponentRegistry registry;
    registerAudioComponents(registry);
    const ComponentType* type = registry.find("AudioSource");
    ASSERT_NE(type, nullptr);
    Engine engine;
    GameObject& o = engine.createObject("o");
    auto& s = o.addComponent<AudioSource>();
    s.setPlayOnAwake(false);
    ReadContext ctx;
    type->read(Json::parse(R"({"clip": "horn", "volume": 0.6, "pitch": 1.5, "loop": true,
        "minDistance": 10, "spatialBlend": 1, "dopplerLevel": 0, "mute": true})"),
               s, ctx);
    EXPECT_TRUE(ctx.errors.empty());
    ASSERT_NE(s.clip(), nullptr);
    // A loose lower bound that shows real sound data was loaded, not just a name stored.
    EXPECT_GT(s.clip()->length(), 0.3f);
    EXPECT_FLOAT_EQ(s.pitch(), 1.5f);
    EXPECT_TRUE(s.mute());
    WriteContext wctx;
    Json out = type->write(s, wctx);
    EXPECT_EQ(out["clip"], "horn");  // library clips are saved by name
    EXPECT_FLOAT_EQ(out["minDistance"].get<float>(), 10.0f);

    // A fresh context, so that the errors found belong to this read alone. The message must name
    // the missing sound for whoever edits the scene.
    ReadContext bad;
    type->read(Json::parse(R"({"clip": "no_such_sound"})"), s, bad);
    ASSERT_FALSE(bad.errors.empty());
    EXPECT_NE(bad.errors.front().find("no_such_sound"), std::string::npos);
}

}  // namespace
}  // namespace sky
