#pragma once
// A car on the shared test course, driven frame by frame. Frames last one physics step, so
// every frame runs exactly one car physics step and the inputs set before it act on it.
#include <functional>

#include "platform/core/Engine.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "scene/DriveScene.h"
#include "scene/RavoSceneController.h"
#include "vehicle/RavoVehicleController.h"

namespace sky::test {

class CarRig {
public:
    explicit CarRig(DriveSceneOptions options = {});

    Engine engine;
    DriveScene scene;
    RavoVehicleController& car() const { return *scene.car; }
    Rigidbody& body() const { return *car().ravo_Rigidbody.get(); }
    WheelCollider& wheel(int i) const { return *car().mainWheel(i); }
    bool built = false;

    static constexpr float kStep = 0.02f;
    void frames(int n);
    void seconds(float s) { frames(static_cast<int>(s / kStep + 0.5f)); }
    /// Holds the pedal and the steering (as the player's controller would) for `s` seconds.
    void drive(float vertical, float horizontal, float s);
    /// Runs with the pedal held until `done` holds or `limit` seconds pass; false on timeout.
    template <class F>
    bool driveUntil(float vertical, float horizontal, float limit, F done) {
        for (int i = 0; i < static_cast<int>(limit / kStep); ++i) {
            setInputs(vertical, horizontal);
            engine.runFrame(kStep);
            if (done()) return true;
        }
        return false;
    }
    void setInputs(float vertical, float horizontal);
    /// Puts the car moving straight ahead at `kmh`, its wheels rolling with it.
    void launch(float kmh);
    Vec3 position() const { return car().transform().position(); }
    float forwardSpeed() const { return glm::dot(body().velocity(), car().transform().forward()); }
};

/// The car at the start of the course's clear high-speed straight, heading along it;
/// `tune` adjusts its settings before it wakes.
DriveSceneOptions onTheStraight(std::function<void(RavoVehicleController&)> tune = {});

/// Gives `car` an AI driver with its engine running, as the cars that share a course with
/// the player have.
inline void driveByAi(RavoVehicleController& car) {
    car.AISettings._enableTheUseOfAI = true;
    car.AISettings.AIIsActive = true;
    car.EnterInVehicle(false);
    car.theEngineIsRunning = true;
}

}  // namespace sky::test
