// The game's own car's particles: damage smoke and exhaust switched as their rules say (tables
// over the car's life, speed, pedal and engine), and the wheels' dust on the course's gravel
// only, above its speed, in the gravel's colour, where the tyres touch.
#include <gtest/gtest.h>

#include <vector>

#include "platform/physics/WheelCollider.h"
#include "platform/render/ParticleSystem.h"
#include "vehicle/CarRig.h"
#include "vehicle/presentation/PresentationCar.h"
#include "vehicle/presentation/VehicleParticles.h"

namespace sky {
namespace {

using test::CarRig;
using test::PresentationCar;

// Life is written straight into the car and ParticlesEmitter is called by hand, with no frame run
// in between, so each row tests the rule alone. The smoke keeps its state from row to row, which
// makes the row order matter: the last one shows that smoke already pouring out stops once the
// life is back above half.
TEST(Particles, DamageSmokeFollowsTheLifeLeft) {
    PresentationCar made;
    CarRig rig(test::prefabCarScene(made));
    ASSERT_TRUE(rig.built);
    RavoVehicleController& car = rig.car();
    ParticleSystem& smoke = *made.engineSmoke;
    EXPECT_FALSE(smoke.isPlaying()) << "stopped at start";
    EXPECT_FALSE(smoke.playOnAwake);
    struct Row {
        float lifeShare;
        bool emitting;
        float rate;
    };
    // Life shares of the 350 the car can take.
    const std::vector<Row> rows = {
        {1.0f, false, 0}, {0.5f, false, 0},  {0.49f, true, 1},  {0.31f, true, 1},
        {0.3f, true, 50}, {0.01f, true, 50}, {0.6f, false, 50},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.lifeShare);
        // With 350 supported, a share of 0.5 is 175 and gives no smoke, 0.49 is 171.5 and gives
        // the thin rate of 1, and 0.3 is 105 and already gives the thick rate of 50. The rate is
        // compared only while emitting, so the 50 in the 0.6 row goes unchecked.
        car.vehicleLife = r.lifeShare * car._damage.damageSupported;
        car.ParticlesEmitter();
        EXPECT_EQ(smoke.isEmitting(), r.emitting);
        if (r.emitting) {
            EXPECT_FLOAT_EQ(smoke.rateOverTime, r.rate);
        }
    }
    // A car that takes no damage never smokes.
    car.enableDamageOnStart = false;
    // Emission is cleared by hand so that finding it off afterwards means the call did not switch
    // it on. A life of 1 out of 350 would otherwise be deep in the thick smoke range.
    smoke.emissionEnabled = false;
    car.vehicleLife = 1.0f;
    car.ParticlesEmitter();
    EXPECT_FALSE(smoke.isEmitting());
}

TEST(Particles, ExhaustPuffsWithThePedalAndStopsAboveItsSpeed) {
    PresentationCar made;
    CarRig rig(test::prefabCarScene(made));
    ASSERT_TRUE(rig.built);
    RavoVehicleController& car = rig.car();
    ParticleSystem& exhaust = *made.exhaust;
    EXPECT_TRUE(exhaust.isPlaying());
    EXPECT_FLOAT_EQ(exhaust.rateOverTime, 1.0f);
    struct Row {
        bool engine;
        float kmh;
        float pedal;
        bool emitting;
        float startSpeed;
    };
    // The pedal counts by its size, not its sign: -0.6 gives the same 4.5 as full throttle, while
    // 0.05 is still idle at 1.5. The speed limit itself is excluded, so 29.9 km/h puffs and 30
    // does not. A stopped engine gives nothing even at 5 km/h.
    const std::vector<Row> rows = {
        {true, 0.0f, 0.0f, true, 1.5f},   {true, 20.0f, 1.0f, true, 4.5f},
        {true, 20.0f, -0.6f, true, 4.5f}, {true, 20.0f, 0.05f, true, 1.5f},
        {true, 29.9f, 0.0f, true, 1.5f},  {true, 30.0f, 1.0f, false, 0},
        {true, 35.0f, 1.0f, false, 0},    {false, 5.0f, 1.0f, false, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.engine << " " << r.kmh << " km/h, pedal " << r.pedal);
        car.theEngineIsRunning = r.engine;
        car.KMh = r.kmh;
        car.verticalInput = r.pedal;
        car.ParticlesEmitter();
        EXPECT_EQ(exhaust.isEmitting(), r.emitting);
        if (r.emitting) {
            EXPECT_NEAR(exhaust.startSpeed, r.startSpeed, 1e-5f);
        }
    }
}

TEST(Particles, ExhaustStaysQuietWhenTheCarManagesNoParticles) {
    PresentationCar made;
    CarRig rig(test::prefabCarScene(
        made, {}, [](RavoVehicleController& c) { c._particles.enableParticles = false; }));
    ASSERT_TRUE(rig.built);
    rig.drive(1.0f, 0.0f, 0.5f);
    // Playing and emitting are separate states: the system keeps running here but releases no
    // particles, even on full pedal.
    EXPECT_TRUE(made.exhaust->isPlaying());
    EXPECT_FALSE(made.exhaust->isEmitting());
}

// The dust copies of the one dusty ground, one per wheel in wheel order.
std::vector<ParticleSystem*> dustOf(RavoVehicleController& car) {
    std::vector<ParticleSystem*> out;
    // A missing copy stays in the list as null, so that index j still means wheel j.
    for (const SceneRef& r : car._groundParticles.at(0).wheelDustList)
        out.push_back(r ? r->getComponent<ParticleSystem>() : nullptr);
    return out;
}

TEST(Particles, WheelsThrowDustOnGravelAboveItsSpeedInItsColour) {
    PresentationCar made;
    CarRig rig(test::prefabCarScene(made, [](const TestCourse& c, Vec3& p, float& heading) {
        p = c.gravelCenter + Vec3(0.0f, 0.0f, -18.0f);
        heading = 0.0f;
    }));
    ASSERT_TRUE(rig.built);
    RavoVehicleController& car = rig.car();
    const std::vector<ParticleSystem*> dust = dustOf(car);
    // The size is asserted first because the loops below index four entries.
    ASSERT_EQ(dust.size(), 4u);
    for (int j = 0; j < 4; ++j) {
        ASSERT_NE(dust[j], nullptr);
        EXPECT_EQ(dust[j]->transform().parent(), &car.mainWheel(j)->transform());
        EXPECT_EQ(dust[j]->startColor, Color(0.85f, 0.78f, 0.64f, 1.0f)) << "made opaque";
        EXPECT_FLOAT_EQ(dust[j]->startSize, made.dustTemplate->startSize) << "a copy";
        EXPECT_TRUE(dust[j]->isPlaying());
    }

    // Slow on gravel: below the dust speed, nothing.
    rig.frames(2);
    for (ParticleSystem* d : dust) EXPECT_FALSE(d->isEmitting());
    // Faster, on gravel: every wheel on the gravel throws dust, from its contact point.
    rig.launch(30.0f);
    // At about 30 km/h, or 8.3 m/s, 0.3 s covers roughly 2.5 m, so the car is still on the gravel
    // it started on.
    rig.drive(0.3f, 0.0f, 0.3f);
    ASSERT_GT(car.KMh, 10.0f);
    for (int j = 0; j < 4; ++j) {
        SCOPED_TRACE(j);
        WheelHit hit;
        ASSERT_TRUE(car.mainWheel(j)->GetGroundHit(hit));
        ASSERT_TRUE(hit.collider && hit.collider->gameObject().compareTag("Gravel"));
        EXPECT_TRUE(dust[j]->isEmitting());
        EXPECT_LT(glm::distance(dust[j]->transform().position(), hit.point), 1e-3f);
    }
    // Off the end of the patch, on the asphalt: the dust stops.
    ASSERT_TRUE(rig.driveUntil(0.3f, 0.0f, 10.0f, [&] {
        WheelHit hit;
        // The drive ends as soon as wheel 2 touches other ground. The other wheels may still be on
        // gravel then, so only this wheel's dust is checked.
        return car.mainWheel(2)->GetGroundHit(hit) && hit.collider &&
               !hit.collider->gameObject().compareTag("Gravel");
    }));
    rig.frames(1);
    EXPECT_FALSE(dust[2]->isEmitting());
}

TEST(Particles, AWheelInTheAirStopsItsDustWhereItWas) {
    PresentationCar made;
    CarRig rig(test::prefabCarScene(made, [](const TestCourse& c, Vec3& p, float& heading) {
        p = c.gravelCenter;
        heading = 0.0f;
    }));
    ASSERT_TRUE(rig.built);
    RavoVehicleController& car = rig.car();
    rig.launch(30.0f);
    ParticleSystem* dust = dustOf(car)[0];
    ASSERT_TRUE(dust->isEmitting());
    // Lift the car clear of the ground: the wheel loses its contact.
    const Vec3 before =
        car.mainWheel(0)->transform().inverseTransformPoint(dust->transform().position());
    // The rotation is kept and only the height changes. Since the whole car moves 3 m, the dust's
    // place is compared in the wheel's own space, where it should not shift.
    rig.body().teleport(rig.body().position() + Vec3(0.0f, 3.0f, 0.0f), rig.body().rotation());
    rig.frames(2);
    ASSERT_FALSE(car.mainWheel(0)->isGrounded());
    EXPECT_FALSE(dust->isEmitting());
    const Vec3 after =
        car.mainWheel(0)->transform().inverseTransformPoint(dust->transform().position());
    EXPECT_LT(glm::distance(before, after), 1e-3f) << "kept its place on the wheel";
}

TEST(Particles, WithoutADustTemplateNoDustIsMade) {
    PresentationCar made;
    CarRig rig(test::prefabCarScene(made, {},
                                    [](RavoVehicleController& c) { c.wheelDustParticle.reset(); }));
    ASSERT_TRUE(rig.built);
    // The ground's entry itself is still there, as at(0) needs; its list holds no copies at all,
    // not four null ones.
    EXPECT_TRUE(rig.car()._groundParticles.at(0).wheelDustList.empty());
}

}  // namespace
}  // namespace sky
