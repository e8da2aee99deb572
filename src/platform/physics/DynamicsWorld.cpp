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

}  // namespace sky::phys
