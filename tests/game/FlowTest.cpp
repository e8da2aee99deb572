// The game played from level to level on tiny levels, with real physics and the autopilot
// at the wheel: the finish stores the level and next loads the following one; driving off
// the course or into a death zone fades out and reloads; a fuel stop fills the tank; the
// pause eases the game to a stop and the phone's back key pauses and quits; the music
// button; and the adverts between attempts, at most once per 60 s of play.
#include <gtest/gtest.h>

#include "FlowRig.h"
#include "game/ButtonSound.h"
#include "game/GameMusic.h"
#include "game/Levels.h"
#include "game/Music.h"
#include "game/OutOfMap.h"
#include "game/PlayRecord.h"
#include "platform/ads/DesktopAdvertSdk.h"
#include "platform/app/PlatformAppServices.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "scene/RavoSceneController.h"
#include "services/AdmobService.h"
#include "vehicle/RavoVehicleController.h"

namespace sky {
namespace {

using test::FlowRig;

// Puts the autopilot on top of whatever options come in, so a test can go on to change the length
// or add zones.
LevelCourseOptions driven(LevelCourseOptions o = test::tinyLevel()) {
    o.autopilot = true;
    return o;
}

/// Sound sources on the car where its sound work puts them, so muting and fading show.
void giveCarSounds(RavoVehicleController& car) {
    Engine& e = car.engine();
    // Each reference is pointed at a fresh child of the car, with a source that does not start by
    // itself.
    for (SceneRef* ref : {&car.engineSoundAUD, &car.skiddingSoundAUD, &car.beatsOnWheelSoundAUD,
                          &car.beatsSoundAUD}) {
        GameObject& o = e.createObject("Sound", &car.transform());
        o.addComponent<AudioSource>().setPlayOnAwake(false);
        ref->reset(&o);
    }
}

// Call it only with a level loaded: neither the tagged object nor its component is checked for
// null.
AdmobService& adverts(FlowRig& rig) {
    return *rig.engine.findWithTag("Admob")->getComponent<AdmobService>();
}

// Reads `rig.level` anew on each call, so the same condition works for the next level after a
// load, and answers false while there is no controller.
bool finishScreenUp(FlowRig& rig) {
    RavoSceneController* c = rig.level.controller;
    return c && c->finishUI && c->finishUI->activeSelf();
}

TEST(GameFlow, FinishStoresTheLevelAndNextLoadsTheFollowingOne) {
    FlowRig rig("flow-finish", 3, [](int) { return driven(); });
    ASSERT_TRUE(rig.load("Level1"));
    ASSERT_TRUE(rig.until([&] { return finishScreenUp(rig); })) << "the car never finished";
    RavoSceneController& c = *rig.level.controller;
    EXPECT_TRUE(c.pause);
    EXPECT_EQ(Levels::GetCompletedLevels(rig.engine), 1);
    EXPECT_EQ(c.finishLevelText->text(), "LEVEL 1");
    // A copy, because the list of attempts grows when the next level loads.
    const PlayRecord::Attempt first = rig.record->attempts().at(0);
    EXPECT_TRUE(first.finished);
    EXPECT_GT(first.time, 1.0);
    char shown[32];
    // The minutes are a fixed 0, so this holds for runs under a minute: 7.5 s gives "TIME
    // 0:07.50", with the seconds padded to five characters.
    std::snprintf(shown, sizeof shown, "TIME  0:%05.2f", first.time);
    EXPECT_EQ(c.finishTimeText->text(), shown);
    // The time scale loses a tenth per frame, so 60 frames leave about 0.9^60 = 0.002, well below
    // the limit.
    rig.frames(60);
    EXPECT_LT(rig.engine.time().timeScale, 0.01f) << "the finish screen stops the game";

    // Next, after its click and a tenth of a second of real time (the game stands still).
    auto* click = c.btnSound.get();
    c.buttonFinishNext->press();
    // Three frames are 0.05 s, still short of the delay, so the old level and its click sound can
    // be looked at. The four further frames make 7/60 = 0.117 s, just past it.
    rig.frames(3);
    EXPECT_EQ(rig.scene(), "Level1");
    EXPECT_EQ(click->audio->playCount(), 1);
    rig.frames(4);
    EXPECT_EQ(rig.scene(), "Level2");
    // Loading a level opens a new attempt, so the second entry is there before Level2 is finished.
    EXPECT_EQ(rig.record->attempts().size(), 2u);
    ASSERT_TRUE(rig.until([&] { return finishScreenUp(rig); }));
    EXPECT_EQ(Levels::GetCompletedLevels(rig.engine), 2);

    // Replaying the first level lowers nothing.
    ASSERT_TRUE(rig.load("Level1"));
    ASSERT_TRUE(rig.until([&] { return finishScreenUp(rig); }));
    EXPECT_EQ(Levels::GetCompletedLevels(rig.engine), 2);
}

TEST(GameFlow, DrivingOffTheCourseFadesOutSilencesTheCarAndReloadsTheLevel) {
    FlowRig rig("flow-off", 1, [](int) {
        LevelCourseOptions o = driven();
        o.length = 60.0f;
        o.roadLength = 12.0f;  // the road ends long before the finish
        o.tune = giveCarSounds;
        return o;
    });
    ASSERT_TRUE(rig.load("Level1"));
    // A Ref turns false when its object is destroyed. The reloaded level has the same scene name,
    // so this is how the test sees that a reload happened.
    const Ref<RavoSceneController> first(rig.level.controller);
    // A plain pointer, good only until the reload; the check after it fetches the component from
    // the new level.
    auto* out = rig.level.outerVolume->getComponent<OutOfMap>();
    ASSERT_TRUE(rig.until([&] { return out->restartInProgress; })) << "never left the course";
    RavoVehicleController& car = *rig.level.car;
    EXPECT_TRUE(rig.level.fade->isPlaying("FadeIn"));
    // No pausing during a restart.
    first->Mobile_Pause(false);
    EXPECT_FALSE(first->pause);
    // Half a second into the fade the volumes have dropped but the level is not yet replaced, so
    // `car` can still be read.
    rig.frames(30);
    EXPECT_LT(car._sounds.volumeOfTheEngineSound, 0.6f);
    EXPECT_TRUE(car.skiddingSoundAUD->getComponent<AudioSource>()->mute());
    EXPECT_LT(car.beatsSoundAUD->getComponent<AudioSource>()->volume(), 0.2f);
    ASSERT_TRUE(rig.until([&] { return !first; }, 120)) << "the fade's end reloads the level";
    EXPECT_EQ(rig.scene(), "Level1");
    // The new level's volume must start with its flag down, or a second trip off the road could
    // not restart it.
    EXPECT_FALSE(rig.level.outerVolume->getComponent<OutOfMap>()->restartInProgress);
    EXPECT_EQ(rig.record->attempts().at(0).restartReason, "outOfMap");
    EXPECT_EQ(Levels::GetCompletedLevels(rig.engine), 0);
}

TEST(GameFlow, ADeathZoneOnTheRoadRestartsTheLevel) {
    FlowRig rig("flow-death", 1, [](int) {
        LevelCourseOptions o = driven();
        o.length = 60.0f;
        // Placed at 14 on a level 60 long, so the autopilot meets the zone well before the finish;
        // the attempt must end as restarted and not as finished.
        o.deathZones.push_back({Vec3(0.0f, 1.0f, 14.0f), Vec3(14.0f, 3.0f, 3.0f), 0});
        return o;
    });
    ASSERT_TRUE(rig.load("Level1"));
    const Ref<RavoSceneController> first(rig.level.controller);
    ASSERT_TRUE(rig.until([&] { return !first; })) << "the death zone never restarted the level";
    EXPECT_EQ(rig.scene(), "Level1");
    EXPECT_EQ(rig.record->attempts().at(0).restartReason, "deathZone");
    EXPECT_FALSE(rig.record->attempts().at(0).finished);
}

TEST(GameFlow, AFuelStopOnTheWayFillsTheTank) {
    FlowRig rig("flow-fuel", 1, [](int) {
        LevelCourseOptions o = driven();
        o.length = 40.0f;
        o.gasStations.push_back({Vec3(0.0f, 1.0f, 12.0f), Vec3(14.0f, 3.0f, 3.0f), 100});
        // Starts the car nearly empty, so that filling up shows clearly against the tank's
        // capacity.
        o.tune = [](RavoVehicleController& car) { car._fuel.startingFuel = 5; };
        return o;
    });
    ASSERT_TRUE(rig.load("Level1"));
    RavoVehicleController& car = *rig.level.car;
    const float tank = static_cast<float>(car._fuel.capacityInLiters);
    // Without this the wait below could end at once, with no fuel stop reached. Driving only uses
    // fuel, so a rise above 6 litres from a start of 5 has to come from the stop.
    ASSERT_LT(car.currentFuelLiters, 6.0f);
    ASSERT_TRUE(rig.until([&] { return car.currentFuelLiters > 6.0f; }))
        << "the car never reached the fuel stop";
    // Read on the very frame in which the level first rises, so the tank has to fill in one go and
    // not bit by bit.
    EXPECT_NEAR(car.currentFuelLiters, tank, 0.01f);
}

TEST(GameFlow, ThePauseEasesTheGameToAStopAndBackAndTheBackKeyPausesThenQuits) {
    FlowRig rig("flow-pause", 1, [](int) {
        LevelCourseOptions o = test::tinyLevel();
        o.tune = giveCarSounds;
        return o;
    });
    // Set before the level loads, so that the whole level runs as on a phone, where Escape stands
    // for the back key.
    rig.app->setPlatform(RuntimePlatform::Android);
    ASSERT_TRUE(rig.load("Level1"));
    rig.frames(2);
    RavoSceneController& c = *rig.level.controller;
    RavoVehicleController& car = *rig.level.car;
    // Held for one frame and then let go, so that the later injection counts as a new press and
    // not as a key still down.
    rig.input->injectKey(KeyCode::Escape, true);
    rig.frames(1);
    rig.input->injectKey(KeyCode::Escape, false);
    EXPECT_TRUE(c.pause);
    EXPECT_TRUE(c.pausedUI->activeSelf());
    EXPECT_TRUE(car.engineSoundAUD->getComponent<AudioSource>()->mute()) << "the car is hushed";
    // A tenth of the remaining way per frame, with the fixed step of 0.02 s.
    EXPECT_NEAR(rig.engine.time().timeScale, 0.9f, 1e-4f);
    // With the frame above this makes ten, so the scale is 0.9^10, about 0.35.
    rig.frames(9);
    EXPECT_NEAR(rig.engine.time().timeScale, std::pow(0.9f, 10.0f), 1e-3f);
    rig.frames(200);
    // An exact comparison: tenths alone would leave about 0.9^210 and never reach 0, so the easing
    // has to settle on the end value itself.
    EXPECT_EQ(rig.engine.time().timeScale, 0.0f);

    c.buttonResume->press();
    EXPECT_FALSE(c.pause);
    EXPECT_FALSE(car.engineSoundAUD->getComponent<AudioSource>()->mute());
    // Coming back, the remaining way is measured to 1, so ten frames give 1 - 0.9^10, about 0.65.
    rig.frames(10);
    EXPECT_NEAR(rig.engine.time().timeScale, 1.0f - std::pow(0.9f, 10.0f), 1e-3f);
    rig.frames(200);
    EXPECT_EQ(rig.engine.time().timeScale, 1.0f);

    // Back while paused: to the menu, without the level music.
    c.Mobile_Pause(false);
    // The soundtrack lives on through level restarts, so a Ref is kept to see that going to the
    // menu really destroys it.
    const Ref<GameObject> music(rig.engine.find("Soundtrack"));
    ASSERT_TRUE(music);
    rig.input->injectKey(KeyCode::Escape, true);
    rig.frames(1);
    rig.input->injectKey(KeyCode::Escape, false);
    rig.frames(10);
    EXPECT_EQ(rig.scene(), "MainMenuScene");
    EXPECT_FALSE(music);
}

TEST(GameFlow, ThePauseMutesTheCarsEngineSkidAndKnocksAndResumeGivesThemBack) {
    // The car's own sound sources, as its start-up makes them.
    for (const int music : {1, 0}) {
        SCOPED_TRACE(music ? "sound on" : "sound off");
        FlowRig rig("flow-pause-mute", 1, [](int) {
            LevelCourseOptions o = test::tinyLevel();
            o.length = 60.0f;
            o.roadLength = 10.0f;  // off the end of the road: a restart fade
            return o;
        });
        // Stored before the level loads, so the sources start out under this setting.
        rig.store->setInt("music", music);
        ASSERT_TRUE(rig.load("Level1"));
        rig.frames(2);
        RavoSceneController& c = *rig.level.controller;
        RavoVehicleController& car = *rig.level.car;
        // Holds each source on the car's direct children; the flag starts false and is raised
        // below for the four that the pause mutes. The pointers are good for this level only.
        std::vector<std::pair<AudioSource*, bool>> sources;  // and whether the pause mutes it
        for (Transform* t : car.transform().children())
            if (auto* s = t->gameObject().getComponent<AudioSource>())
                sources.emplace_back(s, false);
        for (const SceneRef* r : {&car.engineSoundAUD, &car.skiddingSoundAUD, &car.beatsSoundAUD,
                                  &car.beatsOnWheelSoundAUD}) {
            ASSERT_TRUE(*r) << "the car has all four";
            // Matched by object, since the car's references name objects while the list holds
            // their sources.
            for (auto& [s, paused] : sources)
                if (&s->gameObject() == r->get()) paused = true;
        }
        // With only the four present, the rule that the other sounds stay as they are would be
        // checked on nothing.
        ASSERT_GT(sources.size(), 4u) << "the car's other sounds, which the pause leaves alone";
        // A source is muted when the sound is off, or when it is one of the four and the game is
        // paused. With the sound off, all of them must stay muted at each step, so resuming may
        // not simply unmute.
        auto expectMuted = [&](bool pausedOnes, const char* when) {
            for (const auto& [s, paused] : sources)
                EXPECT_EQ(s->mute(), music == 0 || (paused && pausedOnes))
                    << when << ": " << s->gameObject().name();
        };
        expectMuted(false, "driving");
        c.Mobile_Pause(false);
        expectMuted(true, "paused");
        c.buttonResume->press();
        expectMuted(false, "resumed");
        // The finish screen uses the same toggle with true: the first call opens it and mutes, the
        // second closes it and gives the sounds back.
        c.Mobile_Pause(true);
        expectMuted(true, "on the finish screen");
        c.Mobile_Pause(true);
        expectMuted(false, "back from it");

        // During a restart fade the pause is refused, and so is its muting; the fade hushes
        // the skid itself.
        rig.input->injectKey(KeyCode::W, true);
        auto* out = rig.level.outerVolume->getComponent<OutOfMap>();
        // There is no autopilot here, so the held W key drives the car off the short road; 900
        // frames allow it 15 s.
        ASSERT_TRUE(rig.until([&] { return out->restartInProgress; }, 900));
        c.Mobile_Pause(false);
        EXPECT_FALSE(c.pause);
        for (const auto& [s, paused] : sources) {
            // Left out because the fade mutes the skid whatever the sound setting is; it is
            // checked on its own after the loop.
            if (&s->gameObject() == car.skiddingSoundAUD.get()) continue;
            EXPECT_EQ(s->mute(), music == 0) << "fading: " << s->gameObject().name();
        }
        EXPECT_TRUE(car.skiddingSoundAUD->getComponent<AudioSource>()->mute());
    }
}

TEST(GameFlow, TheMusicButtonSwitchesTheSoundAndTheLevelMusicRunsThroughRestarts) {
    FlowRig rig("flow-music", 1);
    ASSERT_TRUE(rig.load("Level1"));
    rig.frames(2);
    RavoSceneController* c = rig.level.controller;
    // Kept as a plain pointer so that its address can be compared after the restart: the same
    // component has to be found again.
    AudioSource* music = rig.engine.find("Soundtrack")->getComponent<AudioSource>();
    ASSERT_TRUE(music->isPlaying());
    c->Mobile_Pause(false);
    AudioSource* click = c->btnSound->audio.get();
    // Taken after the pause, so that only the music button's own clicks are counted.
    const int clicks = click->playCount();
    c->buttonMusic->press();
    EXPECT_EQ(Music::playingEnabled(rig.engine), 0);
    EXPECT_FALSE(music->isPlaying());
    EXPECT_EQ(click->playCount(), clicks + 1) << "switching off clicks";
    EXPECT_EQ(c->musicText->text(), "MUSIC: OFF");
    c->buttonMusic->press();
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(click->playCount(), clicks + 1) << "switching on is silent";
    EXPECT_EQ(c->musicText->text(), "MUSIC: ON");

    // A restart keeps the same music playing on.
    c->Mobile_Pause(false);
    // Half a second of play first, so that a track started over by the reload would show a smaller
    // time.
    rig.frames(30);
    const float into = music->time();
    const Ref<RavoSceneController> before(c);
    c->Mobile_Restart();
    ASSERT_TRUE(rig.until([&] { return !before; }, 30));
    EXPECT_EQ(rig.engine.find("Soundtrack")->getComponent<AudioSource>(), music);
    EXPECT_GE(music->time(), into);
    // The reloaded level must not bring a second soundtrack next to the one that lived on.
    EXPECT_EQ(rig.engine.findObjectsWithTag("GameMusic").size(), 1u);
}

TEST(GameFlow, AnAdvertComesOnRestartOnlyAfterSixtySecondsOfPlayAndItsCloseReloads) {
    FlowRig rig("flow-advert", 1);
    ASSERT_TRUE(rig.load("Level1"));
    rig.frames(2);
    AdmobService& ads = adverts(rig);
    EXPECT_TRUE(ads.TimerEverStarted());
    // Paused time does not count.
    rig.level.controller->Mobile_Pause(false);
    rig.frames(200);  // eased to a stop
    const float stopped = ads.timer;
    // Thirty seconds' worth of frames while the game stands still; the timer must not move at all.
    rig.frames(300, 0.1f);
    EXPECT_EQ(ads.timer, stopped);
    rig.level.controller->Mobile_Pause(false);
    rig.frames(200);  // back to full speed
    while (ads.timer < 58.5f) rig.frames(1, 0.1f);
    // The timer now stands just past 58.5 s and an advert is loaded, so the clock alone holds it
    // back.
    ASSERT_TRUE(ads.InterstitialLoaded());
    EXPECT_FALSE(ads.CanShowInterstitial());

    LogCapture log;
    Ref<RavoSceneController> c(rig.level.controller);
    c->Mobile_Restart();
    ASSERT_TRUE(rig.until([&] { return !c; }, 30)) << "too early for an advert: a plain reload";
    EXPECT_EQ(rig.adverts->card(), nullptr);
    EXPECT_FALSE(log.contains("inter show"));
    // Two more seconds bring the timer past 60. `ads` is still used after the reload: the service
    // outlives the level and keeps its count through a restart that showed no advert.
    rig.frames(120, 1.0f / 60.0f);
    ASSERT_TRUE(ads.CanShowInterstitial());

    // Ripe: restart from the pause screen shows the advert, the level resumes, and the
    // app's pause while the advert is up opens the pause screen again.
    c.reset(rig.level.controller);
    c->Mobile_Pause(false);
    c->buttonRestart->press();
    // Seven frames are 0.117 s, enough for the button's short delay after the click.
    rig.frames(7);
    ASSERT_NE(rig.adverts->card(), nullptr);
    EXPECT_TRUE(log.contains("inter show"));
    EXPECT_TRUE(c->adShown);
    EXPECT_TRUE(c->pause) << "the app pause reopened it";
    EXPECT_TRUE(log.contains("App pausedTrue"));
    rig.frames(30);
    // The Ref still holds, so the restart has been put off and not carried out behind the advert.
    EXPECT_TRUE(c) << "the level waits for the advert";

    rig.adverts->closeCard();
    rig.frames(2);
    EXPECT_FALSE(c) << "the close carries out the restart";
    EXPECT_TRUE(log.contains("onapppause adShown called"));
    EXPECT_TRUE(log.contains("ad cloased, timescale 1"));
    // Closing the advert sets the timer back, so the next one needs another minute of play.
    EXPECT_LT(ads.timer, 1.0f) << "the clock starts again";
    EXPECT_EQ(rig.record->adsShown(), 1);
    EXPECT_EQ(rig.scene(), "Level1");
}

TEST(GameFlow, AnAdvertOnNextGoesToTheNextLevelWhenItCloses) {
    FlowRig rig("flow-advert-next", 2, [](int) { return driven(); });
    ASSERT_TRUE(rig.load("Level1"));
    rig.frames(2);
    // Set by hand in place of a minute's driving; the run to the finish only adds to it.
    adverts(rig).timer = 60.0f;  // a minute of play behind us
    ASSERT_TRUE(rig.until([&] { return finishScreenUp(rig); }));
    rig.level.controller->buttonFinishNext->press();
    rig.frames(7);
    ASSERT_NE(rig.adverts->card(), nullptr);
    // Next has been pressed, yet the level stays until the advert is closed; only then does Level2
    // load.
    EXPECT_EQ(rig.scene(), "Level1");
    // Its close button, as the player presses it.
    rig.adverts->card()
        ->transform()
        .find("Panel/close")
        ->gameObject()
        .getComponent<Button>()
        ->press();
    rig.frames(2);
    EXPECT_EQ(rig.scene(), "Level2");
}

TEST(GameFlow, AFailedAdvertLoadIsRetriedAfterFifteenSecondsOfPlay) {
    FlowRig rig("flow-advert-retry", 1);
    // One failure only, set before the level loads because the first request goes out during play
    // there; the second request then succeeds.
    rig.adverts->settings.failLoads = 1;
    LogCapture log;
    ASSERT_TRUE(rig.load("Level1"));
    ASSERT_TRUE(rig.until([&] { return log.contains("ad failed to load"); }, 200));
    AdmobService& ads = adverts(rig);
    EXPECT_TRUE(ads.retry);
    EXPECT_EQ(rig.adverts->loadRequests(), 1);
    // Fourteen seconds after the failure nothing may have been sent; the 61 frames that follow
    // reach 15 s and one frame more, and the second request is out.
    rig.frames(14 * 60);
    EXPECT_EQ(rig.adverts->loadRequests(), 1) << "not before 15 s";
    rig.frames(61);
    EXPECT_EQ(rig.adverts->loadRequests(), 2);
    ASSERT_TRUE(rig.until([&] { return ads.InterstitialLoaded(); }, 200));
    EXPECT_EQ(log.count("request sent"), 2);
    EXPECT_EQ(rig.adverts->lastRequest().extras.at("color_bg"), "656565");
}

}  // namespace
}  // namespace sky
