// The car's set-up moments: enable, start, tear-down and the editing repairs, with their
// messages word for word.
#include <gtest/gtest.h>

#include <fstream>

#include "CarRig.h"
#include "content/CarPrefab.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "support/TestSupport.h"

namespace sky::test {
namespace {

using State = RavoVehicleController::ControlState;

// The tune callback takes one collider away before start-up, which is enough to stop the car: it
// logs the error, sets _error and deactivates its object. The empty ravo_Rigidbody shows that it
// stopped before taking hold of its body.
TEST(CarStartup, ACarWithoutItsFourMainWheelsSwitchesItselfOff) {
    // The capture must exist before the rig, because the message is logged while CarRig's
    // constructor brings the car up.
    LogCapture log;
    DriveSceneOptions o;
    o.tune = [](RavoVehicleController& c) { c._wheels.leftRearWheel.wheelCollider.reset(); };
    CarRig rig(o);
    EXPECT_TRUE(log.contains(LogLevel::Error,
                             "The vehicle must have at least the four main wheels associated with "
                             "its variables, within class '_wheels'."));
    EXPECT_TRUE(rig.car()._error);
    EXPECT_FALSE(rig.car().gameObject().activeSelf());
    EXPECT_FALSE(rig.car().ravo_Rigidbody) << "start-up never ran";
}

// The tuned values lie outside what start-up accepts, so its corrections show: 80 litres come down
// to 50 and an ABSForce of 0.5 comes down to 0.15. The emptied door list makes it create a door
// point of its own, parented to the car.
TEST(CarStartup, StartUpPreparesTheRunTimeState) {
    DriveSceneOptions o;
    o.tune = [](RavoVehicleController& c) {
        c._fuel.infinityFuel = false;
        c._fuel.startingFuel = 80;
        c._brakes.ABSForce = 0.5f;
        c.doorPosition.clear();  // the game's car brings door points with its model
    };
    CarRig rig(o);
    RavoVehicleController& car = rig.car();
    EXPECT_EQ(car._fuel.startingFuel, 50) << "clamped to the tank";
    // The tolerance leaves room for a little fuel to be used, since infinityFuel is off here and
    // the tank can drain.
    EXPECT_NEAR(car.currentFuelLiters, 50.0f, 0.1f);
    EXPECT_FLOAT_EQ(car._brakes.ABSForce, 0.15f);
    // This stops the test before element 0 is read, which would be out of bounds if start-up had
    // made no door point.
    ASSERT_EQ(car.doorPosition.size(), 1u);
    GameObject* door = car.doorPosition[0].get();
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->name(), "doorPos");
    EXPECT_EQ(door->transform().parent(), &car.transform());
    EXPECT_FLOAT_EQ(car.vehicleLife, car._damage.damageSupported);
    ASSERT_EQ(car.wheelColliderList.size(), 4u);
    // The list has a fixed order, with the right front wheel first and the left rear last, so code
    // that indexes it depends on these positions.
    EXPECT_EQ(car.wheelColliderList[0].get(), car._wheels.rightFrontWheel.wheelCollider.get());
    EXPECT_EQ(car.wheelColliderList[3].get(), car._wheels.leftRearWheel.wheelCollider.get());
    // The engine-speed curve: idle at 0.85, the top at speedOfEngineSound + 0.15.
    const auto& keys = car._vehicleSettings.rpmCurve.keys();
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_FLOAT_EQ(keys[0].time, 0.85f);
    EXPECT_FLOAT_EQ(keys[0].value, 850.0f);
    // The second key's time is derived from the sound settings, so it moves with
    // speedOfEngineSound, while the first key's time is a constant.
    EXPECT_FLOAT_EQ(keys[1].time, car._sounds.speedOfEngineSound + 0.15f);
    EXPECT_FLOAT_EQ(keys[1].value, 7000.0f);
    // The body and its wheels as the records say.
    EXPECT_FLOAT_EQ(rig.body().mass(), 2000.0f);
    EXPECT_FLOAT_EQ(rig.body().maxAngularVelocity(), 14.0f);
    EXPECT_TRUE(rig.body().interpolation());
    EXPECT_TRUE(rig.body().continuousCollisionDetection());
    EXPECT_EQ(rig.body().substepsBelow(), 30);
    EXPECT_EQ(rig.body().substepsAbove(), 30);
    const WheelCollider& w = rig.wheel(2);
    EXPECT_FLOAT_EQ(w.mass(), 150.0f);
    EXPECT_FLOAT_EQ(w.suspensionSpring().spring, 45000.0f);
    EXPECT_FLOAT_EQ(w.suspensionSpring().damper, 2500.0f);
    EXPECT_FLOAT_EQ(w.suspensionSpring().targetPosition, 0.5f);
    EXPECT_FLOAT_EQ(w.forwardFriction().extremumSlip, 1.0f);
    EXPECT_FLOAT_EQ(w.forwardFriction().stiffness, 1.5f);
    EXPECT_FLOAT_EQ(w.sidewaysFriction().asymptoteValue, 0.75f);
    EXPECT_FLOAT_EQ(w.sidewaysFriction().stiffness, 0.8f);
    // Only the size is checked, because the distortion may fall to either side; what matters is
    // that it is never closer to zero than 0.025.
    EXPECT_GE(std::fabs(car.volantDistortion), 0.025f);
}

// Moving the centre of mass 0.1 sideways leaves the wheels off centre, and start-up answers with
// the warning and half the assist: 0.7 becomes 0.35. An untouched car is then built as the
// control, and it must keep the full 0.7.
TEST(CarStartup, WheelsOutOfLineWithTheCentreOfMassWarnAndHalveTheAssist) {
    LogCapture log;
    DriveSceneOptions o;
    o.tune = [](RavoVehicleController& c) {
        Transform* com = c._vehiclePhysicStabilizers.centerOfMass.get();
        com->setLocalPosition(com->localPosition() + Vec3(0.1f, 0.0f, 0.0f));
    };
    CarRig rig(o);
    EXPECT_TRUE(log.contains(
        LogLevel::Warning,
        "The vehicle 'Ravo' has its wheels misaligned relative to the center of mass of the "
        "vehicle. This can cause problems in the stability of the vehicle. It is recommended to "
        "align the wheels of the vehicle to its center of mass, or, leave the variable "
        "'SteeringWheel> SteeringAssist' to 0. Leaving the center of mass perfectly aligned to "
        "the vehicle is also important for a realistic simulation."));
    EXPECT_FLOAT_EQ(rig.car()._steeringWheel.steeringAssist, 0.35f);

    // This second capture opens after the first car's warning has been logged, so whatever it
    // holds comes from the aligned car alone.
    LogCapture quiet;
    CarRig aligned;
    EXPECT_FALSE(quiet.contains("misaligned"));
    EXPECT_FLOAT_EQ(aligned.car()._steeringWheel.steeringAssist, 0.7f);
}

// The car starts healthy and is broken afterwards, so the repairs seen here come from the direct
// OnValidate call and not from start-up. Each bad value is paired with the value expected to
// replace it, and the wiring mistakes are only reported in the log.
TEST(CarStartup, EditingRepairsBrokenSettingsAndNamesWiringMistakes) {
    CarRig rig;
    RavoVehicleController& car = rig.car();
    WheelClass extra;
    extra.angleFactor = 0.0f;
    extra.customBrandWidth = 0.0f;
    extra.torqueFactor = 0.0f;
    // Zeros and a negative number are mixed in both friction records. The whole set is expected
    // back at its defaults: 1, 1.5, 1.5, 1 forwards and 0.2, 1, 0.5, 0.75 sideways.
    extra.adjustCustomFriction.ForwardFriction = {0, -1, 0, 0};
    extra.adjustCustomFriction.SidewaysFriction = {0, 0, -2, 0};
    car._wheels.extraWheels.push_back(extra);
    // Only the first height is too low: 0.05 is raised to 0.25, while 0.5 has to come through
    // unchanged.
    car._suspension.vehicleCustomHeights = {0.05f, 0.5f};
    GroundFrictionSubClass g;
    g.forwardFriction = 0.0f;
    // Unlike its neighbours this value is above zero, yet it is still replaced, by 0.8, so the
    // repair's lower limit is not simply zero.
    g.sidewaysFriction = 0.05f;
    g.torqueInThisGround = 0.0f;
    car._groundFriction.grounds = {g};
    car._fuel.startingFuel = 999;
    // This one is too large rather than too small, and is brought down from 50 to 10.
    car._vehicleTorque.engineTorque = 50.0f;
    // A wheel mesh that is really a wheel mount.
    car._wheels.leftFrontWheel.wheelMesh.reset(&car.mainWheel(1)->transform());
    car._wheels.extraWheels[0].wheelMesh.reset(&car.mainWheel(3)->transform());
    // Front wheels much bigger than the rear ones.
    car.mainWheel(0)->setRadius(0.5f);
    car.mainWheel(1)->setRadius(0.5f);

    // Opening the capture only now keeps start-up's messages out of the count made at the end.
    LogCapture log;
    car.OnValidate();
    const WheelClass& w = car._wheels.extraWheels[0];
    EXPECT_FLOAT_EQ(w.angleFactor, 1.0f);
    EXPECT_FLOAT_EQ(w.customBrandWidth, 0.3f);
    EXPECT_FLOAT_EQ(w.torqueFactor, 1.0f);
    const FrictionFWClass& f = w.adjustCustomFriction.ForwardFriction;
    EXPECT_EQ(
        std::vector<float>({f.ExtremumSlip, f.ExtremumValue, f.AsymptoteSlip, f.AsymptoteValue}),
        std::vector<float>({1.0f, 1.5f, 1.5f, 1.0f}));
    const FrictionSWClass& s = w.adjustCustomFriction.SidewaysFriction;
    EXPECT_EQ(
        std::vector<float>({s.ExtremumSlip, s.ExtremumValue, s.AsymptoteSlip, s.AsymptoteValue}),
        std::vector<float>({0.2f, 1.0f, 0.5f, 0.75f}));
    EXPECT_EQ(car._suspension.vehicleCustomHeights, std::vector<float>({0.25f, 0.5f}));
    EXPECT_FLOAT_EQ(car._groundFriction.grounds[0].forwardFriction, 1.5f);
    EXPECT_FLOAT_EQ(car._groundFriction.grounds[0].sidewaysFriction, 0.8f);
    EXPECT_FLOAT_EQ(car._groundFriction.grounds[0].torqueInThisGround, 1.0f);
    EXPECT_EQ(car._fuel.startingFuel, 50);
    EXPECT_FLOAT_EQ(car._vehicleTorque.engineTorque, 10.0f);
    EXPECT_FLOAT_EQ(car._steeringWheel.steeringAssist, 0.0f);
    EXPECT_TRUE(log.contains(
        LogLevel::Warning,
        "The radius of the front wheels of the vehicle is very different from the radius of the "
        "rear wheels of the vehicle, and this can cause problems in the steering assist.In these "
        "cases, the vehicle steering assist will be disabled automatically (SteeringWheel > "
        "Steering Assist = 0)."));
    EXPECT_TRUE(log.contains(
        LogLevel::Error,
        "You have associated an object that contains the 'wheelCollider' component in the "
        "'Ravo > Wheels> LeftFrontWheel> WheelMesh' variable, and this can cause problems. "
        "Associate only objects that have meshes in this variable."));
    EXPECT_TRUE(log.contains(
        LogLevel::Error,
        "You have associated an object that contains the 'wheelCollider' component in the "
        "'Ravo > Wheels> ExtraWheels[0] > WheelMesh' variable, and this can cause problems. "
        "Associate only objects that have meshes in this variable."));
    // Two wheels were wired wrongly, one main and one extra, so exactly two errors are due; a
    // third would mean that a sound wheel had been blamed.
    EXPECT_EQ(log.count("You have associated"), 2);
}

TEST(CarStartup, AManualGearboxFromACarFileStaysManualOnceTheCarIsDriven) {
    const std::string path = tempDir("startup_manual") + "/manual.json";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the rig reads it.
    std::ofstream(path) << R"({"automaticGears": false})";
    DriveSceneOptions o = onTheStraight();
    o.carFile = path;
    CarRig rig(o);
    ASSERT_TRUE(rig.built);
    RavoVehicleController& car = rig.car();
    EXPECT_EQ(car._vehicleState, State::isPlayer);
    EXPECT_FALSE(car.automaticGears);
    // The gear is noted before driving, because an automatic gearbox would change it as the car
    // gathers speed.
    const int gear = car.currentGear;
    rig.drive(1.0f, 0.0f, 4.0f);
    EXPECT_FALSE(car.automaticGears);
    EXPECT_EQ(car.currentGear, gear) << "only the driver shifts a manual gearbox";
}

// The car's records come from its file; the wheels it is then given are checked against them
// before it starts, as the authoring tool checks a car it loads.
TEST(CarStartup, ACarWhoseSettingsCameFromAFileHasItsWiringCheckedWhenItWakes) {
    // Nothing here calls OnValidate. The larger front wheels are set in the tune callback, so the
    // warning and the zeroed assist can only come from the car's own waking.
    LogCapture log;
    DriveSceneOptions o;
    o.tune = [](RavoVehicleController& c) {
        c.mainWheel(0)->setRadius(0.5f);
        c.mainWheel(1)->setRadius(0.5f);
    };
    CarRig rig(o);
    EXPECT_TRUE(log.contains(LogLevel::Warning,
                             "The radius of the front wheels of the vehicle is very different"));
    EXPECT_FLOAT_EQ(rig.car()._steeringWheel.steeringAssist, 0.0f);
}

// currentVehicle is an index, so it has to follow the list when a car before it goes. With four
// cars and index 3, removing the third car shifts the last one down, and the index becomes 2 to
// stay on the same car.
TEST(CarStartup, DestroyingACarKeepsTheCurrentVehicleInPlace) {
    DriveSceneOptions o;
    o.extraCars = 3;
    CarRig rig(o);
    RavoSceneController& scene = *rig.scene.controller;
    ASSERT_EQ(scene.vehicles.size(), 4u);
    scene.currentVehicle = 3;
    rig.engine.destroy(rig.scene.cars[2]->gameObject());
    // Running a frame gives the destruction time to reach the controller's list before it is read.
    rig.frames(1);
    EXPECT_EQ(scene.vehicles.size(), 3u);
    EXPECT_EQ(scene.currentVehicle, 2);
    scene.currentVehicle = 0;
    // Here the current car itself goes, from the front of the list. The index must stay at 0,
    // where the next car now stands, and not drop to -1.
    rig.engine.destroy(rig.scene.cars[0]->gameObject());
    rig.frames(1);
    EXPECT_EQ(scene.currentVehicle, 0);
    EXPECT_EQ(scene.vehicles.size(), 2u);
}

// The lowered life and the partly used fuel act as markers. A second start-up would put life back
// to damageSupported and refill the tank from startingFuel, so finding both unchanged proves that
// enabling did not start the car again.
TEST(CarStartup, DisableAndEnableReturnsToNobodyWithoutStartingAgain) {
    DriveSceneOptions o;
    o.tune = [](RavoVehicleController& c) { c._fuel.infinityFuel = false; };
    CarRig rig(o);
    RavoVehicleController& car = rig.car();
    rig.drive(1.0f, 0.0f, 2.0f);
    car.vehicleLife = 100.0f;
    const float fuel = car.currentFuelLiters;
    // Without some fuel burnt, the later comparison could not tell a kept level from a refilled
    // one.
    EXPECT_LT(fuel, 50.0f);
    car.gameObject().setActive(false);
    car.gameObject().setActive(true);
    EXPECT_EQ(car._vehicleState, State::isNull);
    EXPECT_FLOAT_EQ(car.vehicleLife, 100.0f);
    EXPECT_FLOAT_EQ(car.currentFuelLiters, fuel);
    EXPECT_EQ(rig.scene.controller->vehicles.size(), 1u) << "registered once";
}

}  // namespace
}  // namespace sky::test

namespace sky::test {
namespace {

TEST(CarStartup, ACarAloneMakesItsSceneControllerFromTheTemplate) {
    // The template names the controller's type, as a level file would.
    if (!ComponentRegistry::global().find("RavoSceneController"))
        registerVehicleComponents(ComponentRegistry::global());
    Engine engine;
    buildTestCourse(engine);
    CarSpawn spawn;
    GameObject* carObject = spawnCar(engine, spawn);
    ASSERT_NE(carObject, nullptr);
    RavoVehicleController& car = *carObject->getComponent<RavoVehicleController>();
    RavoSceneController* scene = car._sceneController.get();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->gameObject().name(), "MainControl");
    ASSERT_EQ(scene->vehicles.size(), 1u);
    EXPECT_EQ(scene->vehicles[0].get(), carObject);
    runFrames(engine, 5, 0.02f);
    EXPECT_EQ(scene->vehicleCode.get(), &car);
    EXPECT_EQ(car._vehicleState, State::isPlayer) << "the only car is the starting one";
    // Spawning made one controller, and the frames run since must not have added another.
    EXPECT_EQ(engine.findObjectsOfType<RavoSceneController>(true).size(), 1u);
}

TEST(CarStartup, WithoutAnyControllerTheCarStillWorks) {
    Engine engine;
    buildTestCourse(engine);
    CarSpawn spawn;
    spawn.position = Vec3(0.0f, 0.1f, 250.0f);
    spawn.recordsFile.clear();  // fresh records: no controller template
    GameObject* carObject = spawnCar(engine, spawn);
    ASSERT_NE(carObject, nullptr);
    RavoVehicleController& car = *carObject->getComponent<RavoVehicleController>();
    EXPECT_FALSE(car._sceneController);
    car.AISettings._enableTheUseOfAI = true;
    // With no controller to seat the player, the test enters the car itself.
    car.EnterInVehicle(true);
    for (int i = 0; i < 100; ++i) {
        // The throttle is set again before every frame, so it holds whatever a frame does to the
        // input. A hundred frames of 0.02 s give two seconds to pass 10 km/h.
        car.verticalInput = 1.0f;
        engine.runFrame(0.02f);
    }
    EXPECT_GT(car.KMh, 10.0f);
    EXPECT_FALSE(car.AISettings.AIIsActive) << "no controller: the AI never holds the car";
}

}  // namespace
}  // namespace sky::test
