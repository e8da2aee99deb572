// Getting in and out of cars on foot: entering by a door within reach and not from further,
// the nearest door among several cars, leaving by the first free door and over the car when
// every door is blocked, and the "press to enter" hint with the name of the bound key.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "SceneRig.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace sky {
namespace {

using test::SceneRig;
using State = RavoVehicleController::ControlState;

constexpr float kDt = 0.1f;

/// Out from the car's middle through the door, flat.
Vec3 outward(const RavoVehicleController& car, const GameObject& door) {
    Vec3 d = door.transform().position() - car.transform().position();
    d.y = 0.0f;
    return glm::normalize(d);
}

/// A level that starts on foot, with its cars held still (a world for the door checks, but
/// no ground to stand on).
struct OnFoot {
    SceneRig rig;
    std::vector<RavoVehicleController*> cars;
    GameObject* walker = nullptr;

    explicit OnFoot(std::vector<Vec3> at, const Json& fields = Json::object()) {
        rig.engine.addSystem<PhysicsWorld>();
        rig.build([&] {
            Json f = fields;
            f["startingVehicleName"] = "Car0";
            f["_StartingMode"] = "StartInThePlayer";
            f["disableVehicleByDistance"] = false;
            rig.levelUi(f);
            for (std::size_t i = 0; i < at.size(); ++i) {
                RavoVehicleController& c = rig.car("Car" + std::to_string(i), at[i]);
                c.getComponent<Rigidbody>()->setIsKinematic(true);
                cars.push_back(&c);
            }
            walker = &rig.player(Vec3(0.0f, 0.0f, -30.0f));
            rig.controller().player.reset(walker);
        });
        rig.frames(1, kDt);
    }
    RavoSceneController& c() { return rig.controller(); }
    GameObject& door(int car, int i = 0) {
        return *cars[static_cast<std::size_t>(car)]
                    ->doorPosition[static_cast<std::size_t>(i)]
                    .get();
    }
    /// The walker `d` metres out from a door of a car.
    void standBy(int car, int i, float d) {
        GameObject& at = door(car, i);
        walker->transform().setPosition(at.transform().position() +
                                        outward(*cars[static_cast<std::size_t>(car)], at) * d);
    }
    int driving() const {
        int n = 0;
        for (const auto* c : cars) n += c->_vehicleState == State::isPlayer;
        return n;
    }
};

TEST(OnFoot, ThePlayerGetsInFromWithinReachOfADoorOnly) {
    const struct {
        float distance;
        bool touch;
        bool entered;
    } cases[] = {
        {0.5f, false, true},  {2.9f, false, true}, {2.9f, true, true},
        {3.1f, false, false}, {3.1f, true, false}, {8.0f, false, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.distance) + (k.touch ? " touch" : " key"));
        OnFoot level({Vec3(0.0f)});
        ASSERT_FALSE(level.cars[0]->doorPosition.empty()) << "the car's model brings its doors";
        level.standBy(0, 0, k.distance);
        if (k.touch) {
            level.c().Mobile_EnterAndExitButton();
            level.rig.frames(1, kDt);
        } else {
            level.rig.pressKey(KeyCode::T);
        }
        EXPECT_EQ(level.cars[0]->_vehicleState == State::isPlayer, k.entered);
        EXPECT_EQ(level.walker->activeSelf(), !k.entered);
        // Out of reach a touch request is dropped, not kept for later.
        EXPECT_FALSE(level.c().enterAndExitBoolMobile);
        EXPECT_EQ(level.c().blockedInteraction, k.entered);
    }
}

TEST(OnFoot, AmongSeveralCarsTheNearestDoorIsTaken) {
    OnFoot level({Vec3(0.0f), Vec3(12.0f, 0.0f, 0.0f), Vec3(24.0f, 0.0f, 0.0f)});
    level.standBy(2, 0, 1.0f);
    level.rig.pressKey(KeyCode::T);
    EXPECT_EQ(level.c().currentVehicle, 2);
    EXPECT_EQ(level.cars[2]->_vehicleState, State::isPlayer);
    EXPECT_EQ(level.driving(), 1);

    // A car switched off stands aside: its doors are not looked at.
    OnFoot other({Vec3(0.0f), Vec3(12.0f, 0.0f, 0.0f)});
    other.standBy(1, 0, 1.0f);
    other.cars[1]->gameObject().setActive(false);
    other.rig.pressKey(KeyCode::T);
    EXPECT_EQ(other.driving(), 0);
    EXPECT_TRUE(other.walker->activeSelf());
}

TEST(OnFoot, LeavingTakesTheFirstFreeDoorAndClimbsOutOverABlockedCar) {
    for (int blocked : {0, 1, 2}) {
        SCOPED_TRACE(blocked);
        OnFoot level({Vec3(0.0f)});
        ASSERT_GE(level.cars[0]->doorPosition.size(), 2u);
        level.standBy(0, 0, 1.0f);
        level.rig.pressKey(KeyCode::T);
        ASSERT_EQ(level.cars[0]->_vehicleState, State::isPlayer);
        // Walls against the first `blocked` doors.
        for (int i = 0; i < blocked; ++i) {
            level.rig.build([&] {
                GameObject& wall = level.rig.engine.createObject("Wall");
                wall.transform().setPosition(level.door(0, i).transform().position());
                wall.addComponent<BoxCollider>().setSize(Vec3(0.5f, 2.0f, 0.5f));
            });
            EXPECT_TRUE(level.c().CheckObstacles(level.door(0, i).transform()));
        }
        if (blocked < 2) {
            EXPECT_FALSE(level.c().CheckObstacles(level.door(0, 1).transform()));
        }
        level.rig.frames(8, kDt);  // the lock after getting in
        level.rig.pressKey(KeyCode::T);
        EXPECT_EQ(level.cars[0]->_vehicleState, State::isNull);
        ASSERT_TRUE(level.walker->activeSelf());
        const Vec3 out = level.walker->transform().position();
        const Vec3 expected =
            blocked == 0   ? level.door(0, 0).transform().position()
            : blocked == 1 ? level.door(0, 1).transform().position()  // the free one
                           : level.door(0, 0).transform().position() + Vec3(0.0f, 3.0f, 0.0f);
        EXPECT_EQ(out, expected);
    }
}

TEST(OnFoot, TheHintShowsNearACarWithTheBoundKeysName) {
    OnFoot level({Vec3(0.0f)}, {{"controls", {{"enterEndExit", "G"}}}});
    Text* hint = level.c().enterOrExitVehicleText.get();
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->text(), "Press 'G' to enter the vehicle.");
    level.rig.frames(4, kDt);
    EXPECT_FALSE(hint->enabled()) << "far from every door";

    level.standBy(0, 1, 2.0f);
    level.rig.frames(4, kDt);  // one check every 0.2 s
    EXPECT_TRUE(level.c().interactBool);
    EXPECT_TRUE(hint->enabled());

    level.rig.pressKey(KeyCode::G);  // the bound key, not the default T
    EXPECT_EQ(level.cars[0]->_vehicleState, State::isPlayer);
    level.rig.frames(4, kDt);
    EXPECT_FALSE(hint->enabled()) << "inside the car";

    // On a phone the hint never shows: the enter button is the hint.
    OnFoot phone({Vec3(0.0f)});
    phone.c().selectControls = RavoSceneController::ControlType::mobileButton;
    phone.standBy(0, 0, 1.0f);
    phone.rig.frames(4, kDt);
    EXPECT_TRUE(phone.c().interactBool);
    EXPECT_FALSE(phone.c().enterOrExitVehicleText->enabled());
}

}  // namespace
}  // namespace sky
