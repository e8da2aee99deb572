#pragma once
// Surface properties of a collider. Materials are shared between colliders and compared by
// identity: the car's ground table names the very material object a road collider carries.
#include <memory>
#include <string>

namespace sky {

/// How friction or bounciness of two touching surfaces combine.
enum class PhysicMaterialCombine { Average = 0, Minimum = 1, Multiply = 2, Maximum = 3 };

class PhysicMaterial {
public:
    PhysicMaterial() = default;
    explicit PhysicMaterial(std::string n, float friction = 0.6f, float bounce = 0.0f)
        : name(std::move(n)),
          dynamicFriction(friction),
          staticFriction(friction),
          bounciness(bounce) {}

    std::string name;
    float dynamicFriction = 0.6f;  ///< friction while sliding
    float staticFriction = 0.6f;   ///< friction at rest
    float bounciness = 0.0f;       ///< 0 = no bounce, 1 = no loss
    PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
    PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;
};

/// Physics materials are shared and compared by identity.
using PhysicMaterialRef = std::shared_ptr<PhysicMaterial>;

}  // namespace sky
