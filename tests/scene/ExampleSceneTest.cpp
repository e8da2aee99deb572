// The demonstration scene as a player meets it, loaded from its file without a screen: on
// foot beside three cars, the help panel naming the bound keys once somebody drives, the
// switch bar moving the driver, the example AI driver holding its speed round its loop, and
// day and night changing the sun, the sky's light and the street lamps.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "SceneRig.h"
#include "content/example/ExampleParts.h"
#include "content/example/ExampleSceneRegistration.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/NullRenderer.h"
#include "scene/ExampleScene.h"
#include "scene/RavoAIFollowTargetExample.h"
#include "scene/RavoRigidbodyController.h"
#include "scene/SimpleRuteExample.h"
#include "scene/UI_ChangeVehiclesKelt.h"

namespace sky {
namespace {

using test::SceneRig;
using State = RavoVehicleController::ControlState;

// Fifty steps a second, the unit for the frame counts below: 25 frames are 0.5 s and 50 * 30
// frames are 30 s.
constexpr float kDt = 1.0f / 50.0f;

// Loads the whole scene anew for each test and keeps plain pointers into it, valid as long as the
// rig lives. A constructor cannot use gtest's ASSERT macros, so a failed lookup merely leaves a
// null here; tests check the pointers they need before calling driving() or getInto(), which
// dereference them unchecked.
struct Example {
    SceneRig rig;
    NullRenderer* renderer = nullptr;
    RavoSceneController* c = nullptr;
    ExampleScene* scene = nullptr;
    UI_ChangeVehiclesKelt* bar = nullptr;
    GameObject* player = nullptr;

    Example() {
        rig.engine.addSystem<PhysicsWorld>();
        renderer = &rig.engine.addSystem<NullRenderer>();
        // The scene has to be registered before loadSceneNow can ask for it by name, and the
        // physics and the renderer are in the engine before any of its objects exist.
        registerExampleScene(rig.engine);
        LogCapture log;
        EXPECT_TRUE(rig.engine.loadSceneNow(kExampleSceneName));
        // Only what was logged up to the end of the load is examined; messages from the frames run
        // further down are not.
        for (const LogLine& l : log.lines()) EXPECT_NE(l.level, LogLevel::Error) << l.text;
        c = RavoSceneController::findInScene(rig.engine);
        scene = rig.engine.findObjectOfType<ExampleScene>();
        bar = rig.engine.findObjectOfType<UI_ChangeVehiclesKelt>();
        if (c) player = c->player.get();
        rig.frames(25, kDt);  // past the switch bar's first 0.2 s
    }
    // Null both when no object has the name and when the object carries no vehicle controller.
    RavoVehicleController* car(const std::string& name) {
        GameObject* o = rig.engine.find(name);
        return o ? o->getComponent<RavoVehicleController>() : nullptr;
    }
    // Adds each comparison as 0 or 1. A car driven by the AI is in another state and does not
    // count, so the untouched scene gives 0 although one car is moving by itself.
    int driving() {
        int n = 0;
        for (const auto& v : c->vehicles)
            n += v->getComponent<RavoVehicleController>()->_vehicleState == State::isPlayer;
        return n;
    }
    /// Walks the player to the door of a car and gets in with the bound key.
    void getInto(RavoVehicleController& v) {
        GameObject& door = *v.doorPosition.front();
        // The direction from the car's middle to its first door, flattened so that the walker is
        // not pushed up or down. The door must lie off the middle horizontally, or there is
        // nothing to normalize. With a door 1 m out to the side the walker lands 1.8 m from the
        // middle.
        Vec3 out = door.transform().position() - v.transform().position();
        out.y = 0.0f;
        player->getComponent<Rigidbody>()->teleport(
            door.transform().position() + glm::normalize(out) * 0.8f,
            player->transform().rotation());
        rig.frames(2, kDt);
        // The key is down for one frame and up for the next, which makes a single press and leaves
        // the key free for a later one.
        rig.input->injectKey(KeyCode::T, true);
        rig.frames(1, kDt);
        rig.input->injectKey(KeyCode::T, false);
        rig.frames(1, kDt);
    }
};

TEST(ExampleScene, StartsOnFootBesideThreeCarsOneWithAManualBoxOneDrivenByTheAi) {
    Example x;
    ASSERT_NE(x.c, nullptr);
    ASSERT_NE(x.scene, nullptr);
    ASSERT_NE(x.player, nullptr);
    EXPECT_NE(x.player->getComponent<RavoRigidbodyController>(), nullptr);
    EXPECT_TRUE(x.player->activeInHierarchy());
    ASSERT_EQ(x.c->vehicles.size(), 3u);
    ASSERT_NE(x.car("Ravo"), nullptr);
    ASSERT_NE(x.car("RavoManual"), nullptr);
    ASSERT_NE(x.car("RavoAI"), nullptr);
    EXPECT_FALSE(x.car("RavoManual")->automaticGears);
    EXPECT_TRUE(x.car("Ravo")->automaticGears);
    EXPECT_EQ(x.driving(), 0);
    EXPECT_EQ(x.car("RavoAI")->_vehicleState, State::isAI);
    EXPECT_NE(x.car("RavoAI")->getComponent<RavoAIFollowTargetExample>(), nullptr);
    // On foot the help panel and the switch bar stand aside.
    EXPECT_FALSE(x.scene->backGround->gameObject().activeSelf());
    ASSERT_NE(x.bar, nullptr);
    EXPECT_FALSE(x.bar->nextVehicle->gameObject().activeSelf());
    // The walker stands on the course's ground.
    EXPECT_NEAR(x.player->transform().position().y, 0.0f, 0.05f);
}

TEST(ExampleScene, DrivingShowsTheHelpPanelWithTheBoundKeysAndTheSwitchBarMovesTheDriver) {
    Example x;
    ASSERT_NE(x.c, nullptr);
    const struct {
        const Ref<Text>& text;
        const char* line;
    } lines[] = {
        {x.scene->increaseText, "Increased Gear: LeftShift"},
        {x.scene->decreaseText, "Decreased Gear: LeftControl"},
        {x.scene->enterAndExitText, "Enter/Exit Vehicle: T"},
        {x.scene->startVehicleText, "Start the vehicle: F"},
        {x.scene->reloadText, "Reload Scene: R"},
        {x.scene->hornText, "Horn: B"},
        {x.scene->handBrakeText, "Hand Brake: Space"},
        {x.scene->switchCamerasText, "Switch Cameras: C"},
        {x.scene->pauseText, "Pause: P"},
        {x.scene->manualOrAutoGearsText, "ManualOrAutoGears: O"},
        {x.scene->heightText, "Height: I"},
        {x.scene->lightsText, "Lights = 'L', 'H', 'J', 'K', 'Q', 'E'"},
        {x.scene->controlsText, "CONTROLS"},  // as authored
    };
    // The lines are compared while everybody is still on foot, so the texts must be filled in even
    // though the panel is hidden. The null check comes first because the comparison dereferences
    // the text.
    for (const auto& l : lines) {
        ASSERT_NE(l.text.get(), nullptr) << l.line;
        EXPECT_EQ(l.text->text(), l.line);
    }

    RavoVehicleController& ravo = *x.car("Ravo");
    x.getInto(ravo);
    ASSERT_EQ(ravo._vehicleState, State::isPlayer);
    EXPECT_FALSE(x.player->activeSelf());
    x.rig.frames(15, kDt);
    EXPECT_TRUE(x.scene->backGround->gameObject().activeSelf()) << "somebody drives";
    EXPECT_TRUE(x.scene->dayNightButton->gameObject().activeSelf());
    ASSERT_TRUE(x.bar->nextVehicle->gameObject().activeSelf());

    // Two steps lead from the first of three cars to the last, so the third press tries the end of
    // the row; a bar that wrapped round would be back at the Ravo.
    for (int i = 0; i < 3; ++i) {
        x.bar->NextVehicle();
        // Checked before any frame runs: the call itself must release the old car as it takes the
        // new one, never leaving two drivers or none.
        EXPECT_EQ(x.driving(), 1);
        x.rig.frames(15, kDt);
    }
    EXPECT_EQ(x.car("RavoAI")->_vehicleState, State::isPlayer) << "the last car, and no further";
    EXPECT_EQ(ravo._vehicleState, State::isNull);

    // Out again: the panel hides while the player walks.
    x.rig.frames(40, kDt);
    x.rig.input->injectKey(KeyCode::T, true);
    x.rig.frames(1, kDt);
    x.rig.input->injectKey(KeyCode::T, false);
    x.rig.frames(5, kDt);
    EXPECT_EQ(x.driving(), 0);
    EXPECT_TRUE(x.player->activeSelf());
    EXPECT_FALSE(x.scene->backGround->gameObject().activeSelf());
    // The walker's body came out with it, beside the car it left, standing on the ground.
    RavoVehicleController& left = *x.car("RavoAI");
    // Starts above any real distance so that the first door replaces it. The walker may come out
    // at whichever door, hence the minimum over all of them.
    float nearest = 1e9f;
    for (const auto& door : left.doorPosition)
        nearest = std::min(
            nearest, glm::distance(door->transform().position(), x.player->transform().position()));
    EXPECT_LT(nearest, 0.6f);
    // The physics body and the transform are separate records of the place; their heights must
    // agree within a millimetre once the player is active again.
    EXPECT_NEAR(x.player->getComponent<Rigidbody>()->position().y,
                x.player->transform().position().y, 1e-3f);
}

TEST(ExampleScene, DayAndNightChangeTheSunTheSkyAndTheStreetLamps) {
    Example x;
    ExampleScene& s = *x.scene;
    ASSERT_NE(s.DirectionalLight.get(), nullptr);
    Light& sun = *s.DirectionalLight->getComponent<Light>();
    ASSERT_GE(s.streetLamps.size(), 2u);
    ASSERT_NE(s.meshLightsOn.get(), nullptr);
    ASSERT_NE(s.meshLightsOff.get(), nullptr);
    // A copy taken before the first toggle, so the day's values remain for comparison after the
    // renderer's settings change.
    const RenderSettings day = x.renderer->settings();

    // Runs at the start and again after a night; the trace tells which of the two failed. The
    // zenith is compared for exact equality, so a return to day that left a rounding error would
    // show.
    auto expectDay = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_FALSE(s.night);
        EXPECT_FLOAT_EQ(sun.intensity, 1.0f);
        EXPECT_NEAR(s.DirectionalLight->transform().localEulerAngles().x, 50.0f, 1e-3f);
        for (const auto& lamp : s.streetLamps) EXPECT_FALSE(lamp->enabled());
        EXPECT_FALSE(s.meshLightsOn->activeSelf());
        EXPECT_TRUE(s.meshLightsOff->activeSelf());
        EXPECT_EQ(x.renderer->settings().skyZenith, day.skyZenith);
        EXPECT_TRUE(x.renderer->settings().sunDisc);
    };
    expectDay("at the start");

    s.DayNightButton();
    EXPECT_TRUE(s.night);
    EXPECT_FLOAT_EQ(sun.intensity, 0.0f);
    // A pitch of -70 degrees, which reads back as 290.
    EXPECT_NEAR(s.DirectionalLight->transform().localEulerAngles().x, 360.0f - 70.0f, 1e-3f);
    for (const auto& lamp : s.streetLamps) EXPECT_TRUE(lamp->enabled());
    EXPECT_TRUE(s.meshLightsOn->activeSelf());
    EXPECT_FALSE(s.meshLightsOff->activeSelf());
    const RenderSettings& night = x.renderer->settings();
    // A twentieth of the day's value: a blue of 0.8 by day has to be 0.04 by night.
    EXPECT_NEAR(night.skyZenith.b, day.skyZenith.b * 0.05f, 1e-5f) << "the sky's light dims";
    EXPECT_NEAR(night.skyHorizon.r, day.skyHorizon.r * 0.05f, 1e-5f);
    EXPECT_FALSE(night.sunDisc);

    s.DayNightButton();
    expectDay("toggled back");

    // With the lamps left to themselves only the sun and the sky change.
    s.enableStreetLampsOnNight = false;
    s.DayNightButton();
    EXPECT_FLOAT_EQ(sun.intensity, 0.0f);
    for (const auto& lamp : s.streetLamps) EXPECT_FALSE(lamp->enabled());
    EXPECT_TRUE(s.meshLightsOff->activeSelf());
}

TEST(ExampleScene, TheAiDriverHoldsItsSpeedRoundTheLoop) {
    Example x;
    RavoVehicleController& ai = *x.car("RavoAI");
    const auto& follower = *ai.getComponent<RavoAIFollowTargetExample>();
    const auto* route = x.rig.engine.findObjectOfType<SimpleRuteExample>();
    ASSERT_NE(route, nullptr);
    // Up to speed first.
    for (int i = 0; i < 50 * 30 && ai.KMh < follower.vehicleSpeedKMh * 0.9f; ++i)
        x.rig.frames(1, kDt);
    // The loop above also ends after 1500 frames, or 30 s, so this tells a car that reached 90 %
    // of its speed from one that ran out of time.
    ASSERT_GE(ai.KMh, follower.vehicleSpeedKMh * 0.9f) << "never got up to speed";
    // Then once round the loop: every point of it passed, the speed within 10 % throughout.
    const int startIndex = route->index;
    // Progress is read from changes of the route's index, at most one counted per frame. As many
    // changes as there are points make one lap, wherever on the route the car was when counting
    // began.
    int pointsPassed = 0, last = startIndex;
    float low = 1e9f, high = 0.0f;
    // Gives up after 6000 frames, or 120 s, so a stuck car fails the count below instead of
    // hanging the test.
    for (int i = 0; i < 50 * 120 && pointsPassed < static_cast<int>(route->positions.size()); ++i) {
        x.rig.frames(1, kDt);
        low = std::min(low, ai.KMh);
        high = std::max(high, ai.KMh);
        if (route->index != last) {
            ++pointsPassed;
            last = route->index;
        }
    }
    std::printf("AI speed round the loop: %.1f .. %.1f km/h\n", low, high);
    EXPECT_EQ(pointsPassed, static_cast<int>(route->positions.size()));
    // For a set speed of 40 km/h the slowest frame may be 36 and the fastest 44; one frame outside
    // the band fails the test.
    EXPECT_GE(low, follower.vehicleSpeedKMh * 0.9f);
    EXPECT_LE(high, follower.vehicleSpeedKMh * 1.1f);
    EXPECT_EQ(ai._vehicleState, State::isAI);
}

TEST(ExampleScene, WithoutAControllerTheHelpCanvasStaysHidden) {
    SceneRig rig;
    ExampleScene* s = nullptr;
    // Builds just the component with a canvas and background under it, and no scene controller.
    // The children are made before the component is added, and the test assigns none of its
    // fields, canvasScene included.
    rig.build([&] {
        GameObject& o = rig.engine.createObject("ExampleScene");
        GameObject& canvas = rig.engine.createObject("Canvas", &o.transform());
        rig.engine.createObject("Background", &canvas.transform()).addComponent<UiImage>();
        s = &o.addComponent<ExampleScene>();
    });
    rig.frames(3, 0.1f);
    EXPECT_TRUE(s->controllsIsNull);
    EXPECT_FALSE(s->UIVisualizer);
    EXPECT_FALSE(s->canvasScene->activeSelf());
}

}  // namespace
}  // namespace sky
