#pragma once
// What the sandbox shows of the car: the car's model (content/CarModel.h) when it can be
// read, else a painted box with a cabin; drawn at the body's interpolated pose, with four
// wheels placed from the physics wheels' own world poses (suspension travel, steering and
// spin), carried along by the same interpolation so they never lag the body by a step.
//
// The game's car carries its model already, wired into its records: the visual then only
// drives that model's wheels. Any other car (the plain car) gets a copy of the model of its
// own, or the boxes when the model cannot be read (logged).
#include <memory>
#include <string>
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
    /// Draw the car's model when it can be read (false: always the boxes).
    bool useModel = true;
    /// The model a car without one of its own is drawn with, below the assets folder.
    std::string modelFile = "models/ravo.glb";
};

class SandboxCarVisual : public Component {
public:
    struct WheelView {
        WheelCollider* wheel = nullptr;
        Transform* view = nullptr;
        /// The view rides on the car's body, which is itself drawn interpolated.
        bool onBody = false;
    };

    Rigidbody* body = nullptr;
    std::vector<WheelView> wheels;
    /// The painted lower body: a box of hullSize centred at hullCentre in hull's frame.
    Transform* hull = nullptr;
    Vec3 hullCentre{0.0f};
    Vec3 hullSize{0.0f};
    /// Drawn with the car's model rather than the boxes.
    bool model = false;

    /// Makes the visual objects for `body` and its wheels (each wheel in the given order:
    /// front right, front left, rear right, rear left).
    static SandboxCarVisual& build(Engine& engine, Rigidbody& body,
                                   const std::vector<WheelCollider*>& wheels,
                                   const SandboxCarLook& look = {});

    /// Moves the body and the wheels to this frame's drawn poses.
    void follow();

    void onStart() override { follow(); }
    void onLateUpdate() override { follow(); }

private:
    bool useCarsModel(const std::vector<WheelCollider*>& wheels);
    bool useOwnModel(Engine& engine, const std::vector<WheelCollider*>& wheels,
                     const SandboxCarLook& look);
    void buildBoxes(Engine& engine, const std::vector<WheelCollider*>& wheels,
                    const SandboxCarLook& look);
};

}  // namespace sky
