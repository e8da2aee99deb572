#pragma once
// What the sandbox shows of the car: a painted body with a cabin, drawn at the body's
// interpolated pose, and four wheels placed from the physics wheels' own world poses
// (suspension travel, steering and spin), carried along by the same interpolation so they
// never lag the body by a step.
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/MathUtil.h"

namespace sky {

class Engine;
class Material;
class Rigidbody;
class Transform;
class WheelCollider;

struct SandboxCarLook {
    Vec3 bodySize{1.8f, 0.7f, 4.2f};    ///< m
    Vec3 bodyCentre{0.0f, 0.3f, 0.0f};  ///< m, in the body's frame
    float wheelRadius = 0.34f;          ///< m
    float wheelWidth = 0.26f;           ///< m
    Color paint{0.80f, 0.08f, 0.06f, 1.0f};
    Color cabin{0.10f, 0.12f, 0.16f, 1.0f};
    Color tyre{0.07f, 0.07f, 0.07f, 1.0f};
    Color hub{0.75f, 0.75f, 0.78f, 1.0f};
};

class SandboxCarVisual : public Component {
public:
    struct WheelView {
        WheelCollider* wheel = nullptr;
        Transform* view = nullptr;
    };

    Rigidbody* body = nullptr;
    std::vector<WheelView> wheels;
    Transform* hull = nullptr;  ///< the painted lower body, a box of hullSize
    Vec3 hullSize{0.0f};

    /// Makes the visual objects for `body` and its wheels (each wheel in the given order).
    static SandboxCarVisual& build(Engine& engine, Rigidbody& body,
                                   const std::vector<WheelCollider*>& wheels,
                                   const SandboxCarLook& look = {});

    /// Moves the body and the wheels to this frame's drawn poses.
    void follow();

    void onStart() override { follow(); }
    void onLateUpdate() override { follow(); }
};

}  // namespace sky
