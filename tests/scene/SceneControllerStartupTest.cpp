// The scene controller's decisions at creation and start-up, and the registry's hand-overs
// during play, each on a scene of a few plain cars that stand still where they are put.
#include <gtest/gtest.h>

#include "SceneRig.h"
#include "platform/core/Log.h"
#include "services/AdmobService.h"

namespace sky {
namespace {

using test::SceneRig;
using State = RavoVehicleController::ControlState;
using Mode = RavoSceneController::StartMode;

// The tests look for this wording and the two texts below in the captured log. If the controller's
// message is reworded, these constants have to change with it: the counts would drop to 0, while a
// case that expects no warning would go on passing without testing anything.
constexpr const char* kTwoControllers =
    "Only one controller is allowed per scene, otherwise the controllers would conflict with "
    "each other.";
constexpr const char* kSharedKey =
    "There are similar commands in the 'controls' list. Use different keys for each command.";
constexpr const char* kNoSuchName =
    "The name entered in the variable 'Starting Vehicle Name' does not match any vehicles "
    "present in the scene, so the first vehicle of the list will be designated as initial.";

TEST(SceneControllerStartup, TwoControllersSwitchEachOtherOffAndShowNoUi) {
    SceneRig rig;
    // The capture starts before the build, because a message may already be logged while the
    // objects wake.
    LogCapture log;
    RavoSceneController *a = nullptr, *b = nullptr;
    RavoVehicleController* car = nullptr;
    rig.build([&] {
        // Both controllers come from one build, so the two exist before either wakes. The rig
        // remembers just the last one made, which is why the test keeps its own pointers to both.
        a = &rig.levelUi();
        b = &rig.levelUi();
        car = &rig.car("Ravo");
    });
    rig.frames(3);
    EXPECT_FALSE(a->gameObject().activeSelf());
    EXPECT_FALSE(b->gameObject().activeSelf());
    // The first to be created switches both off; the second never runs its creation step.
    EXPECT_EQ(log.count(kTwoControllers), 1);
    EXPECT_TRUE(a->error);
    for (RavoSceneController* c : {a, b}) {
        GameObject* canvas = test::uiObject(*c, "Canvas");
        ASSERT_NE(canvas, nullptr);
        // This asks for activeInHierarchy because switching off the controller's object hides the
        // canvas below it without touching the canvas's own flag.
        EXPECT_FALSE(canvas->activeInHierarchy());
    }
    EXPECT_TRUE(rig.ui->buildBatches().empty()) << "nothing of either level UI is drawn";
    EXPECT_EQ(car->_vehicleState, State::isNull) << "nobody may drive";
}

TEST(SceneControllerStartup, ASharedKeySwitchesEveryVehicleOffEvenWithBothCommandsDisabled) {
    SceneRig rig;
    LogCapture log;
    RavoVehicleController *first = nullptr, *second = nullptr;
    GameObject* walker = nullptr;
    AdmobService* adverts = nullptr;
    rig.build([&] {
        GameObject& ads = rig.engine.createObject("Adverts");
        ads.setTag("Admob");
        adverts = &ads.addComponent<AdmobService>();
        // The engine key moved onto the horn's, and both commands switched off.
        rig.levelUi({{"controls",
                      {{"startTheVehicle", "B"},
                       {"enable_startTheVehicle_Input_key", false},
                       {"enable_hornInput_Input_key", false},
                       {"enable_startTheVehicle_Button_Mobile", false},
                       {"enable_hornInput_Button_Mobile", false}}}});
        first = &rig.car("A");
        second = &rig.car("B", Vec3(5.0f, 0.0f, 0.0f));
        walker = &rig.player();
    });
    // The player is handed over after the objects have woken but before the first frame, so it is
    // in place when the frames start to run.
    rig.controller().player.reset(walker);
    rig.frames(1);
    // Once for each of the two bindings on the key.
    EXPECT_EQ(log.count(kSharedKey), 2);
    EXPECT_TRUE(rig.controller().error);
    EXPECT_FALSE(first->gameObject().activeSelf());
    EXPECT_FALSE(second->gameObject().activeSelf());
    EXPECT_FALSE(test::uiObject(rig.controller(), "Canvas")->activeSelf()) << "no UI is set up";
    // The advert interval still starts with this first level of the run.
    EXPECT_TRUE(adverts->TimerEverStarted());
    // Every frame of the error state only brings the player back.
    walker->setActive(false);
    // The walker was switched off by hand just before, so finding it active again shows that this
    // one frame did it. The cars must stay off in the same frame.
    rig.frames(1);
    EXPECT_TRUE(walker->activeSelf());
    EXPECT_FALSE(first->gameObject().activeSelf());
}

// One case for the starting vehicle: `starts` is an index into `cars`, and `warned` tells whether
// the log must hold the warning about an unknown name.
struct StartingName {
    std::vector<std::string> cars;
    std::string wanted;
    int starts;
    bool warned;
};

class StartingVehicle : public ::testing::TestWithParam<StartingName> {};

TEST_P(StartingVehicle, IsTheLastOfThatNameOrElseTheFirst) {
    const StartingName& p = GetParam();
    SceneRig rig;
    LogCapture log;
    std::vector<RavoVehicleController*> cars;
    rig.build([&] {
        // The name is set inside the build so that it is there before the controller wakes and
        // looks for its starting car.
        rig.bareController().startingVehicleName = p.wanted;
        for (std::size_t i = 0; i < p.cars.size(); ++i)
            cars.push_back(&rig.car(p.cars[i], Vec3(4.0f * static_cast<float>(i), 0.0f, 0.0f)));
    });
    rig.frames(1);
    RavoSceneController& c = rig.controller();
    EXPECT_EQ(c.currentVehicle, p.starts);
    // The index and the pointer are two records of the same choice and must agree. Comparing
    // `starts` with both relies on the registry keeping the cars in the order they were made.
    EXPECT_EQ(c.vehicleCode.get(), cars[static_cast<std::size_t>(p.starts)]);
    for (std::size_t i = 0; i < cars.size(); ++i) {
        // The cars that were not chosen are checked as well: they must be free with the engine
        // off, so a controller that started two cars would fail here.
        const bool starting = static_cast<int>(i) == p.starts;
        EXPECT_EQ(cars[i]->_vehicleState, starting ? State::isPlayer : State::isNull) << i;
        EXPECT_EQ(cars[i]->theEngineIsRunning, starting) << i;  // startOn for the starter
    }
    EXPECT_EQ(log.contains(LogLevel::Warning, kNoSuchName), p.warned);
}

// With two cars named Twin at 0 and 2 the answer is 2, which tells the last match from the first.
// B at 1 shows that a single match is not replaced by the first car, and a name no car has gives 0
// together with the warning.
INSTANTIATE_TEST_SUITE_P(
    Names, StartingVehicle,
    ::testing::Values(StartingName{{"Twin", "Other", "Twin"}, "Twin", 2, false},
                      StartingName{{"A", "B", "C"}, "B", 1, false},
                      StartingName{{"A", "B"}, "Missing", 0, true}));

TEST(SceneControllerStartup, StartModes) {
    // `car` and `playerActive` are the states expected after one frame. `modeAfter` is the mode
    // the controller must then hold, which differs from `mode` where it had to fall back.
    struct Case {
        Mode mode;
        bool withPlayer;
        State car;
        bool playerActive;
        Mode modeAfter;
    };
    for (const Case& k :
         {Case{Mode::StartInThePlayer, true, State::isNull, true, Mode::StartInThePlayer},
          // Without anyone on foot the level starts in the car, for good.
          Case{Mode::StartInThePlayer, false, State::isPlayer, false, Mode::StartInTheVehicle},
          Case{Mode::StartInTheVehicle, true, State::isPlayer, false, Mode::StartInTheVehicle},
          Case{Mode::AIInControl, false, State::isAI, false, Mode::AIInControl}}) {
        // The last digit of the trace is 1 with a player and 0 without; the digits before it are
        // the mode's value.
        SCOPED_TRACE(static_cast<int>(k.mode) * 10 + k.withPlayer);
        SceneRig rig;
        RavoVehicleController* car = nullptr;
        GameObject* walker = nullptr;
        rig.build([&] {
            RavoSceneController& c = rig.bareController();
            c._StartingMode = k.mode;
            c.startingVehicleName = "Ravo";
            car = &rig.car("Ravo");
            if (k.withPlayer) {
                walker = &rig.player(Vec3(0.0f, 0.0f, 20.0f));
                // The walker begins switched off, so in the on-foot case its being active after
                // the frame is the controller's doing and not left over from its creation.
                walker->setActive(false);
                c.player.reset(walker);
            }
        });
        rig.frames(1);
        EXPECT_EQ(car->_vehicleState, k.car);
        // Without a walker there is nothing to ask, so `playerActive` has no effect in those
        // cases.
        if (walker) {
            EXPECT_EQ(walker->activeSelf(), k.playerActive);
        }
        EXPECT_EQ(rig.controller()._StartingMode, k.modeAfter);
        EXPECT_EQ(rig.controller().lastCountOfList, 1);
    }
}

// The scene starts without cars and one is added during play. The controller must take it as its
// current vehicle in each case, but who controls it depends on the mode and on whether somebody is
// walking. With StartInThePlayer and no player the car stays free, whereas a car present from the
// start would have been given to the player.
TEST(SceneControllerStartup, AVehicleArrivingAfterAnEmptyStartIsHandedOver) {
    struct Case {
        Mode mode;
        bool playerOnFoot;
        State car;
    };
    for (const Case& k : {Case{Mode::StartInTheVehicle, false, State::isPlayer},
                          // Somebody walking keeps the new car free.
                          Case{Mode::StartInTheVehicle, true, State::isNull},
                          Case{Mode::AIInControl, false, State::isAI},
                          Case{Mode::StartInThePlayer, false, State::isNull}}) {
        SCOPED_TRACE(static_cast<int>(k.mode) * 10 + k.playerOnFoot);
        SceneRig rig;
        rig.build([&] {
            RavoSceneController& c = rig.bareController();
            c._StartingMode = k.mode;
            if (k.playerOnFoot) c.player.reset(&rig.player());
        });
        rig.frames(2);
        // An empty registry has to be recorded as 0 first, since the hand-over is tested as the
        // step from 0 cars to 1.
        EXPECT_EQ(rig.controller().lastCountOfList, 0);
        EXPECT_FALSE(rig.controller().vehicleCode);

        // This car is made outside `build`, as one spawned in the middle of play would be.
        RavoVehicleController& car = rig.car("Late");
        rig.frames(1);
        EXPECT_EQ(rig.controller().vehicleCode.get(), &car);
        EXPECT_EQ(car._vehicleState, k.car);
        EXPECT_EQ(rig.controller().lastCountOfList, 1);
        // The engine is checked just for a car that got a driver, whether the player or the AI.
        if (k.car != State::isNull) {
            EXPECT_TRUE(car.theEngineIsRunning);
        }
    }
}

// This goes through a full round: a driven car is destroyed, the player is brought back, and a
// second car is handed over as if the scene had started empty. No mode or starting name is set, so
// the test also rests on the controller's defaults putting the player in the first car.
TEST(SceneControllerStartup, EmptyingTheRegistryKeepsThePlayerUpAndRearmsTheHandOver) {
    SceneRig rig;
    RavoVehicleController* car = nullptr;
    GameObject* walker = nullptr;
    rig.build([&] {
        RavoSceneController& c = rig.bareController();
        car = &rig.car("First");
        walker = &rig.player();
        c.player.reset(walker);
    });
    rig.frames(1);
    ASSERT_EQ(car->_vehicleState, State::isPlayer);
    EXPECT_FALSE(walker->activeSelf());

    rig.engine.destroy(car->gameObject());
    rig.frames(2);
    EXPECT_TRUE(rig.controller().vehicles.empty());
    // The count has to return to 0 here; otherwise the second car would bring it from 1 to 1 and
    // look like no change.
    EXPECT_EQ(rig.controller().lastCountOfList, 0);
    EXPECT_TRUE(walker->activeSelf());
    walker->setActive(false);
    rig.frames(1);
    EXPECT_TRUE(walker->activeSelf()) << "re-activated every frame while no car is left";

    // The walker has to be off the stage for the new car to be taken over in it.
    walker->setActive(false);
    // No frame may run between switching the walker off and making this car. While the registry is
    // empty a frame would switch the walker on again, and the new car would then stay free.
    RavoVehicleController& next = rig.car("Second");
    rig.frames(1);
    EXPECT_EQ(next._vehicleState, State::isPlayer);
    EXPECT_EQ(rig.controller().lastCountOfList, 1);
}

// The limit itself counts as far: with the driven car at the origin, Edge at 500 is switched off
// and Inside at 499.5 is kept. Bringing Edge back to 499.99 must switch it on again, so cars that
// are off still take part in the check.
TEST(SceneControllerStartup, FarVehiclesAreSwitchedOffFromExactlyTheDistanceOn) {
    SceneRig rig;
    RavoVehicleController *driven = nullptr, *edge = nullptr, *inside = nullptr;
    rig.build([&] {
        RavoSceneController& c = rig.bareController();
        c.startingVehicleName = "Driven";
        c.distanceDisable = 500.0f;
        driven = &rig.car("Driven");
        edge = &rig.car("Edge", Vec3(500.0f, 0.0f, 0.0f));
        inside = &rig.car("Inside", Vec3(0.0f, 0.0f, 499.5f));
    });
    // The pass runs once the frames add up to more than 0.2 s: the third frame of 0.1 s.
    rig.frames(2);
    // Two frames add up to about 0.2 s, which is not yet more than the interval, so Edge is still
    // on.
    EXPECT_TRUE(edge->gameObject().activeSelf());
    rig.frames(1);
    EXPECT_TRUE(driven->gameObject().activeSelf());
    EXPECT_FALSE(edge->gameObject().activeSelf()) << "exactly distanceDisable away";
    EXPECT_TRUE(inside->gameObject().activeSelf());

    edge->transform().setPosition(Vec3(499.99f, 0.0f, 0.0f));
    // The timer starts again after a pass, so the move shows after three more frames and not after
    // two.
    rig.frames(2);
    EXPECT_FALSE(edge->gameObject().activeSelf()) << "only at the next pass";
    rig.frames(1);
    EXPECT_TRUE(edge->gameObject().activeSelf());

    // Switched off, the distance check is not made at all.
    rig.controller().disableVehicleByDistance = false;
    edge->transform().setPosition(Vec3(900.0f, 0.0f, 0.0f));
    // Four frames are longer than one interval, so a pass would have had time to switch off a car
    // 900 away.
    rig.frames(4);
    EXPECT_TRUE(edge->gameObject().activeSelf());
}

TEST(SceneControllerStartup, TheLevelNumberComesFromTheSceneName) {
    // The number counts when digits alone follow "Level" up to the end of the name; Level7b
    // therefore gives 0, as does a name with no number. The first pair is written out to fix the
    // element type for the bare braces after it.
    for (auto [name, level] : {std::pair{"Level12", 12},
                               {"Level1", 1},
                               {"TestCourse", 0},
                               {"Level", 0},
                               {"Level7b", 0}}) {
        SceneRig rig;
        // Each scene is added with the same 3 and no case expects 3, so a level taken from that
        // argument instead of the name would fail.
        rig.engine.scenes().add(name, 3, [&rig](Engine&) {
            rig.build([&] { rig.bareController(); });
            return true;
        });
        ASSERT_TRUE(rig.engine.loadSceneNow(name));
        rig.frames(1);
        EXPECT_EQ(rig.controller().currentLevel, level) << name;
        EXPECT_EQ(rig.controller().sceneName, name);
    }
}

}  // namespace
}  // namespace sky
