#pragma once
// Bullet's discrete world as this game steps it, with the work left out that only feeds
// Bullet's own swept tests and damping, which no body of ours uses. Physics layer only.
#include <btBulletDynamicsCommon.h>

namespace sky::phys {

class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    /// Objects whose user index says they are this world's own bodies: created without
    /// Bullet's additional damping (which cannot be read back from a body).
    static constexpr int kOwnBody = 2;

protected:
    void predictUnconstraintMotion(btScalar timeStep) override;
    void createPredictiveContacts(btScalar timeStep) override;
};

}  // namespace sky::phys
