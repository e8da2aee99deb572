// The car's sound rules frame by frame, on the shared test course with the car's own clips
// and no sound device: which sources exist and how they are set, the switches that mute
// them, and the rules that decide when the one-shots play.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "../CarRig.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/PrefsStore.h"
#include "platform/core/Transform.h"
#include "platform/physics/PhysicsWorld.h"
#include "support/TestSupport.h"

namespace sky::test {
namespace {

AudioSource* source(const SceneRef& r) {
    return RavoVehicleController::soundSource(r);
}

TEST(VehicleSounds, SourcesAreTheCarsChildrenAsItsTableSays) {
    CarRig rig;
    ASSERT_TRUE(rig.built);
    RavoVehicleController& car = rig.car();
    struct Row {
        const SceneRef* field;
        const char* name;
        float volume;
        bool loop;
    };
    const Row rows[] = {
        {&car.engineSoundAUD, "Sound of engine", -1.0f, true},  // faded in by the engine rule
        {&car.flashingSoundAUD, "Blinking Sound", 1.0f, true},
        {&car.hornSoundAUD, "Sound of horn", 1.0f, false},
        {&car.sirenSoundAUD, "Sound of siren", 1.0f, true},
        {&car.handBrakeSoundAUD, "Sound of hand brake", 0.6f, false},
        {&car.airBrakeSoundAUD, "Sound of air brake", car._sounds.volumeAirBrakeSound, false},
        {&car.beatsOnWheelSoundAUD, "Sound of wheel beats", car._sounds.volumeWheelImpact, false},
        {&car.windSoundAUD, "Sound of wind", 0.0f, true},
        {&car.skiddingSoundAUD, "Sound of skid", -1.0f, false},  // set by the skid rule
        {&car.beatsSoundAUD, "Sound of beats", car._sounds.volumeCollisionSounds, false},
        {&car.groundSoundsAUD.at(0), "GroundSounds0", 0.5f, true},
        {&car.groundSoundsAUDSkid.at(2), "GroundSoundsSkid2", -1.0f, true},  // skid rule
    };
    for (const Row& row : rows) {
        AudioSource* s = source(*row.field);
        ASSERT_TRUE(s) << row.name;
        EXPECT_EQ(s->gameObject().name(), row.name);
        EXPECT_EQ(s->transform().parent(), &car.transform()) << row.name;
        EXPECT_EQ(s->transform().localPosition(), Vec3(0.0f)) << row.name;
        EXPECT_TRUE(s->clip()) << row.name;
        EXPECT_EQ(s->loop(), row.loop) << row.name;
        EXPECT_FLOAT_EQ(s->minDistance(), 10.0f) << row.name;
        EXPECT_FLOAT_EQ(s->spatialBlend(), 1.0f) << row.name;
        EXPECT_FLOAT_EQ(s->dopplerLevel(), 0.0f) << row.name;
        if (row.volume >= 0.0f) {
            EXPECT_FLOAT_EQ(s->volume(), row.volume) << row.name;
        }
    }
    // The engine plays from the start (silent until it runs); nothing else does.
    EXPECT_TRUE(source(car.engineSoundAUD)->isPlaying());
    EXPECT_FALSE(source(car.flashingSoundAUD)->isPlaying());
    EXPECT_FALSE(car.loopBlinkersOn);
    EXPECT_EQ(car.groundSoundsAUD.size(), car._groundSounds.groundSounds.size());
    EXPECT_EQ(car.wheelEmitterSoundXSkid.size(), car._groundSounds.groundSounds.size());
    // The knock threshold: (0.25 - sensibility) x twice the wheel's radius x 1.325.
    EXPECT_NEAR(car.sensImpactFR, (0.25f - 0.175f) * 0.35f * 2.65f, 1e-6f);
}

TEST(VehicleSounds, AMissingClipLeavesItsSoundOutAndANameThatDoesNotLoadIsTold) {
    LogCapture log;
    CarRig rig(onTheStraight([](RavoVehicleController& c) {
        c._sounds.hornSound.clear();
        c._sounds.windSound = "no_such_clip";
        c._groundSounds.groundSounds.at(1).groundSound.clear();
    }));
    ASSERT_TRUE(rig.built);
    RavoVehicleController& car = rig.car();
    EXPECT_FALSE(car.hornSoundAUD);
    EXPECT_FALSE(car.windSoundAUD);
    EXPECT_FALSE(car.groundSoundsAUD.at(1));
    EXPECT_TRUE(car.groundSoundsAUDSkid.at(1));
    EXPECT_FALSE(car.transform().find("Sound of horn"));
    EXPECT_TRUE(log.contains(LogLevel::Warning, "_sounds.windSound"));
    EXPECT_TRUE(log.contains(LogLevel::Warning, "no_such_clip"));
    // The horn rule has nothing to play and stays quiet.
    car.hornIsOn = true;
    rig.drive(0.0f, 0.0f, 0.5f);
    EXPECT_TRUE(car.hornIsOn);
}

// The sound switch mutes every source of the car; the pause screen's muting takes only the
// four it names, and only while sound is on.
TEST(VehicleSounds, SoundSwitchMutesEverySourceAndPauseMutesTheFour) {
    for (int music : {1, 0}) {
        PrefsStore prefs(tempDir("vehicle-sounds-prefs") + "/prefs.json");
        prefs.setInt("music", music);
        CarRig rig;
        rig.engine.setPrefs(&prefs);
        RavoVehicleController& car = rig.car();
        car.EnableDisableSfx();
        std::vector<AudioSource*> all;
        for (Transform* child : car.transform().children())
            if (auto* s = child->gameObject().getComponent<AudioSource>()) all.push_back(s);
        ASSERT_GE(all.size(), 16u);
        for (AudioSource* s : all) EXPECT_EQ(s->mute(), music == 0) << s->gameObject().name();

        const AudioSource* four[] = {source(car.engineSoundAUD), source(car.skiddingSoundAUD),
                                     source(car.beatsSoundAUD), source(car.beatsOnWheelSoundAUD)};
        car.MuteSfxWhilePaused(true);
        for (AudioSource* s : all) {
            const bool named = std::find(std::begin(four), std::end(four), s) != std::end(four);
            EXPECT_EQ(s->mute(), music == 0 || named) << s->gameObject().name();
        }
        car.MuteSfxWhilePaused(false);
        for (AudioSource* s : all) EXPECT_EQ(s->mute(), music == 0) << s->gameObject().name();
        rig.engine.setPrefs(nullptr);
    }
}

// The lock and spin test with the default skid sensibility 2, case by case.
TEST(VehicleSounds, LockAndSpinTest) {
    CarRig rig;
    RavoVehicleController& car = rig.car();
    ASSERT_FLOAT_EQ(car._skidMarks.sensibility, 2.0f);
    struct Case {
        float kmh, rpm, forwardSkid;
        bool skid, fixedVolume;
    };
    const Case cases[] = {
        {50, 300, 0.0f, false, false},  // rolling
        {40, 0.6f, 0.0f, true, true},   // all but stopped at speed (and locked)
        {50, -300, 0.0f, true, false},  // turning backwards against the car's travel
        {30, 100, 1.7f, true, true},    // spinning below 40 km/h
        {30, 100, 1.6f, false, false},  // not quite
        {45, 100, 1.7f, false, false},  // spin counts only below 40 km/h
        {10, 3, 0.0f, true, true},      // locked while moving
        {4, 3, 0.0f, false, false},     // too slow to matter
    };
    for (const Case& c : cases) {
        car.KMh = c.kmh;
        car.forwardTempSKid = car.forwardHandBrakeSKid = false;
        car.CheckSKidForward(c.rpm, 75.0f / 2.0f, c.forwardSkid, 40.0f);
        EXPECT_EQ(car.forwardTempSKid, c.skid) << c.kmh << " km/h, " << c.rpm << " rpm";
        EXPECT_EQ(car.forwardHandBrakeSKid, c.fixedVolume) << c.kmh << " km/h, " << c.rpm;
    }
}

// A car reversing briskly has its wheels turning backwards: that is rolling, not a lock, and
// makes no skid.
TEST(VehicleSounds, ReversingFastIsNotASkid) {
    CarRig rig(onTheStraight());
    rig.launch(-45.0f);
    RavoVehicleController& car = rig.car();
    for (int i = 0; i < 10; ++i) {
        rig.frames(1);
        ASSERT_GT(car.KMh, 37.5f);
        ASSERT_LT(car.mediumRPM, -100.0f);
        EXPECT_FALSE(car.forwardTempSKid) << "frame " << i;
    }
    EXPECT_FALSE(source(car.skiddingSoundAUD)->isPlaying());
}

// The air brake hisses when a hard brake is let off, not after a half-pressed one.
TEST(VehicleSounds, AirBrakeHissesOnlyAfterAHardBrake) {
    for (float pedal : {-1.0f, -0.5f}) {
        CarRig rig(onTheStraight());
        rig.launch(60.0f);
        RavoVehicleController& car = rig.car();
        AudioSource* air = source(car.airBrakeSoundAUD);
        ASSERT_TRUE(air);
        rig.drive(pedal, 0.0f, 0.3f);
        EXPECT_FALSE(air->isPlaying()) << "hisses while still braking";
        rig.drive(0.0f, 0.0f, 0.1f);
        EXPECT_EQ(air->isPlaying(), pedal < -0.8f) << "pedal " << pedal;
    }
}

// Pulling away from rest is no brake let off: no hiss. A car set down on its wheels makes no
// knock; one dropped onto them does.
TEST(VehicleSounds, NoHissOnALaunchAndNoKnockOnTheFirstStep) {
    // Built here rather than on the rig, which lets the car settle first: the pedal goes
    // down on the very first frame, as a drive file's first row does.
    Engine engine;
    engine.addSystem<PhysicsWorld>();
    DriveScene scene;
    ASSERT_TRUE(buildDriveScene(engine, onTheStraight(), &scene));
    RavoVehicleController& car = *scene.car;
    int hisses = 0, knocks = 0;
    for (int i = 0; i < 150; ++i) {
        car.verticalInput = 1.0f;
        engine.runFrame(CarRig::kStep);
        if (AudioSource* air = source(car.airBrakeSoundAUD)) hisses += air->playCount();
        if (AudioSource* knock = source(car.beatsOnWheelSoundAUD)) knocks += knock->playCount();
    }
    EXPECT_GT(car.KMh, 20.0f);
    EXPECT_EQ(hisses, 0);
    EXPECT_EQ(knocks, 0);
}

// A car standing on its springs makes no knock; dropped onto its wheels, they knock as the
// springs take it. A sensibility above 0.25 makes the threshold negative: every wheel knocks
// every frame.
TEST(VehicleSounds, WheelsKnockWhenTheyDropOrRiseSharply) {
    for (float sensibility : {0.175f, 0.3f}) {
        CarRig rig(onTheStraight([sensibility](RavoVehicleController& c) {
            c._sounds.sensibilityWheelImpact = sensibility;
        }));
        RavoVehicleController& car = rig.car();
        AudioSource* knock = source(car.beatsOnWheelSoundAUD);
        ASSERT_TRUE(knock);
        rig.seconds(knock->clip()->length() + 0.1f);  // earlier knocks have run out
        if (sensibility > 0.25f) {
            // Four knocks a frame, each running the length of its clip.
            const int frames = static_cast<int>(knock->clip()->length() / CarRig::kStep);
            EXPECT_GE(knock->playCount(), 4 * frames);
            continue;
        }
        for (int i = 0; i < 25; ++i) {
            rig.frames(1);
            ASSERT_EQ(knock->playCount(), 0) << "standing, frame " << i;
        }
        rig.body().teleport(rig.position() + Vec3(0.0f, 1.0f, 0.0f), car.transform().rotation());
        rig.body().setVelocity(Vec3(0.0f));
        int most = 0;
        for (int i = 0; i < 75; ++i) {
            rig.frames(1);
            most = std::max(most, knock->playCount());
        }
        EXPECT_GE(most, 2) << "a drop onto four wheels";
    }
}

// Gravel rolls under the wheels while the car does 2 m/s or more, and is silent below; a car
// skidding on locked wheels falls silent the moment it leaves the ground.
TEST(VehicleSounds, GravelRollsFromTwoMetresASecondAndSkidsStopInTheAir) {
    {
        DriveSceneOptions o;
        o.place = [](const TestCourse& c, Vec3& p, float& heading) {
            p = c.gravelCenter - Vec3(0.0f, 0.0f, 12.0f);
            heading = 0.0f;
        };
        CarRig rig(o);
        RavoVehicleController& car = rig.car();
        ASSERT_EQ(car._groundSounds.groundSounds.at(0).groundTag, "Gravel");
        AudioSource* roll = source(car.groundSoundsAUD.at(0));
        ASSERT_TRUE(roll);
        rig.launch(25.0f);
        int fast = 0, slow = 0;
        for (int i = 0; i < 250 && rig.forwardSpeed() > 0.5f; ++i) {
            rig.drive(-0.3f, 0.0f, CarRig::kStep);
            const float v = glm::length(rig.body().velocity());
            if (v > 2.1f) {
                ++fast;
                EXPECT_TRUE(roll->isPlaying()) << v << " m/s";
            } else if (v < 1.9f) {
                ++slow;
                EXPECT_FALSE(roll->isPlaying()) << v << " m/s";
            }
        }
        EXPECT_GT(fast, 10);
        EXPECT_GT(slow, 3);
    }
    CarRig rig(onTheStraight());
    RavoVehicleController& car = rig.car();
    AudioSource* skid = source(car.skiddingSoundAUD);
    ASSERT_TRUE(skid);
    rig.launch(70.0f);
    car.handBrakeTrue = true;
    rig.drive(-1.0f, 0.0f, 0.3f);
    ASSERT_TRUE(skid->isPlaying()) << "locked wheels at speed";
    ASSERT_GT(skid->volume(), 0.0f);
    rig.body().teleport(rig.position() + Vec3(0.0f, 3.0f, 0.0f), car.transform().rotation());
    rig.drive(-1.0f, 0.0f, 2 * CarRig::kStep);
    ASSERT_EQ(car.groundedWheels, 0);
    EXPECT_FALSE(skid->isPlaying());
    EXPECT_EQ(skid->volume(), 0.0f);
}

// One pull of the handbrake, one ratchet; letting go re-arms it.
TEST(VehicleSounds, HandbrakeSoundsOncePerPull) {
    CarRig rig;
    RavoVehicleController& car = rig.car();
    AudioSource* hb = source(car.handBrakeSoundAUD);
    ASSERT_TRUE(hb);
    car.handBrakeTrue = false;
    rig.frames(5);
    for (int pull = 0; pull < 2; ++pull) {
        car.handBrakeTrue = true;
        rig.frames(1);
        EXPECT_TRUE(hb->isPlaying()) << "pull " << pull;
        rig.seconds(hb->clip()->length() + 0.2f);  // still held, the ratchet has run out
        EXPECT_FALSE(hb->isPlaying()) << "pull " << pull;
        car.handBrakeTrue = false;
        rig.frames(2);
        EXPECT_FALSE(hb->isPlaying());
    }
}

// The horn plays its clip once per request; the request clears when the clip has played.
TEST(VehicleSounds, HornPlaysItsClipAndClearsTheRequest) {
    CarRig rig;
    RavoVehicleController& car = rig.car();
    AudioSource* horn = source(car.hornSoundAUD);
    ASSERT_TRUE(horn);
    car.hornIsOn = true;
    rig.frames(1);
    EXPECT_TRUE(horn->isPlaying());
    EXPECT_EQ(horn->playCount(), 1);
    rig.seconds(horn->clip()->length() - 0.1f);
    EXPECT_TRUE(car.hornIsOn);
    EXPECT_EQ(horn->playCount(), 1);
    rig.seconds(0.2f);
    EXPECT_FALSE(car.hornIsOn);
    rig.frames(2);
    EXPECT_FALSE(horn->isPlaying()) << "one request, one horn";
}

// A start winds the starter from 0.5 towards 0.7 at full volume; once running the engine
// idles at 0.85 with a third of its volume.
TEST(VehicleSounds, EngineStartWindsUpThenIdles) {
    CarRig rig;
    RavoVehicleController& car = rig.car();
    AudioSource* eng = source(car.engineSoundAUD);
    ASSERT_TRUE(eng);
    car.automaticGears = false;  // stays in neutral
    car.currentGear = 0;
    car.startRoutine(car.StartEngineCoroutine(false));
    rig.seconds(2.0f);
    ASSERT_FALSE(car.theEngineIsRunning);
    ASSERT_TRUE(car.youCanCall);
    rig.drive(1.0f, 0.0f, 0.02f);
    ASSERT_TRUE(car.enableEngineSound);
    EXPECT_NEAR(eng->pitch(), 0.5f, 0.01f);
    EXPECT_FLOAT_EQ(eng->volume(), car._sounds.volumeOfTheEngineSound);
    rig.drive(0.0f, 0.0f, 1.0f);
    EXPECT_GT(eng->pitch(), 0.55f);
    EXPECT_LT(eng->pitch(), 0.7f);
    rig.drive(0.0f, 0.0f, 3.0f);
    ASSERT_TRUE(car.theEngineIsRunning);
    EXPECT_NEAR(eng->pitch(), 0.85f, 0.01f);
    EXPECT_NEAR(eng->volume(), 0.35f * car._sounds.volumeOfTheEngineSound, 0.01f);
}

}  // namespace
}  // namespace sky::test
