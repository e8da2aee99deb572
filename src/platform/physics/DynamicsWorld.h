#pragma once
// Bullet's discrete world as this game steps it, with the work left out that only feeds
// Bullet's own swept tests and damping, which no body of ours uses, and the constraint solver's
// set-up and iterations skipped in a step with nothing for it to solve. Physics layer only.
#include <btBulletDynamicsCommon.h>

namespace sky::phys {

class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    /// Objects whose user index says they are this world's own bodies: created without
    /// Bullet's additional damping (which cannot be read back from a body).
    static constexpr int kOwnBody = 2;

    void solveConstraints(btContactSolverInfo& info) override;

    /// Steps whose bodies were given their speeds without the constraint solver (tests).
    unsigned long long freeSolves() const { return freeSolves_; }

protected:
    void predictUnconstraintMotion(btScalar timeStep) override;
    void createPredictiveContacts(btScalar timeStep) override;
    void calculateSimulationIslands() override;

private:
    /// True when no contact point, joint or predictive contact is there to solve and every
    /// moving body is one of ours (never asleep, no gyroscopic terms but Bullet's default).
    bool onlyFreeBodies();

    unsigned long long freeSolves_ = 0;
    // This step's contacts, found before the islands are built, leave the solver nothing to do
    // (the islands, which only group what the solver works on, are not built either).
    bool freeStep_ = false;
};

}  // namespace sky::phys
