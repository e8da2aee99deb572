#pragma once
// What a collision notice carries: the other side, the contact points and how fast the two
// bodies met.
#include <vector>

#include "platform/core/MathUtil.h"

namespace sky {

class Collider;
class GameObject;
class Rigidbody;

struct ContactPoint {
    Vec3 point{0.0f};         ///< world position of the contact
    Vec3 normal{0.0f};        ///< world normal, pointing from the other collider to this one
    float separation = 0.0f;  ///< m, negative while the surfaces overlap
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

/// Seen from the component receiving it: everything names the other side.
struct Collision {
    Collider* collider = nullptr;      ///< the other collider
    Rigidbody* rigidbody = nullptr;    ///< the other collider's body, null for static ground
    GameObject* gameObject = nullptr;  ///< the other collider's object
    /// Velocity of the other side relative to this one at the first contact point, taken
    /// before the step resolved the contact: a car driving into a wall sees the wall come at
    /// it, so the vector points into the car (the way a dent goes).
    Vec3 relativeVelocity{0.0f};
    Vec3 impulse{0.0f};  ///< total impulse the solver applied this step, on this side
    std::vector<ContactPoint> contacts;
};

}  // namespace sky
