#pragma once
// One hit of a ray cast.
#include "platform/core/MathUtil.h"

namespace sky {

class Collider;
class GameObject;
class Rigidbody;

struct RaycastHit {
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    float distance = 0.0f;  ///< m from the ray's origin
    Collider* collider = nullptr;
    GameObject* gameObject = nullptr;  ///< the collider's object
    Rigidbody* rigidbody = nullptr;    ///< the body the collider belongs to, if any
};

}  // namespace sky
