// The world's own stepping of Bullet must move every body exactly as Bullet's discrete world
// does: the same speeds and poses to the bit, step after step, in free flight (where the
// constraint solver is left out) and through landing on the ground (where it is not).
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/physics/DynamicsWorld.h"

namespace sky::test {

namespace {

// One world with a ground slab and a spinning, pushed brick above it.
struct Rig {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    btBoxShape groundShape{btVector3(50, 1, 50)};
    btBoxShape brickShape{btVector3(0.9f, 0.4f, 2.1f)};
    std::unique_ptr<btRigidBody> ground, brick;

    Rig(bool ours, int userIndex, float height, float linearDamping, float angularDamping,
        bool swept) {
        if (ours)
            world =
                std::make_unique<phys::DynamicsWorld>(&dispatcher, &broadphase, &solver, &config);
        else
            world = std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, &broadphase, &solver,
                                                              &config);
        world->getSolverInfo().m_splitImpulse = true;
        world->getSolverInfo().m_numIterations = 10;
        world->setForceUpdateAllAabbs(false);
        ground = std::make_unique<btRigidBody>(
            btRigidBody::btRigidBodyConstructionInfo(0.0f, nullptr, &groundShape));
        ground->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -1, 0)));
        world->addRigidBody(ground.get());
        btVector3 inertia;
        brickShape.calculateLocalInertia(1200.0f, inertia);
        brick = std::make_unique<btRigidBody>(
            btRigidBody::btRigidBodyConstructionInfo(1200.0f, nullptr, &brickShape, inertia));
        brick->setUserIndex(userIndex);
        brick->setActivationState(DISABLE_DEACTIVATION);
        brick->setDamping(linearDamping, angularDamping);
        if (swept) {  // Bullet's own swept test and predictive contacts
            brick->setCcdMotionThreshold(0.01f);
            brick->setCcdSweptSphereRadius(0.3f);
        }
        brick->setWorldTransform(btTransform(btQuaternion(btVector3(1, 2, 3).normalized(), 0.4f),
                                             btVector3(0.3f, height, -0.2f)));
        // Spinning about no principal axis, so the gyroscopic term works every step.
        brick->setAngularVelocity(btVector3(1.7f, -0.6f, 2.3f));
        brick->setLinearVelocity(btVector3(3.0f, 0.5f, -1.0f));
        world->addRigidBody(brick.get());
    }

    void step(int i) {
        brick->applyForce(btVector3(400.0f * (i % 7), 150.0f, -90.0f), btVector3(0.2f, 0.1f, 1.0f));
        brick->applyTorque(btVector3(-30.0f, 12.0f * (i % 3), 45.0f));
        world->stepSimulation(0.02f, 0, 0.02f);
    }
};

bool same(const btVector3& a, const btVector3& b) {
    for (int i = 0; i < 3; ++i)
        if (std::bit_cast<std::uint32_t>(a[i]) != std::bit_cast<std::uint32_t>(b[i])) return false;
    return true;
}

struct StepCase {
    const char* name;
    int userIndex;
    float height;  // of the brick's centre above the ground
    float linearDamping, angularDamping;
    bool swept;
    bool solverLeftOut;  // in some step
};

class DynamicsWorldSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(DynamicsWorldSteps, MoveTheBodyAsBulletsOwnWorldDoes) {
    const StepCase& c = GetParam();
    Rig ours(true, c.userIndex, c.height, c.linearDamping, c.angularDamping, c.swept);
    Rig bullet(false, c.userIndex, c.height, c.linearDamping, c.angularDamping, c.swept);
    bool touched = false;
    for (int i = 0; i < 150; ++i) {
        ours.step(i);
        bullet.step(i);
        const btRigidBody& a = *ours.brick;
        const btRigidBody& b = *bullet.brick;
        ASSERT_TRUE(same(a.getLinearVelocity(), b.getLinearVelocity())) << "step " << i;
        ASSERT_TRUE(same(a.getAngularVelocity(), b.getAngularVelocity())) << "step " << i;
        ASSERT_TRUE(same(a.getWorldTransform().getOrigin(), b.getWorldTransform().getOrigin()))
            << "step " << i;
        for (int r = 0; r < 3; ++r)
            ASSERT_TRUE(
                same(a.getWorldTransform().getBasis()[r], b.getWorldTransform().getBasis()[r]))
                << "step " << i;
        for (int m = 0; m < ours.dispatcher.getNumManifolds(); ++m)
            touched |= ours.dispatcher.getManifoldByIndexInternal(m)->getNumContacts() > 0;
    }
    const auto* world = static_cast<const phys::DynamicsWorld*>(ours.world.get());
    EXPECT_EQ(world->freeSolves() > 0, c.solverLeftOut);
    // A brick dropped from low down lands within the run (and the solver takes over).
    EXPECT_EQ(touched, c.height < 10.0f);
    if (touched) {
        EXPECT_LT(world->freeSolves(), 150u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    , DynamicsWorldSteps,
    ::testing::Values(
        StepCase{"FreeFlight", phys::DynamicsWorld::kOwnBody, 500.0f, 0, 0, false, true},
        StepCase{"Landing", phys::DynamicsWorld::kOwnBody, 3.0f, 0, 0, false, true},
        StepCase{"SweptLanding", phys::DynamicsWorld::kOwnBody, 3.0f, 0, 0, true, true},
        StepCase{"Damped", phys::DynamicsWorld::kOwnBody, 500.0f, 0.3f, 0.6f, false, true},
        StepCase{"SomeoneElsesBody", 0, 500.0f, 0, 0, false, false}),
    [](const ::testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace sky::test
