#pragma once
// The game's car: a body box on four physics wheels with a centre of mass a little below
// the body's middle, and a RavoVehicleController whose driving records come from a car file
// (assets/cars/ravo.json holds the defaults a designer starts from).
#include <string>
#include <vector>

#include "platform/core/MathUtil.h"

namespace sky {

class ComponentRegistry;
class Engine;
class GameObject;
class RavoVehicleController;

/// The car's shape, in metres in the car's own frame (origin on the ground-facing middle of
/// the body, +Z forward).
struct CarBlueprint {
    Vec3 bodySize{1.8f, 0.7f, 4.2f};
    Vec3 bodyCenter{0.0f, 0.6f, 0.0f};
    float wheelRadius = 0.35f;
    float track = 1.6f;      ///< between the left and right wheel mounts
    float wheelBase = 2.6f;  ///< between the front and rear wheel mounts
    float mountHeight = 0.45f;
    /// Level with the wheel mounts and a little below the body's middle, so the car sits
    /// steady on its wheels.
    Vec3 centerOfMass{0.0f, 0.45f, 0.0f};
};

struct CarSpawn {
    Vec3 position{0.0f};
    float headingDegrees = 0;  ///< about world up, 0 = +Z
    std::string name = "Ravo";
    std::string recordsFile = "cars/ravo.json";  ///< below the assets root; empty = none
    /// A designer's car file applied over the records (any path); empty = none.
    std::string overridesFile;
    /// The car's model file (content/CarModel.h), below the assets root; empty = no model.
    /// A model that cannot be read is logged and the car drives without it.
    std::string modelFile = "cars/ravo_model.json";
    CarBlueprint blueprint;
};

/// Builds the car into the scene. Returns null, logs the reasons and leaves nothing behind
/// when a records or override file cannot be read; `errors` (when given) receives them.
GameObject* spawnCar(Engine& engine, const CarSpawn& spawn,
                     std::vector<std::string>* errors = nullptr);

/// Registers the car's and the scene controller's component types for scene files.
void registerVehicleComponents(ComponentRegistry& registry);

}  // namespace sky
