#pragma once
// The pieces the demonstration scene's file is made of, beyond the engine's own components:
// the shared test course as its ground, cars placed where a marker stands (one of them handed
// to the example AI driver), plain shapes drawn from primitives (lamp posts and bulbs, the
// walking player's figure) and the figure's walking swing. Each does its work when it wakes,
// so a designer arranges the scene by moving markers in the file.
#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

namespace sky {

class ComponentRegistry;
class RavoVehicleController;
class Rigidbody;

/// Builds the shared test course (its grounds, slope, ramp and patches) with its look.
class ExampleGrounds : public Component {
public:
    void onAwake() override;
};

/// A car at this marker's place and heading. With an `aiTarget` the example AI driver gets
/// the car and chases the target whenever no player drives it.
class ExampleCar : public Component {
public:
    std::string carName = "Ravo";  ///< the car object's name (the controller starts by it)
    bool automaticGears = true;    ///< false: the player shifts
    Color paint{0.80f, 0.08f, 0.06f, 1.0f};
    Ref<Transform> aiTarget;        ///< the target the AI driver follows; none: parked
    float vehicleSpeedKMh = 38.0f;  ///< km/h, the AI driver's wished speed

    Ref<RavoVehicleController> car;  ///< the car made

    template <class V>
    void fields(V& v) {
        v("carName", carName);
        v("automaticGears", automaticGears);
        v("paint", paint);
        v("aiTarget", aiTarget);
        v("vehicleSpeedKMh", vehicleSpeedKMh);
    }

    void onAwake() override;
};

/// A box, sphere or cylinder drawn on this object in one colour (with a glow of its own for
/// lamp bulbs and the like).
class PrimitiveShape : public Component {
public:
    enum class Shape : int { Box = 0, Sphere = 1, Cylinder = 2 };
    Shape shape = Shape::Box;
    Vec3 size{1.0f};  ///< m; a sphere takes x as its diameter, a cylinder x and y
    Color color{0.8f, 0.8f, 0.8f, 1.0f};
    Color emission{0.0f, 0.0f, 0.0f, 1.0f};
    float glossiness = 0.3f;

    template <class V>
    void fields(V& v) {
        v("shape", shape);
        v("size", size);
        v("color", color);
        v("emission", emission);
        v("glossiness", glossiness);
    }

    void onAwake() override;
};

/// Swings the arms and legs of a figure (the pivots "ArmLeft", "ArmRight", "LegLeft",
/// "LegRight" below this object) with the walking speed of the body it rides on.
class WalkerFigure : public Component {
public:
    float strideLength = 1.4f;  ///< m walked per full swing
    float swingDegrees = 30;    ///< largest swing of a leg at walking speed

    float phase = 0;  ///< radians into the stride

    template <class V>
    void fields(V& v) {
        v("strideLength", strideLength);
        v("swingDegrees", swingDegrees);
    }

    void onUpdate() override;
};

constexpr std::array<std::string_view, 3> enumNames(PrimitiveShape::Shape) {
    return {"Box", "Sphere", "Cylinder"};
}

/// Registers the pieces above, and the camera and light types, for scene files.
void registerExampleComponents(ComponentRegistry& registry);

}  // namespace sky
