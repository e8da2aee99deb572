// A car that nobody can hear or see (an AI car or a ghost in a game without a sound device
// that plays out, or without a renderer) skips its sound rules and its looks, never its
// driving; the car the player is with never skips, and a car the player takes over is heard
// and drawn from that frame on, without a knock from the wheel heights it last knew.
#include <gtest/gtest.h>

#include "../CarRig.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/render/NullRenderer.h"

namespace sky {
namespace {

using test::CarRig;
using test::driveByAi;

AudioSource* source(const SceneRef& r) {
    return r ? r->getComponent<AudioSource>() : nullptr;
}

float meshGap(RavoVehicleController& car) {
    Vec3 p;
    Quat r;
    car.mainWheel(0)->GetWorldPose(p, r);
    return glm::length(car.wheelRecord(0)->wheelWorldPosition - p);
}

TEST(PresentationReach, AnAiCarIsThinnedOnlyWhereNothingDrawsOrPlaysAndNotOnceThePlayerTakesIt) {
    for (const bool renderer : {false, true}) {
        SCOPED_TRACE(renderer ? "with a renderer" : "headless, no renderer");
        DriveSceneOptions options = test::onTheStraight();
        options.extraCars = 1;
        CarRig rig(options);
        ASSERT_TRUE(rig.built);
        if (renderer) rig.engine.addSystem<NullRenderer>();
        RavoVehicleController& player = rig.car();
        RavoVehicleController& ai = *rig.scene.cars.at(1);
        driveByAi(ai);
        EXPECT_TRUE(player.withThePlayer());
        EXPECT_FALSE(ai.withThePlayer());

        for (int i = 0; i < 100; ++i) {
            ai.AISettings.AIVerticalInput = 0.7f;
            rig.setInputs(0.7f, 0.0f);
            rig.frames(1);
        }
        ASSERT_GT(ai.KMh, 10.0f);  // it drives, whatever else it leaves out
        EXPECT_LT(meshGap(player), 1e-4f);
        EXPECT_GT(source(player.engineSoundAUD)->volume(), 0.0f);
        // No sound device here: the AI car's engine source stays as it was made.
        EXPECT_EQ(source(ai.engineSoundAUD)->volume(), 0.0f);
        if (renderer)
            EXPECT_LT(meshGap(ai), 1e-4f);
        else
            EXPECT_GT(meshGap(ai), 1.0f);

        // The player leaves his car for the AI car: it is heard and drawn at once.
        auto takeOver = [&] {
            player.ExitTheVehicle();
            ai.AISettings._enableTheUseOfAI = false;
            ai.AISettings.AIIsActive = false;
            ai.EnterInVehicle(true);
            ai.verticalInput = 0.7f;
        };
        takeOver();
        ASSERT_TRUE(ai.withThePlayer());
        rig.frames(1);
        EXPECT_LT(meshGap(ai), 1e-4f);
        EXPECT_GT(source(ai.engineSoundAUD)->volume(), 0.0f);

        // Back to the AI, and skipped again, the car's wheel heights for the knocks grow
        // old (here, far off); taken over once more, a jump from them is no knock.
        rig.frames(10);
        ai.ExitTheVehicle();
        ai.AISettings._enableTheUseOfAI = true;
        ai.AISettings.AIIsActive = true;
        ai.EnterInVehicle(false);
        player.EnterInVehicle(true);
        rig.frames(10);
        ASSERT_FALSE(ai.withThePlayer());
        ai.lastRightFrontPositionY += 1.0f;
        takeOver();
        const int knocks = source(ai.beatsOnWheelSoundAUD)->playCount();
        rig.frames(1);
        EXPECT_EQ(source(ai.beatsOnWheelSoundAUD)->playCount(), knocks);
    }
}

}  // namespace
}  // namespace sky
