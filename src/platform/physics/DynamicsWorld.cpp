#include "platform/physics/DynamicsWorld.h"

namespace sky::phys {

void DynamicsWorld::predictUnconstraintMotion(btScalar timeStep) {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->isStaticOrKinematicObject()) continue;
        // Bullet's damping multiplies the speeds by (1 - damping) to the power of the step:
        // by exactly one without damping, which is how the world's own bodies are made (their
        // drag is applied before the step), so they skip the two powers.
        if (body->getUserIndex() != kOwnBody || body->getLinearDamping() != 0.0f ||
            body->getAngularDamping() != 0.0f)
            body->applyDamping(timeStep);
        body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
    }
}

void DynamicsWorld::createPredictiveContacts(btScalar timeStep) {
    // Predictive contacts come only from a body with a swept-motion threshold of its own;
    // without one, Bullet still works out every body's next pose for nothing. The world's
    // bodies have none (fast bodies are swept after the step instead).
    if (getDispatchInfo().m_useContinuous)
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
            if (m_nonStaticRigidBodies[i]->getCcdSquareMotionThreshold() != 0.0f) {
                btDiscreteDynamicsWorld::createPredictiveContacts(timeStep);
                return;
            }
    releasePredictiveContacts();
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
        m_nonStaticRigidBodies[i]->setHitFraction(1.0f);
}

bool DynamicsWorld::onlyFreeBodies() {
    if (getNumConstraints() != 0 || m_predictiveManifolds.size() != 0 ||
        m_constraintSolver->getSolverType() != BT_SEQUENTIAL_IMPULSE_SOLVER)
        return false;
    for (int i = 0; i < m_dispatcher1->getNumManifolds(); ++i)
        if (m_dispatcher1->getManifoldByIndexInternal(i)->getNumContacts() > 0) return false;
    constexpr int kOtherGyroscopic =
        BT_ENABLE_GYROSCOPIC_FORCE_EXPLICIT | BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_WORLD;
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        const btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->getUserIndex() != kOwnBody) return false;
        if (body->isStaticOrKinematicObject()) continue;
        if (body->getActivationState() != DISABLE_DEACTIVATION ||
            (body->getFlags() & kOtherGyroscopic) != 0)
            return false;
    }
    return true;
}

void DynamicsWorld::calculateSimulationIslands() {
    // Islands are built afresh each step and read only by the solver.
    freeStep_ = onlyFreeBodies();
    if (!freeStep_) btDiscreteDynamicsWorld::calculateSimulationIslands();
}

void DynamicsWorld::solveConstraints(btContactSolverInfo& info) {
    const bool free = freeStep_;
    freeStep_ = false;
    if (!free) {
        btDiscreteDynamicsWorld::solveConstraints(info);
        return;
    }
    // With nothing to solve, Bullet's sequential solver only hands each moving body the
    // speed its forces, torques and gyroscopic term give it over the step (with a zero
    // correction added, kept here so even the sign of a zero speed comes out as it would);
    // its set-up, empty iterations and write-back cost a body about a thousand
    // instructions a step. The figures below are the solver's own, in its order.
    ++freeSolves_;
    const btScalar dt = info.m_timeStep;
    const btVector3 none(0, 0, 0);
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->isStaticOrKinematicObject()) continue;
        btVector3 linear = body->getLinearVelocity();
        btVector3 angular = body->getAngularVelocity();
        btVector3 push(0, 0, 0), turn(0, 0, 0);
        if (body->getInvMass() != 0.0f) {
            push = body->getTotalForce() * body->getInvMass() * dt;
            turn = body->getTotalTorque() * body->getInvInertiaTensorWorld() * dt;
            if (body->getFlags() & BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY)
                turn += body->computeGyroscopicImpulseImplicit_Body(dt);
        }
        linear += none;
        angular += none;
        body->setLinearVelocity(linear + push);
        body->setAngularVelocity(angular + turn);
        body->setCompanionId(-1);
    }
}

}  // namespace sky::phys
