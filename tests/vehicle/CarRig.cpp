#include "CarRig.h"

#include <gtest/gtest.h>

#include "platform/physics/PhysicsWorld.h"

namespace sky::test {

DriveSceneOptions onTheStraight(std::function<void(RavoVehicleController&)> tune) {
    DriveSceneOptions o;
    o.place = [](const TestCourse& c, Vec3& p, float& heading) {
        p = c.highSpeedStart;
        heading = 0.0f;
    };
    o.tune = std::move(tune);
    return o;
}

CarRig::CarRig(DriveSceneOptions options) {
    engine.addSystem<PhysicsWorld>();
    std::vector<std::string> errors;
    built = buildDriveScene(engine, options, &scene, &errors);
    EXPECT_TRUE(built) << (errors.empty() ? std::string() : errors.front());
    // Start-up, then let the car settle on its springs.
    if (built) frames(50);
}

void CarRig::frames(int n) {
    for (int i = 0; i < n; ++i) engine.runFrame(kStep);
}

void CarRig::setInputs(float vertical, float horizontal) {
    car().verticalInput = vertical;
    car().horizontalInput = horizontal;
}

void CarRig::drive(float vertical, float horizontal, float s) {
    for (int i = 0; i < static_cast<int>(s / kStep + 0.5f); ++i) {
        setInputs(vertical, horizontal);
        engine.runFrame(kStep);
    }
}

void CarRig::launch(float kmh) {
    // Body and wheels together, as a car already under way: wheels left standing would skid
    // the first steps and could throw the car off its line.
    auto setMoving = [&] {
        const float v = kmh / 3.6f;
        body().setVelocity(car().transform().forward() * v);
        for (int i = 0; i < 4; ++i) wheel(i).setAngularVelocity(v / wheel(i).radius());
    };
    setMoving();
    // A few steps let the car's own state (speed, engine speed, gear) catch up before
    // anything is measured.
    drive(0.0f, 0.0f, 0.3f);
    setMoving();
}

}  // namespace sky::test
