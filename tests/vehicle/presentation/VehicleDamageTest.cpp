// Collision damage on the game's own car (its model's body dents): the life an impact costs at
// known speeds, a floor of 0.01, dents that move exactly the vertices near the impact by the rule's
// amount and never past their limit, merged impacts, the undamaged body back after a disable, a
// real crash into the course's wall, the collision sound and the camera shake of each camera kind.
#include <gtest/gtest.h>

#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/audio/WavFile.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collision.h"
#include "platform/render/MeshFilter.h"
#include "support/TestSupport.h"
#include "vehicle/CarRig.h"
#include "vehicle/presentation/PresentationCar.h"
#include "vehicle/presentation/VehicleDamage.h"

namespace sky {
namespace {

using test::CarRig;
using test::PresentationCar;

// A hit on the car at a point of its own frame, the other side coming at it with `velocity`
// (car frame).
Collision hitAt(RavoVehicleController& car, const Vec3& localPoint, const Vec3& localVelocity) {
    Collision c;
    ContactPoint p;
    p.point = car.transform().transformPoint(localPoint);
    p.thisCollider = car.gameObject().getComponentInChildren<BoxCollider>();
    c.contacts.push_back(p);
    c.relativeVelocity = car.transform().transformDirection(localVelocity);
    return c;
}

const std::vector<Vec3>& shellVertices(const PresentationCar& made) {
    return made.shell->getComponent<MeshFilter>()->mesh()->vertices();
}

class DamageTest : public ::testing::Test {
protected:
    PresentationCar made;
    CarRig rig{test::prefabCarScene(made)};
    RavoVehicleController& car() { return rig.car(); }
    /// Long enough for the deferred dent to be made (0.2 s give or take 0.08 s).
    void letItDent() { rig.seconds(0.32f); }
};

TEST_F(DamageTest, AnImpactCostsItsSpeedInLife) {
    ASSERT_TRUE(rig.built);
    ASSERT_FLOAT_EQ(car().vehicleLife, 350.0f);
    struct Row {
        float speed;  ///< m/s
        float lost;
    };
    const std::vector<Row> rows = {{5.0f, 0.0f}, {5.1f, 5.1f}, {20.0f, 20.0f}, {3.0f, 0.0f}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.speed);
        const float before = car().vehicleLife;
        car().onCollisionEnter(hitAt(car(), Vec3(0, 0.5f, 2.1f), Vec3(0, 0, -r.speed)));
        EXPECT_NEAR(before - car().vehicleLife, r.lost, 1e-4f);
    }
    // A notice without contact points changes nothing.
    Collision none;
    none.relativeVelocity = Vec3(0, 0, -30);
    car().onCollisionEnter(none);
    EXPECT_NEAR(car().vehicleLife, 350.0f - 25.1f, 1e-3f);
}

TEST_F(DamageTest, LifeNeverDropsBelowAHundredth) {
    ASSERT_TRUE(rig.built);
    for (int i = 0; i < 30; ++i) {
        car().onCollisionEnter(hitAt(car(), Vec3(0, 0.5f, 2.1f), Vec3(0, 0, -50)));
        ASSERT_GE(car().vehicleLife, 0.01f);
    }
    EXPECT_FLOAT_EQ(car().vehicleLife, 0.01f);
}

TEST_F(DamageTest, ADentMovesTheVerticesNearTheImpactByTheRulesAmount) {
    ASSERT_TRUE(rig.built);
    const std::vector<Vec3> before = shellVertices(made);
    Transform& holder = made.shell->transform();
    const Vec3 nose(0.0f, 0.55f, 2.08f);  // middle of the shell's front face
    car().onCollisionEnter(hitAt(car(), nose, Vec3(0, 0, -20)));
    ASSERT_EQ(car().ravo_sumImpactCount, 1);
    letItDent();
    EXPECT_EQ(car().ravo_sumImpactCount, 0);
    const std::vector<Vec3>& after = shellVertices(made);
    ASSERT_EQ(after.size(), before.size());

    // At a standstill: area 0.5, depth 0.6, reach 0.6, and the push is the impact direction
    // times 0.02, along the car's -Z.
    const float speed = car().KMh;
    const float kA = Clamp(0.5f * speed * 0.018f, 0.0f, 0.7f);
    const float kh = Clamp(0.6f * speed * 0.018f, 0.0f, 0.7f);
    const float area = 0.5f * (1 + kA), depth = 0.6f * (1 + kh), reach = area * 1.2f;
    const Vec3 q = holder.inverseTransformPoint(car().transform().transformPoint(nose));
    const Vec3 push =
        holder.inverseTransformDirection(car().transform().transformDirection(Vec3(0, 0, -20))) *
        0.02f;
    int dented = 0;
    float deepest = 0, nearest = 1e9f;
    for (std::size_t i = 0; i < before.size(); ++i) {
        const float d2 = glm::dot(q - before[i], q - before[i]);
        Vec3 expect = before[i];
        if (d2 < area) {
            expect += push * (depth * (reach - std::sqrt(d2)) / area);
            ++dented;
        }
        ASSERT_LT(glm::distance(after[i], expect), 1e-4f) << "vertex " << i;
        if (d2 < nearest) {
            nearest = d2;
            deepest = glm::distance(after[i], before[i]);
        }
    }
    EXPECT_GT(dented, 20);
    // The body's vertex nearest the impact went in almost the whole depth.
    EXPECT_LT(std::sqrt(nearest), 0.1f) << "the impact is on the body";
    EXPECT_GT(deepest, 0.25f);
}

TEST_F(DamageTest, RepeatedBlowsOnOneSpotStopAtTheLimit) {
    ASSERT_TRUE(rig.built);
    // A short leash: one blow alone would push the nose in 0.29 m.
    car()._damage.deformMesh.maxDistortion = 0.2f;
    const std::vector<Vec3> before = shellVertices(made);
    const float limit = 0.2f * 0.6f * 2.0f;  // maxDistortion x hitDamage x 2
    for (int i = 0; i < 25; ++i) {
        car().onCollisionEnter(hitAt(car(), Vec3(0.6f, 0.55f, 2.08f), Vec3(0, 0, -30)));
        letItDent();
    }
    const std::vector<Vec3>& after = shellVertices(made);
    float most = 0;
    for (std::size_t i = 0; i < before.size(); ++i) {
        const float moved = glm::distance(after[i], before[i]);
        ASSERT_LE(moved, limit + 1e-4f) << "vertex " << i;
        most = std::max(most, moved);
    }
    EXPECT_NEAR(most, limit, 1e-3f) << "the worst-hit vertex sits at the limit";
    // The body was re-shaded.
    const Mesh& m = *made.shell->getComponent<MeshFilter>()->mesh();
    EXPECT_EQ(m.normals().size(), m.vertices().size());
    EXPECT_TRUE(m.isDynamic());
}

TEST_F(DamageTest, HitsCloseTogetherMakeOneDentAtTheirMean) {
    ASSERT_TRUE(rig.built);
    rig.seconds(0.4f);  // clear of any earlier dent
    const float dentTime = car().ravo_lastImpactTime;
    // Two hits 0.05 s apart, mirror images across the nose: one dent in the middle.
    car().onCollisionEnter(hitAt(car(), Vec3(0.4f, 0.55f, 2.08f), Vec3(0, 0, -20)));
    car().ravo_lastImpactTime = static_cast<float>(rig.engine.time().time);  // just dented
    rig.seconds(0.04f);
    car().onCollisionEnter(hitAt(car(), Vec3(-0.4f, 0.55f, 2.08f), Vec3(0, 0, -20)));
    EXPECT_EQ(car().ravo_sumImpactCount, 2);
    EXPECT_NEAR(car().ravo_sumImpactPosition.x, 0.0f, 1e-4f);
    letItDent();
    EXPECT_EQ(car().ravo_sumImpactCount, 0);
    EXPECT_NE(car().ravo_lastImpactTime, dentTime);
    // The dent's middle is the nose's middle: vertices that were mirror images across x = 0
    // still are.
    const std::vector<Vec3>& v = shellVertices(made);
    const std::vector<Vec3>& rest = car().ravo_originalMeshes.at(0);
    float asym = 0;
    int pairs = 0, moved = 0;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (glm::distance(v[i], rest[i]) > 1e-4f) ++moved;
        for (std::size_t j = 0; j < rest.size(); ++j)
            if (glm::distance(rest[j], Vec3(-rest[i].x, rest[i].y, rest[i].z)) < 1e-5f) {
                asym = std::max(asym, glm::distance(v[j], Vec3(-v[i].x, v[i].y, v[i].z)));
                ++pairs;
            }
    }
    EXPECT_GT(moved, 20);
    EXPECT_GT(pairs, 100);
    EXPECT_LT(asym, 1e-4f);
}

TEST_F(DamageTest, DisablingTheCarRestoresTheBodyButNotTheLife) {
    ASSERT_TRUE(rig.built);
    const std::vector<Vec3> before = shellVertices(made);
    car().onCollisionEnter(hitAt(car(), Vec3(0, 0.55f, 2.08f), Vec3(0, 0, -25)));
    letItDent();
    ASSERT_NE(shellVertices(made), before);
    car().gameObject().setActive(false);
    EXPECT_EQ(shellVertices(made), before);
    car().gameObject().setActive(true);
    rig.frames(2);
    EXPECT_FLOAT_EQ(car().vehicleLife, 325.0f);
    EXPECT_EQ(shellVertices(made), before);
}

TEST_F(DamageTest, ACarThatTakesNoDamageIsNotDentedEither) {
    ASSERT_TRUE(rig.built);
    car().enableDamageOnStart = false;
    const std::vector<Vec3> before = shellVertices(made);
    car().onCollisionEnter(hitAt(car(), Vec3(0, 0.55f, 2.08f), Vec3(0, 0, -25)));
    letItDent();
    EXPECT_FLOAT_EQ(car().vehicleLife, 350.0f);
    EXPECT_EQ(car().ravo_sumImpactCount, 0);
    EXPECT_EQ(shellVertices(made), before);
}

TEST(DamageCrash, DrivingIntoTheWallCostsTheImpactSpeedAndDentsTheNose) {
    PresentationCar made;
    CarRig rig(test::prefabCarScene(made, [](const TestCourse& c, Vec3& p, float& h) {
        p = c.wallCenter + Vec3(0.0f, -2.0f, -25.0f);
        h = 0.0f;
    }));
    ASSERT_TRUE(rig.built);
    const std::vector<Vec3> before = shellVertices(made);
    rig.launch(45.0f);
    float speedAtWall = 0;
    ASSERT_TRUE(rig.driveUntil(0.0f, 0.0f, 5.0f, [&] {
        if (rig.car().vehicleLife < 350.0f) return true;
        speedAtWall = rig.forwardSpeed();
        return false;
    }));
    const float lost = 350.0f - rig.car().vehicleLife;
    // The relative speed at the first contact is the car's own speed into the wall.
    EXPECT_NEAR(lost, speedAtWall, 1.5f);
    EXPECT_GT(lost, 5.0f);
    rig.seconds(0.5f);
    const std::vector<Vec3>& after = shellVertices(made);
    int movedBack = 0, movedFront = 0;
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (glm::distance(after[i], before[i]) < 1e-4f) continue;
        if (before[i].z > 1.0f) ++movedFront;
        if (before[i].z < -1.0f) ++movedBack;
    }
    EXPECT_GT(movedFront, 10) << "the nose is dented";
    EXPECT_EQ(movedBack, 0) << "the tail is not";
}

TEST_F(DamageTest, ACollisionPlaysOneOfTheCarsCollisionSounds) {
    ASSERT_TRUE(rig.built);
    const std::string dir = test::tempDir("collision-sounds");
    std::vector<float> thud(4410, 0.25f);
    std::string error;
    ASSERT_TRUE(writeWav16(dir + "/thud.wav", thud.data(), thud.size(), 1, 44100, error)) << error;
    GameObject& holder = rig.engine.createObject("Sound of beats", &car().transform());
    AudioSource& source = holder.addComponent<AudioSource>();
    car().beatsSoundAUD.reset(&holder);
    car()._sounds.collisionSounds = {dir + "/thud.wav"};
    car().onCollisionEnter(hitAt(car(), Vec3(0, 0.55f, 2.08f), Vec3(0, 0, -4)));
    EXPECT_EQ(source.clip(), nullptr) << "a harmless bump is silent";
    car().onCollisionEnter(hitAt(car(), Vec3(0, 0.55f, 2.08f), Vec3(0, 0, -12)));
    ASSERT_NE(source.clip(), nullptr);
    EXPECT_EQ(source.playCount(), 1);
    // A missing file is reported, not played.
    LogCapture log;
    car()._sounds.collisionSounds = {dir + "/missing.wav"};
    car().onCollisionEnter(hitAt(car(), Vec3(0, 0.55f, 2.08f), Vec3(0, 0, -12)));
    EXPECT_TRUE(log.contains(LogLevel::Warning, "collision sound"));
}

TEST(DamageShake, EachCameraKindShakesByItsOwnAmount) {
    RavoVehicleController car;
    EXPECT_FALSE(VehicleDamage::ImpactShake(car)) << "no cameras";
    using K = CameraTypeClass::RotType;
    struct Row {
        K kind;
        float amount;
        bool back;
    };
    const std::vector<Row> rows = {
        {K::LookAtThePlayer, 0.05f, true}, {K::Stop, 0.05f, true},
        {K::StraightStop, 0.05f, true},    {K::FirstPerson, 0.01f, true},
        {K::ETS_StyleCamera, 0.01f, true}, {K::FollowPlayer, 0.1f, false},
        {K::Orbital, 0.1f, false},         {K::OrbitalThatFollows, 0.1f, false},
        {K::FixedCamera, 0.1f, false},
    };
    for (const Row& r : rows) {
        CameraTypeClass c;
        c.rotationType = r.kind;
        car._cameras.cameras = {CameraTypeClass{}, c};
        car.indexCamera = 1;
        const auto shake = VehicleDamage::ImpactShake(car);
        ASSERT_TRUE(shake);
        EXPECT_FLOAT_EQ(shake->shakeValue, r.amount);
        EXPECT_EQ(shake->returnStartPosition, r.back);
    }
    car._cameras.cameraSettings.impactTremor = 0.0f;
    EXPECT_FALSE(VehicleDamage::ImpactShake(car)) << "no tremor, no shake";
}

}  // namespace
}  // namespace sky
