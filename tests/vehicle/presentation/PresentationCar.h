#pragma once
// The game's car dressed with everything its presentation acts on, as a car model carries
// it: a dentable body shell, lamps (light sources and lit and unlit glass for every group),
// wheel meshes, a steering wheel, dashboard needles with a gear display, an exhaust, engine
// smoke, a dust template with a dusty ground (the course's gravel), skid marks with a mark
// colour of their own on gravel, and a gauge overlay to feed. Tests, the screenshots and the
// benchmark drive it on the shared test course.
#include <functional>

#include "platform/core/MathUtil.h"
#include "scene/DriveScene.h"

namespace sky {

class GameObject;
class GaugeValues;
class Light;
class ParticleSystem;
class RavoVehicleController;
class Transform;

namespace test {

struct PresentationCar {
    GameObject* shell = nullptr;  ///< the dentable body
    Light* mainLight[2] = {nullptr, nullptr};
    Light* headlight[2] = {nullptr, nullptr};
    Light* brakeLight[2] = {nullptr, nullptr};
    Light* reverseLight[2] = {nullptr, nullptr};
    Light* rightBlinker[2] = {nullptr, nullptr};
    Light* leftBlinker[2] = {nullptr, nullptr};
    Light* beacon = nullptr;
    GameObject *mainGlassLow = nullptr, *mainGlassHigh = nullptr, *mainGlassOff = nullptr;
    GameObject *headGlassOn = nullptr, *headGlassOff = nullptr;
    GameObject *brakeGlassOn = nullptr, *brakeGlassOff = nullptr;
    GameObject *reverseGlassOn = nullptr, *reverseGlassOff = nullptr;
    GameObject *rightGlassOn = nullptr, *rightGlassOff = nullptr;
    GameObject *leftGlassOn = nullptr, *leftGlassOff = nullptr;
    GameObject *beaconGlassOn = nullptr, *beaconGlassOff = nullptr;
    Transform* wheelMesh[4] = {nullptr, nullptr, nullptr, nullptr};  ///< FR, FL, RR, RL
    GameObject* steeringWheel = nullptr;
    GameObject* dashboard = nullptr;
    GameObject *speedNeedle = nullptr, *rpmNeedle = nullptr, *fuelNeedle = nullptr;
    GameObject* gearText = nullptr;
    ParticleSystem* exhaust = nullptr;
    ParticleSystem* engineSmoke = nullptr;
    ParticleSystem* dustTemplate = nullptr;
    GaugeValues* overlay = nullptr;
};

/// Dresses `car` (before it wakes) and records what was made in `made`.
void dressCar(RavoVehicleController& car, PresentationCar& made);

/// Driving-scene options with the dressed car; `place` picks its start on the course and
/// `tune` adjusts it further before it wakes.
DriveSceneOptions dressedCarScene(PresentationCar& made,
                                  std::function<void(const TestCourse&, Vec3&, float&)> place = {},
                                  std::function<void(RavoVehicleController&)> tune = {});

/// Fills `made` from what the game's own car carries (its model's lamps, glass, wheel meshes,
/// steering wheel, needles and body, the prefab's smoke and dust) without adding anything to
/// the car; what the car lacks (a beacon, a gear display) stays null. The overlay is a bare
/// set of gauge values beside the car, as a level's HUD panel would be.
void collectCar(RavoVehicleController& car, PresentationCar& made);

/// Driving-scene options with the game's own car, collected into `made` (see collectCar).
DriveSceneOptions prefabCarScene(PresentationCar& made,
                                 std::function<void(const TestCourse&, Vec3&, float&)> place = {},
                                 std::function<void(RavoVehicleController&)> tune = {});

/// The wheel's world pose as the physics wheel reports it.
void wheelPose(RavoVehicleController& car, int wheel, Vec3& position, Quat& rotation);

}  // namespace test
}  // namespace sky
