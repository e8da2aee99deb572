// Car settings from files (a designer's car file, the car's own records, a level): a number
// outside its field's limits is brought inside them, a number that is not finite is refused,
// the repairs a car needs are made, each with a warning naming the file, the field, the value
// and the limits or the new value; a value of the wrong kind refuses the whole file. Whatever
// a file holds, the car that results drives like a car.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>

#include "CarRig.h"
#include "content/CarPrefab.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/SceneFile.h"
#include "support/TestSupport.h"
#include "vehicle/CarOverrides.h"

namespace sky::test {
namespace {

// Returns the full path, because the loader puts it in front of its messages and the tests compare
// them word for word.
std::string writeCarFile(const std::string& name, const std::string& text) {
    // tempDir empties and recreates the same folder on each call, so a file written earlier by
    // this process is gone after the next call. A test that needs two files at once must give them
    // different folders.
    const std::string path = tempDir("car_file_limits") + "/" + name;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file, so the loader can open it straight afterwards.
    std::ofstream(path) << text;
    return path;
}

// Used for failure messages: when an expected text is missing or the count is wrong, the warnings
// that did come are printed one per line.
std::string warningsOf(const LogCapture& log) {
    std::string all;
    for (const LogLine& l : log.lines())
        if (l.level == LogLevel::Warning) all += "  " + l.text + "\n";
    return all;
}

// Two seconds of full throttle from a standstill on the clear straight: the car pulls away,
// at a speed a car can reach in that time, and keeps its wheels on the ground.
void expectDrivesLikeACar(CarRig& rig, const std::string& what) {
    // The rig has already run 50 frames to settle on its springs, so this is the resting height
    // and not the height the car was placed at.
    const float startHeight = rig.position().y;
    float lowest = startHeight, highest = startHeight;
    bool finite = true;
    // The steps are written out here instead of calling drive(), so that position and velocity are
    // looked at after each step. A car thrown up and back down within the two seconds would
    // otherwise pass.
    for (int i = 0; i < 100; ++i) {
        rig.setInputs(1.0f, 0.0f);
        rig.engine.runFrame(CarRig::kStep);
        // Once false this stays false, so a bad step in the middle is not hidden by later ones.
        finite = finite && IsFinite(rig.position()) && IsFinite(rig.body().velocity());
        lowest = std::min(lowest, rig.position().y);
        highest = std::max(highest, rig.position().y);
    }
    // Checked before the limits below, since NaN would slip through the heights: std::min and
    // std::max compare false against it and keep the old value. ASSERT leaves just this helper;
    // the calling test goes on.
    ASSERT_TRUE(finite) << what;
    const float kmh = rig.forwardSpeed() * 3.6f;
    // The lower limit has to suit the slowest car in the table too, the one whose maxVelocityKMh
    // was set to 20. The upper one, 200 km/h, is 55.6 m/s, a mean of about 28 m/s² over two
    // seconds.
    EXPECT_GT(kmh, 5.0f) << what << ": the car must pull away";
    EXPECT_LT(kmh, 200.0f) << what << ": no car reaches this in two seconds";
    EXPECT_GT(lowest, startHeight - 0.5f) << what << ": sank into the ground";
    EXPECT_LT(highest, startHeight + 0.5f) << what << ": left the ground";
    // Three of four are enough: a car pulling away hard may have one wheel off the ground at the
    // moment of the check.
    int grounded = 0;
    for (int i = 0; i < 4; ++i) grounded += rig.wheel(i).isGrounded() ? 1 : 0;
    EXPECT_GE(grounded, 3) << what;
}

// One row of the table below: a car file, the warnings it must give and a check of the car built
// from it.
struct Repaired {
    const char* what;
    const char* file;                     ///< the car file's text
    // The list is complete, not a sample: the test also compares the number of log lines, so an
    // empty list means the file must load without a word.
    std::vector<std::string> warnings;    ///< each after "<path>: ", in the log
    std::function<void(CarRig&)> expect;  ///< the settings the car ended with
};

// Takes each row the whole way: the text is written to disk, CarRig builds a car from it, then the
// log, the resulting settings and the driving are checked in turn.
TEST(CarFileLimits, ValuesOutsideTheirLimitsAreBroughtInsideWithAWarningAndTheCarDrives) {
    // Two kinds of message occur. "is outside the range" is a plain limit, as mass -2000 set to
    // 500. "cannot be used; repaired" is for a number within its limits that still does not suit
    // the car: engineTorque 0.06 lies in 0.05 to 10, yet becomes 0.1.
    const std::vector<Repaired> cases = {
        {"negative mass",
         R"({"_vehicleSettings": {"vehicleMass": -2000}})",
         {"/_vehicleSettings/vehicleMass: -2000 is outside the range 500 to 2000000; set to 500"},
         [](CarRig& r) { EXPECT_FLOAT_EQ(r.body().mass(), 500.0f); }},
        {"huge mass",
         R"({"_vehicleSettings": {"vehicleMass": 2e9}})",
         {"/_vehicleSettings/vehicleMass: 2000000000 is outside the range 500 to 2000000; set "
          "to 2000000"},
         [](CarRig& r) { EXPECT_FLOAT_EQ(r.body().mass(), 2e6f); }},
        {"mass past any integer",
         R"({"_vehicleSettings": {"vehicleMass": 1000000000000}})",
         {"/_vehicleSettings/vehicleMass: 1000000000000 is outside the range 500 to 2000000; "
          "set to 2000000"},
         [](CarRig& r) { EXPECT_FLOAT_EQ(r.body().mass(), 2e6f); }},
        {"huge torque",
         R"({"_vehicleTorque": {"engineTorque": 1e38}})",
         {"/_vehicleTorque/engineTorque: 1e+38 is outside the range 0.05 to 10; set to 10"},
         [](CarRig& r) { EXPECT_FLOAT_EQ(r.car()._vehicleTorque.engineTorque, 10.0f); }},
        {"torque the repairs raise",
         R"({"_vehicleTorque": {"engineTorque": 0.06}})",
         {"/_vehicleTorque/engineTorque: 0.06 cannot be used; repaired to 0.1"},
         [](CarRig& r) { EXPECT_FLOAT_EQ(r.car()._vehicleTorque.engineTorque, 0.1f); }},
        {"more fuel than the tank holds",
         R"({"_fuel": {"infinityFuel": false, "startingFuel": 80}})",
         {"/_fuel/startingFuel: 80 cannot be used; repaired to 50"},
         [](CarRig& r) { EXPECT_EQ(r.car()._fuel.startingFuel, 50); }},
        {"gearbox",
         R"({"_vehicleTorque": {"numberOfGears": 40, "maxVelocityKMh": -3, "gearShiftTime": 9}})",
         {"/_vehicleTorque/numberOfGears: 40 is outside the range 2 to 12; set to 12",
          "/_vehicleTorque/maxVelocityKMh: -3 is outside the range 20 to 420; set to 20",
          "/_vehicleTorque/gearShiftTime: 9 is outside the range 0.1 to 0.8; set to 0.8"},
         [](CarRig& r) {
             EXPECT_EQ(r.car()._vehicleTorque.numberOfGears, 12);
             EXPECT_EQ(r.car()._vehicleTorque.maxVelocityKMh, 20);
         }},
        {"wheel sub-steps",
         R"({"substeps": {"stepsBelowThreshold": 0, "stepsAboveThreshold": 1000}})",
         {"/substeps/stepsBelowThreshold: 0 is outside the range 1 to 40; set to 1",
          "/substeps/stepsAboveThreshold: 1000 is outside the range 1 to 40; set to 40"},
         [](CarRig& r) {
             // Read from the physics body rather than from the settings, which shows that the
             // corrected numbers reached the simulation.
             EXPECT_EQ(r.body().substepsBelow(), 1);
             EXPECT_EQ(r.body().substepsAbove(), 40);
         }},
        {"suspension and its custom heights",
         R"({"_suspension": {"suspensionHardness": -45000, "vehicleStartHeight": -1,
                             "vehicleCustomHeights": [0.01, 0.5, 12]}})",
         {"/_suspension/suspensionHardness: -45000 is outside the range 7500 to 15000000; set "
          "to 7500",
          "/_suspension/vehicleStartHeight: -1 is outside the range 0.1 to 5; set to 0.1",
          "/_suspension/vehicleCustomHeights/0: 0.01 is outside the range 0.1 to 5; set to 0.1",
          "/_suspension/vehicleCustomHeights/2: 12 is outside the range 0.1 to 5; set to 5"},
         [](CarRig& r) {
             // Hardness and start height are read from the wheel itself. The custom heights are
             // compared in the settings: 0.01 and 12 move to the nearest limit, and 0.5 between
             // them stays as given, without a warning.
             EXPECT_FLOAT_EQ(r.wheel(0).suspensionSpring().spring, 7500.0f);
             EXPECT_FLOAT_EQ(r.wheel(0).suspensionDistance(), 0.1f);
             EXPECT_EQ(r.car()._suspension.vehicleCustomHeights,
                       std::vector<float>({0.1f, 0.5f, 5.0f}));
         }},
        {"wheels and grip",
         R"({"_wheels": {"wheelMass": 0, "rightRearWheel": {"torqueFactor": -4}},
             "_groundFriction": {"standardSideFriction": 50}})",
         {"/_wheels/wheelMass: 0 is outside the range 5 to 50000; set to 5",
          "/_wheels/rightRearWheel/torqueFactor: -4 is outside the range 0.1 to 1; set to 0.1",
          "/_groundFriction/standardSideFriction: 50 is outside the range 0.1 to 2; set to 2"},
         [](CarRig& r) {
             // Mass and grip are read from the wheels. The torqueFactor of -4 is checked by its
             // warning alone.
             EXPECT_FLOAT_EQ(r.wheel(2).mass(), 5.0f);
             EXPECT_FLOAT_EQ(r.wheel(0).sidewaysFriction().stiffness, 2.0f);
         }},
        {"a part of the gear curves",
         R"({"_vehicleTorque": {"gearsArray": [{}, {"keys": [
               {"time": -40, "value": 0}, {"time": 0, "value": 0.2}, {"time": 40, "value": 1},
               {"time": 50, "value": 1}, {"time": 75, "value": 0}]}]}})",
         {"/_vehicleTorque/gearsArray: 2 of 12 entries given; entries 2 to 11 keep their values"},
         [](CarRig& r) {
             const auto& gears = r.car()._vehicleTorque.gearsArray;
             // A default record to compare with, so the entries the file leaves out are not
             // written down here as numbers.
             const TorqueAdjustmentClass fresh;
             ASSERT_EQ(gears.size(), 12u);
             // Key 1 is the one the file puts at time 0 with value 0.2. Its first key has value 0,
             // so a shifted list of keys would show.
             EXPECT_FLOAT_EQ(gears[1].keys()[1].value, 0.2f);
             // The empty object given for gear 0 counts as an entry, hence "2 of 12" in the
             // warning, but it leaves the curve's keys alone.
             EXPECT_EQ(gears[0].keys().size(), fresh.gearsArray[0].keys().size());
             for (std::size_t i = 2; i < 12; ++i)
                 EXPECT_FLOAT_EQ(gears[i].keys()[2].time, fresh.gearsArray[i].keys()[2].time);
         }},
        {"a part of a speed table",
         R"({"_vehicleTorque": {"maxVelocityGears": [50]}})",
         {"/_vehicleTorque/maxVelocityGears: 1 of 12 entries given; entries 1 to 11 keep their "
          "values"},
         [](CarRig& r) {
             // The list keeps its 12 entries instead of shrinking to the one given. 65 and 265 are
             // the values the car already had, so a change of those defaults must be made here
             // too.
             const auto& top = r.car()._vehicleTorque.maxVelocityGears;
             ASSERT_EQ(top.size(), 12u);
             EXPECT_EQ(top[0], 50);
             EXPECT_EQ(top[1], 65);
             EXPECT_EQ(top[11], 265);
         }},
        {"enumerations by name",
         R"({"_groundDetection": "Tag", "_steeringWheel": {"rotationType": "RotationInY"},
             "_wheels": {"leftRearWheel": {"wheelPosition": "Left"}},
             "_skidMarks": {"maxTrailLength": "_600"}})",
         {},
         [](CarRig& r) {
             EXPECT_EQ(r.car()._groundDetection, GroundDetectionMode::Tag);
             EXPECT_EQ(r.car()._steeringWheel.rotationType,
                       VolantSettingsClass::SelectRotation::RotationInY);
             EXPECT_EQ(r.car()._wheels.leftRearWheel.wheelPosition,
                       WheelClass::WheelPosition::Left);
             EXPECT_EQ(r.car()._skidMarks.maxTrailLength, VehicleSkidMarksClass::SizeEnum::_600);
         }},
        {"enumerations by number, as saved files hold them",
         R"({"_groundDetection": 1, "_steeringWheel": {"rotationType": 0}})",
         {},
         [](CarRig& r) {
             // Ties the numbers in saved files to the order of the enumerators: 1 must stay
             // PhysicMaterial and 0 RotationInY. Reordering either enumeration would change what
             // existing files mean.
             EXPECT_EQ(r.car()._groundDetection, GroundDetectionMode::PhysicMaterial);
             EXPECT_EQ(r.car()._steeringWheel.rotationType,
                       VolantSettingsClass::SelectRotation::RotationInY);
         }},
    };
    for (const Repaired& c : cases) {
        // Adds the row's name to failures inside c.expect and expectDrivesLikeACar as well, which
        // could not be told apart otherwise.
        SCOPED_TRACE(c.what);
        const std::string path = writeCarFile("car.json", c.file);
        // Must exist before the rig, because the car file is read, and its warnings logged, while
        // CarRig is constructed.
        LogCapture log;
        DriveSceneOptions options = onTheStraight();
        options.carFile = path;
        CarRig rig(options);
        EXPECT_TRUE(rig.built);
        // Goes on to the next row instead of ending the test, so one file that fails to build does
        // not hide the results of the others.
        if (!rig.built) continue;
        for (const std::string& w : c.warnings)
            EXPECT_TRUE(log.contains(LogLevel::Warning, path + ": " + w))
                << "missing: " << w << "\nlogged:\n"
                << warningsOf(log);
        // The loop above finds missing warnings; this count finds extra or repeated ones. The
        // gearbox row, for example, must give exactly three lines naming its file.
        EXPECT_EQ(log.count(path + ": "), static_cast<int>(c.warnings.size())) << warningsOf(log);
        // Runs before the drive, so the settings are seen as loading left them.
        c.expect(rig);
        expectDrivesLikeACar(rig, c.what);
    }
}

// Every default lies inside its limits and needs no repair, and so does the car file the
// game ships: a warning here would be a mistyped limit.
TEST(CarFileLimits, AFreshCarAndTheShippedRecordsLoadWithoutAWarning) {
    // Writes a default car out and reads it into a second one, which sends the saved defaults
    // through the same limits and repairs as a designer's file.
    RavoVehicleController fresh;
    WriteContext w;
    const Json saved = writeFields(fresh, w);
    RavoVehicleController loaded;
    const CarFileReport r = applyCarJson(loaded, saved, "fresh.json");
    EXPECT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
    EXPECT_TRUE(r.warnings.empty()) << r.warnings[0];
    // Saving the loaded car must give the same document again. This catches a field that is
    // altered or dropped on the way without any warning.
    EXPECT_EQ(writeFields(loaded, w), saved);

    // The second half concerns the shipped file: a rig with default options is built and no log
    // line may mention ravo.json.
    LogCapture log;
    CarRig rig;
    ASSERT_TRUE(rig.built);
    EXPECT_EQ(log.count("ravo.json"), 0) << warningsOf(log);
}

// A document built in code can hold what no file can: such numbers would spread through
// every sum they enter, so each is refused with a warning and its field keeps its value.
TEST(CarFileLimits, NumbersThatAreNotFiniteAreRefusedWithAWarning) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    Json doc;
    // This field takes an integer, and a fraction in such a field refuses the whole file, as
    // numberOfGears 3.5 does further down. NaN is treated differently: a warning, and the rest
    // still applies.
    doc["_vehicleSettings"]["vehicleMass"] = nan;
    doc["_vehicleTorque"]["engineTorque"] = inf;
    doc["_brakes"]["vehicleBrakingForce"] = -inf;
    doc["_wheels"]["defaultFriction"]["ForwardFriction"]["ExtremumSlip"] = nan;
    // Declared before the rig because the callback below fills it by reference while the rig is
    // being built.
    CarFileReport report;
    // "made.json" is just the name put into the messages; the document is handed over directly and
    // no such file is read.
    DriveSceneOptions options = onTheStraight(
        [&](RavoVehicleController& car) { report = applyCarJson(car, doc, "made.json"); });
    CarRig rig(options);
    ASSERT_TRUE(rig.built);
    EXPECT_TRUE(report.ok) << (report.errors.empty() ? "" : report.errors[0]);
    const std::vector<std::string> expected = {
        "made.json: /_vehicleSettings/vehicleMass: nan is not a finite number; kept 2000",
        "made.json: /_vehicleTorque/engineTorque: inf is not a finite number; kept 1",
        "made.json: /_brakes/vehicleBrakingForce: -inf is not a finite number; kept 0.6",
        "made.json: /_wheels/defaultFriction/ForwardFriction/ExtremumSlip: nan is not a finite "
        "number; kept 1",
    };
    for (const std::string& w : expected)
        EXPECT_NE(std::find(report.warnings.begin(), report.warnings.end(), w),
                  report.warnings.end())
            << w;
    // Together with the search above, which ignores order, this proves there are no warnings
    // beyond the four.
    EXPECT_EQ(report.warnings.size(), expected.size());
    EXPECT_FLOAT_EQ(rig.body().mass(), 2000.0f);
    EXPECT_FLOAT_EQ(rig.car()._wheels.defaultFriction.ForwardFriction.ExtremumSlip, 1.0f);
    expectDrivesLikeACar(rig, "not finite");
}

// Values of the wrong kind are not guessed at: the file is refused, with the reason, and the
// car keeps every setting it had.
TEST(CarFileLimits, ValuesOfTheWrongKindRefuseTheWholeFile) {
    // Each error names the field by its path, what was expected and what was found, so a designer
    // can correct the file from the message alone.
    struct Case {
        const char* what;
        const char* file;
        const char* error;  ///< after "<path>: "
    } cases[] = {
        {"an enumeration's number it does not have", R"({"_groundDetection": 7})",
         "/_groundDetection: expected one of Tag, PhysicMaterial, TerrainTextureIndices, All, "
         "found 7"},
        {"a negative enumeration number", R"({"_steeringWheel": {"rotationType": -1}})",
         "/_steeringWheel/rotationType: expected one of RotationInY, RotationInZ, found -1"},
        {"a misspelt enumeration name", R"({"_groundDetection": "all"})",
         "/_groundDetection: expected one of Tag, PhysicMaterial, TerrainTextureIndices, All, "
         "found \"all\""},
        {"an enumeration of a presentation record",
         R"({"_lights": {"extraLights": {"lightEffect": 2}}})",
         "/_lights/extraLights/lightEffect: expected one of Continnous, Siren, found 2"},
        {"more gear curves than gears",
         R"({"_vehicleTorque": {"gearsArray": [{},{},{},{},{},{},{},{},{},{},{},{},{}]}})",
         "/_vehicleTorque/gearsArray: expected at most 12 entries, found 13"},
        {"a fraction of a gear", R"({"_vehicleTorque": {"numberOfGears": 3.5}})",
         "/_vehicleTorque/numberOfGears: expected an integer, found number"},
        {"a word for a mass", R"({"_vehicleSettings": {"vehicleMass": "heavy"}})",
         "/_vehicleSettings/vehicleMass: expected an integer, found string"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // With a good value beside the bad one, which must not be applied either.
        Json doc = Json::parse(c.file);
        // The default is 0.2, so a loader that applied fields as it went, and stopped at the bad
        // one, could leave 2 behind and be found out below.
        doc["_fuel"]["consumption"] = 2;
        const std::string file = writeCarFile("refused.json", doc.dump());
        RavoVehicleController car;
        LogCapture log;
        const CarFileReport r = applyCarFile(car, file);
        EXPECT_FALSE(r.ok);
        // The error must reach the log as well as the report. The report's first error is printed
        // on failure because it shows what was said instead.
        EXPECT_TRUE(log.contains(LogLevel::Error, file + ": " + c.error))
            << (r.errors.empty() ? std::string("no error") : r.errors[0]);
        EXPECT_FLOAT_EQ(car._fuel.consumption, 0.2f) << "nothing of a refused file is applied";
        // Matters most for the rows giving 7 and "all": neither may change the mode, and "all" is
        // not taken for All, so names must match in case.
        EXPECT_EQ(car._groundDetection, GroundDetectionMode::All);
        // Thirteen curves were offered in one row; the list must not have grown to hold them.
        EXPECT_EQ(car._vehicleTorque.gearsArray.size(), 12u);
    }
}

// A level holds the car's settings in the fields of its component: the same limits and
// repairs apply, named with the level file and the place of the field in it.
TEST(CarFileLimits, ALevelsCarIsHeldToTheSameLimits) {
    // The loader finds "RavoVehicleController" by its name in this registry. The options keep a
    // pointer to it, so it has to live until the load is done.
    ComponentRegistry registry;
    registerVehicleComponents(registry);
    Engine engine;
    LogCapture log;  // the car has no wheels here: it switches itself off when it wakes
    SceneLoadOptions options;
    options.registry = &registry;
    // The warnings are read from the result, r.warnings, so the loader need not log them.
    options.log = false;
    const SceneLoadResult r = SceneFile::loadText(engine, R"({"objects": [{"name": "Car",
        "components": [{"type": "RavoVehicleController", "fields": {
            "_vehicleSettings": {"vehicleMass": -1},
            "_fuel": {"startingFuel": 400},
            "_groundDetection": "TerrainTextureIndices"}}]}]})",
                                                  "level.json", options);
    ASSERT_TRUE(r.ok()) << r.errors[0];
    // The place is a path into the level's text: first object, first component, its fields. The
    // field's own path, the same as in a car file, follows it.
    const std::string at = "level.json: /objects/0/components/0/fields";
    const std::vector<std::string> expected = {
        at + "/_vehicleSettings/vehicleMass: -1 is outside the range 500 to 2000000; set to 500",
        at + "/_fuel/startingFuel: 400 cannot be used; repaired to 50",
    };
    for (const std::string& w : expected)
        EXPECT_NE(std::find(r.warnings.begin(), r.warnings.end(), w), r.warnings.end()) << w;
    // Exactly two: the enumeration given by name is valid and must not add a warning.
    EXPECT_EQ(r.warnings.size(), expected.size());
    ASSERT_EQ(r.roots.size(), 1u);
    const auto* car = r.roots[0]->getComponent<RavoVehicleController>();
    ASSERT_NE(car, nullptr);
    // Read from the component in the loaded scene, so the corrected values, not just the messages
    // about them, are shown to have arrived.
    EXPECT_EQ(car->_vehicleSettings.vehicleMass, 500);
    EXPECT_EQ(car->_fuel.startingFuel, 50);
    EXPECT_EQ(car->_groundDetection, GroundDetectionMode::TerrainTextureIndices);
}

}  // namespace
}  // namespace sky::test
