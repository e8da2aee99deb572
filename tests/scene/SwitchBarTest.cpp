// The vehicle-switch bar: the driver moves between registered cars, one at a time and never
// past the ends, skipping cars switched off; the buttons hide while the player walks and
// while there is one car; without a controller the bar takes itself away.
#include <gtest/gtest.h>

#include "SceneRig.h"
#include "content/example/ExampleSceneRegistration.h"
#include "platform/core/Log.h"
#include "platform/core/Prefab.h"
#include "scene/UI_ChangeVehiclesKelt.h"

namespace sky {
namespace {

using test::SceneRig;
using State = RavoVehicleController::ControlState;

constexpr float kDt = 0.1f;

// A level with `n` cars in a row, the switch bar and a walker. The index in `cars` is compared
// with the controller's `currentVehicle`, so the cars must be made in registry order.
struct Cars {
    SceneRig rig;
    std::vector<RavoVehicleController*> cars;
    UI_ChangeVehiclesKelt* bar = nullptr;
    GameObject* walker = nullptr;

    Cars(int n, bool onFoot = false) {
        rig.build([&] {
            // The distance check is off so that a car is inactive just when a test switches it
            // off; otherwise the bar might skip cars for another reason.
            rig.levelUi({{"startingVehicleName", "Car0"},
                         {"disableVehicleByDistance", false},
                         {"_StartingMode", onFoot ? "StartInThePlayer" : "StartInTheVehicle"}});
            for (int i = 0; i < n; ++i)
                cars.push_back(&rig.car("Car" + std::to_string(i), Vec3(8.0f * i, 0.0f, 0.0f)));
            walker = &rig.player(Vec3(0.0f, 0.0f, -20.0f));
            rig.controller().player.reset(walker);
            GameObject* o = Prefab::instantiate(rig.engine, kVehicleSwitchBarPrefab);
            // ASSERT_NE leaves the lambda and not the constructor, so the frames below still run
            // after a failure.
            ASSERT_NE(o, nullptr);
            bar = o->getComponent<UI_ChangeVehiclesKelt>();
        });
        rig.frames(4, kDt);  // past the bar's first 0.2 s
    }
    int driving() const {
        int n = 0;
        for (const auto* c : cars) n += c->_vehicleState == State::isPlayer;
        return n;
    }
    // Gives the first driven car, or -1 when nobody drives. It would not notice a second one,
    // which is why tests ask `driving()` too.
    int driven() const {
        for (std::size_t i = 0; i < cars.size(); ++i)
            if (cars[i]->_vehicleState == State::isPlayer) return static_cast<int>(i);
        return -1;
    }
    bool buttonsShown() const {
        return bar->nextVehicle->gameObject().activeSelf() &&
               bar->previousVehicle->gameObject().activeSelf();
    }
};

TEST(SwitchBar, MovesTheDriverOneCarAtATimeAndStopsAtTheEnds) {
    Cars s(3);
    ASSERT_NE(s.bar->nextVehicle.get(), nullptr);
    ASSERT_EQ(s.driven(), 0);
    EXPECT_TRUE(s.buttonsShown());
    // Starting at car 0, the third step forward stays at 2 and the last two steps back stay at 0,
    // so both ends are pushed against without wrapping round.
    const int steps[] = {+1, +1, +1, -1, -1, -1, -1};
    const int expected[] = {1, 2, 2, 1, 0, 0, 0};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        // Through the buttons, as a player taps them.
        s.rig.tap((steps[i] > 0 ? s.bar->nextVehicle : s.bar->previousVehicle)->gameObject());
        EXPECT_EQ(s.driving(), 1) << "exactly one car is driven";
        EXPECT_EQ(s.driven(), expected[i]);
        EXPECT_EQ(s.rig.controller().currentVehicle, expected[i]);
        // Together with the two frames of the tap this gives the bar time to pass its 0.2 s wait
        // before the next button is needed.
        s.rig.frames(3, kDt);
    }
    s.rig.frames(1, kDt);
    EXPECT_EQ(s.rig.controller().vehicleCode.get(), s.cars[0]) << "the controller follows";
}

TEST(SwitchBar, SkipsCarsSwitchedOffAndStaysWhenNoneIsLeftThatWay) {
    Cars s(4);
    s.cars[1]->gameObject().setActive(false);
    s.bar->NextVehicle();
    EXPECT_EQ(s.driven(), 2) << "the car switched off is passed over";
    EXPECT_EQ(s.driving(), 1);
    s.cars[3]->gameObject().setActive(false);
    // These frames let the wait from the first switch run out, so `canCheckUI` being false further
    // down comes from the second call, even though that call found no car to move to.
    s.rig.frames(3, kDt);
    s.bar->NextVehicle();
    EXPECT_EQ(s.driven(), 2) << "nothing active further on";
    EXPECT_EQ(s.rig.controller().currentVehicle, 2);
    EXPECT_FALSE(s.bar->canCheckUI) << "the bar's visibility waits 0.2 s";
    // No frame runs before this call, so the wait holds back just the buttons' visibility and not
    // the switching. The step goes from 2 past the inactive car 1 to 0.
    s.bar->PreviousVehicle();
    EXPECT_EQ(s.driven(), 0);
    EXPECT_EQ(s.driving(), 1);
}

// Three cars are used with the walker, so the buttons can't be hidden for lack of cars; the second
// level has a driver, so there the single car is the reason.
TEST(SwitchBar, HiddenAndIdleWhileThePlayerWalksOrWithOneCar) {
    Cars walking(3, true);
    ASSERT_TRUE(walking.walker->activeSelf());
    EXPECT_FALSE(walking.buttonsShown());
    walking.bar->NextVehicle();
    EXPECT_EQ(walking.driving(), 0) << "a walker gets in by a door";

    Cars one(1);
    ASSERT_EQ(one.driven(), 0);
    EXPECT_FALSE(one.buttonsShown());
    one.bar->NextVehicle();
    EXPECT_EQ(one.driven(), 0);
}

TEST(SwitchBar, WithoutAControllerTheBarTakesItselfAway) {
    SceneRig rig;
    LogCapture log;
    GameObject* o = nullptr;
    rig.build([&] { o = Prefab::instantiate(rig.engine, kVehicleSwitchBarPrefab); });
    rig.frames(1, kDt);
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(log.contains(LogLevel::Error,
                             "There must be an object with the 'RavoSceneController' component "
                             "so that vehicles can be managed."));
    // The bar switches its object off but does not destroy it, so its component can still be read.
    EXPECT_TRUE(o->getComponent<UI_ChangeVehiclesKelt>()->error);
    EXPECT_FALSE(o->activeSelf());
}

}  // namespace
}  // namespace sky
