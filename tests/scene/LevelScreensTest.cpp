// The in-level screens as far as the controller runs them now: the pause and finish
// screens, restart and quit after their short real-time wait, the stuck offer, the phone's
// back key, the app going to the background, and getting in and out of the car on foot.
#include <gtest/gtest.h>

#include "SceneRig.h"
#include "platform/app/PlatformAppServices.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiImage.h"
#include "scene/RavoButton.h"

namespace sky {
namespace {

using test::SceneRig;
using State = RavoVehicleController::ControlState;

constexpr float kDt = 0.1f;

struct Level {
    SceneRig rig;
    explicit Level(bool phone = false) {
        if (phone)
            rig.engine.addSystem<PlatformAppServices>(rig.engine)
                .setPlatform(RuntimePlatform::Android);
        rig.loadAsScene([](SceneRig& r) {
            r.levelUi({{"startingVehicleName", "Ravo"}});
            r.car("Ravo");
        });
        rig.frames(1, kDt);
    }
    RavoSceneController& c() { return rig.controller(); }
};

TEST(LevelScreens, PauseScreenOpensStopsTheGameAndCloses) {
    Level level;
    RavoSceneController& c = level.c();
    c.buttonUp->pressing = true;
    level.rig.tap(c.buttonPause->gameObject());
    EXPECT_TRUE(c.pause);
    EXPECT_TRUE(c.pausedUI->activeSelf());
    EXPECT_TRUE(c.pauseFade->gameObject().activeSelf());
    EXPECT_FALSE(c.buttonUp->pressing) << "the pedals let go";
    EXPECT_FALSE(c.buttonUpBtnComp->interactable());
    EXPECT_FALSE(c.buttonUpBtnComp->enabled());
    level.rig.frames(100, kDt);
    EXPECT_FLOAT_EQ(level.rig.engine.time().timeScale, 0.0f);

    level.rig.tap(c.buttonResume->gameObject());
    EXPECT_FALSE(c.pause);
    EXPECT_FALSE(c.pausedUI->activeSelf());
    EXPECT_FALSE(c.pauseFade->gameObject().activeSelf());
    EXPECT_TRUE(c.buttonUpBtnComp->interactable());
    level.rig.frames(100, kDt);
    EXPECT_FLOAT_EQ(level.rig.engine.time().timeScale, 1.0f);

    // The finish screen is the same pause with its own panel.
    c.Mobile_Pause(true);
    EXPECT_TRUE(c.finishUI->activeSelf());
    EXPECT_FALSE(c.pausedUI->activeSelf());
    EXPECT_TRUE(c.pause);
}

TEST(LevelScreens, RestartWaitsATenthOfASecondOfRealTimeThenReloads) {
    Level level;
    RavoSceneController& c = level.c();
    level.rig.tap(c.buttonPause->gameObject());
    level.rig.frames(100, kDt);  // the game has stopped: the wait is in real time
    const Ref<RavoSceneController> before(&c);
    c.buttonRestart->press();
    level.rig.frames(1, 0.05f);
    EXPECT_TRUE(before) << "still waiting";
    level.rig.frames(2, 0.05f);
    EXPECT_FALSE(before);
    EXPECT_EQ(level.rig.engine.activeSceneName(), "Small");
}

TEST(LevelScreens, QuitHeadsForTheMainMenu) {
    Level level;
    LogCapture log;
    level.c().Mobile_Quit();
    level.rig.frames(3, 0.05f);
    // The menu scene is not in this build of the test: its load is asked for and refused.
    EXPECT_TRUE(log.contains(LogLevel::Error, "MainMenuScene"));
}

TEST(LevelScreens, TheStuckOfferFollowsTheCarAfterThreeSecondsAtMostEveryOneAndAHalf) {
    Level level;
    RavoSceneController& c = level.c();
    // Nothing holds this car up: its wheels never touch ground, so it reports itself stuck
    // every frame from the start.
    level.rig.frames(25, kDt);
    EXPECT_FALSE(c.stuckUI->activeSelf()) << "not in the first 3 s";
    level.rig.frames(10, kDt);
    EXPECT_TRUE(c.stuck);
    EXPECT_TRUE(c.stuckUI->activeSelf());
    const float shown = static_cast<float>(level.rig.engine.time().time);
    c.SetStuck(false);
    EXPECT_TRUE(c.stuckUI->activeSelf()) << "the next update waits 1.5 s";
    EXPECT_LE(c.oneSecondCheck - shown, 1.5f + 1e-4f);

    // Its button restarts the level.
    const Ref<RavoSceneController> before(&c);
    level.rig.tap(c.buttonStuckRestart->gameObject());
    level.rig.frames(2, kDt);
    EXPECT_FALSE(before);
}

TEST(LevelScreens, ThePhonesBackKeyPausesThenQuits) {
    Level level(true);
    RavoSceneController& c = level.c();
    EXPECT_EQ(c.selectControls, RavoSceneController::ControlType::mobileButton);
    level.rig.pressKey(KeyCode::Escape);
    EXPECT_TRUE(c.pause);
    EXPECT_TRUE(c.pausedUI->activeSelf());
    LogCapture log;
    level.rig.pressKey(KeyCode::Escape);
    level.rig.frames(2, 0.1f);
    EXPECT_TRUE(log.contains(LogLevel::Error, "MainMenuScene"));

    // On a desktop the same key does nothing of the sort.
    Level desk;
    desk.rig.pressKey(KeyCode::Escape);
    EXPECT_FALSE(desk.c().pause);
}

TEST(LevelScreens, GoingToTheBackgroundOpensThePauseScreen) {
    Level level;
    LogCapture log;
    level.rig.engine.notifyApplicationPause(true);
    EXPECT_TRUE(log.contains(LogLevel::Info, "App pausedTrue"));
    EXPECT_TRUE(level.c().pause);
    EXPECT_TRUE(level.c().pausedUI->activeSelf());
    level.rig.engine.notifyApplicationPause(false);
    EXPECT_TRUE(log.contains(LogLevel::Info, "App pausedFalse"));
    EXPECT_TRUE(level.c().pause) << "coming back leaves the pause screen up";
}

TEST(LevelScreens, OnFootThePlayerGetsInByADoorAndOutByAFreeOne) {
    SceneRig rig;
    RavoVehicleController* car = nullptr;
    GameObject* walker = nullptr;
    GameObject* door = nullptr;
    rig.build([&] {
        RavoSceneController& c = rig.levelUi({{"startingVehicleName", "Ravo"}});
        c._StartingMode = RavoSceneController::StartMode::StartInThePlayer;
        car = &rig.car("Ravo");
        // The car's own doors, from its model: the driver's on the left comes first.
        ASSERT_FALSE(car->doorPosition.empty());
        door = car->doorPosition.front().get();
        ASSERT_NE(door, nullptr);
        walker = &rig.player(door->transform().position() - car->transform().right() * 1.5f);
        c.player.reset(walker);
    });
    ASSERT_NE(walker, nullptr);
    rig.frames(1, kDt);
    RavoSceneController& c = rig.controller();
    ASSERT_EQ(car->_vehicleState, State::isNull);
    ASSERT_TRUE(walker->activeSelf());
    rig.frames(3, kDt);
    EXPECT_TRUE(c.enterOrExitVehicleText->enabled()) << "the hint: near a door, on a keyboard";

    rig.pressKey(KeyCode::T);
    EXPECT_EQ(car->_vehicleState, State::isPlayer);
    EXPECT_FALSE(walker->activeSelf());
    EXPECT_TRUE(c.blockedInteraction);
    rig.pressKey(KeyCode::T);  // within the 0.7 s lock: dropped
    EXPECT_EQ(car->_vehicleState, State::isPlayer);

    rig.frames(8, kDt);
    rig.pressKey(KeyCode::T);
    EXPECT_EQ(car->_vehicleState, State::isNull);
    EXPECT_TRUE(walker->activeSelf());
    EXPECT_EQ(walker->transform().position(), door->transform().position());

    // The touch request waits out the lock and is carried out then.
    c.Mobile_EnterAndExitButton();
    rig.frames(1, kDt);
    EXPECT_TRUE(c.enterAndExitBoolMobile);
    EXPECT_EQ(car->_vehicleState, State::isNull);
    rig.frames(8, kDt);
    EXPECT_EQ(car->_vehicleState, State::isPlayer);
    EXPECT_FALSE(c.enterAndExitBoolMobile);
}

TEST(LevelScreens, TheErrorStateIgnoresEveryScreenAction) {
    SceneRig rig;
    rig.build([&] {
        rig.levelUi({{"controls", {{"pause", "R"}}}});  // the pause key on the reload key
    });
    rig.frames(1, kDt);
    RavoSceneController& c = rig.controller();
    ASSERT_TRUE(c.error);
    c.Mobile_Pause(false);
    c.Mobile_Restart();
    c.Mobile_PauseButton();
    rig.frames(3, kDt);
    EXPECT_FALSE(c.pause);
    EXPECT_EQ(c.runningRoutines(), 0);
}

}  // namespace
}  // namespace sky
