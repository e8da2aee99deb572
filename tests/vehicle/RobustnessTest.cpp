// The car under abuse: a long park, garbage inputs, and the same drive repeated exactly.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "CarRig.h"
#include "platform/core/Random.h"
#include "support/TestSupport.h"
#include "vehicle/TelemetryRecorder.h"

namespace sky::test {
namespace {

TEST(CarRobustness, TenMinutesParkedDriftsLessThanACentimetre) {
    CarRig rig;
    rig.car().ExitTheVehicle();
    rig.seconds(2.0f);
    // The start point is taken two seconds after the driver leaves, so the car's settling is not
    // counted as drift.
    const Vec3 from = rig.position();
    rig.seconds(600.0f);
    // The distance covers all three axes, so slow sinking counts as well as sliding. Only the two
    // end positions are compared.
    EXPECT_LT(glm::distance(from, rig.position()), 0.01f);
}

// Stops at the first value that is NaN or infinite and puts its name in what, which stays
// untouched when the result is true. Huge but finite values pass, since this tests finiteness and
// not a sensible range. The car must have its body and all four main wheels, because they are
// dereferenced unchecked.
bool finiteCar(const RavoVehicleController& c, std::string& what) {
    const std::pair<const char*, float> values[] = {
        {"KMh", c.KMh},
        {"mediumRPM", c.mediumRPM},
        {"vehicleRPMValue", c._vehicleSettings.vehicleRPMValue},
        {"pitchAUDforRPM", c.pitchAUDforRPM},
        {"rpmTorqueFactor", c.rpmTorqueFactor},
        {"lastKnownTorque", c.lastKnownTorque},
        {"verticalInput", c.verticalInput},
        {"horizontalInput", c.horizontalInput},
        {"volantDir_horizontalInput", c.volantDir_horizontalInput},
        {"angleSteeringClamp", c.angleSteeringClamp},
        {"finalAngleDegress", c.finalAngleDegress},
        {"currentEngineBrakeLerpValue", c.currentEngineBrakeLerpValue},
        {"absLerpFactor", c.absLerpFactor},
        {"downForceFixedUpdateRef", c.downForceFixedUpdateRef},
        {"reverseForceTimer", c.reverseForceTimer},
        {"tireSL.x", c.tireSL.x},
        {"tireSL.y", c.tireSL.y},
        {"tireFO.x", c.tireFO.x},
        {"tireFO.y", c.tireFO.y},
        {"currentFuelLiters", c.currentFuelLiters},
    };
    for (const auto& [name, v] : values)
        if (!std::isfinite(v)) {
            what = name;
            return false;
        }
    const Rigidbody& b = *c.ravo_Rigidbody.get();
    if (!IsFinite(b.velocity()) || !IsFinite(b.angularVelocity()) ||
        !IsFinite(c.transform().position())) {
        what = "body";
        return false;
    }
    for (int i = 0; i < 4; ++i) {
        const WheelCollider& w = *c.mainWheel(i);
        if (!std::isfinite(w.rpm()) || !std::isfinite(w.motorTorque()) ||
            !std::isfinite(w.brakeTorque()) || !std::isfinite(w.steerAngle())) {
            what = "wheel " + std::to_string(i);
            return false;
        }
    }
    return true;
}

TEST(CarRobustness, GarbageInputsLeaveEveryStateFinite) {
    CarRig rig;
    RavoVehicleController& car = rig.car();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float garbage[] = {nan, inf, -inf, 1e30f, -1e30f, 0.0f, 1.0f, -1.0f, 0.5f, -0.3f};
    // The fixed seed repeats the same input sequence, so a failure comes back at the same step.
    Random random(1234);
    float* inputs[] = {&car.verticalInput, &car.horizontalInput, &car.mouseXInput, &car.mouseYInput,
                       &car.mouseScrollWheelInput};
    for (int i = 0; i < 100000; ++i) {
        // Every frame a new value, often a broken one, straight into all five inputs.
        for (float* in : inputs) *in = garbage[random.range(0, 10)];
        rig.engine.runFrame(CarRig::kStep);
        std::string what;
        // Checked after every frame because NaN carries through later arithmetic: stopping at once
        // names a value close to where the trouble began.
        ASSERT_TRUE(finiteCar(car, what)) << what << " at step " << i;
    }
}

// Reads the bytes unchanged. A file that cannot be opened gives an empty string, not an error.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// One headless run of the drive file with telemetry, as the command line does.
void runDrive(const std::string& drive, const std::string& csv, float seconds) {
    Engine engine;
    DriveSceneOptions o;
    o.driveFile = drive;
    o.telemetryFile = csv;
    DriveScene scene;
    // A failed build returns quietly and the child still exits with 0. The parent notices it
    // later, when the telemetry text lacks its header.
    if (!buildDriveScene(engine, o, &scene)) return;
    // 13 s makes 780 frames of 1/60 s, while telemetry follows the 0.02 s physics steps, so frames
    // and rows differ in number.
    for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i) engine.runFrame(1.0f / 60.0f);
    scene.telemetry->close();
}

TEST(CarRobustness, TheSameDriveTwiceInTwoProcessesGivesTheSameTelemetry) {
    const std::string dir = tempDir("telemetry_twice");
    const std::string drive = dir + "/drive.txt";
    // The temporary stream closes at the end of this statement, so the whole drive is on disk
    // before the first fork. The columns are time, vertical, horizontal and handbrake: "8 0 -1 1"
    // means no pedal, full steering and the handbrake from second 8.
    std::ofstream(drive) << "# a lap of pedal, steering, handbrake and reverse\n"
                            "0 1 0 0\n"
                            "4 1 0.4 0\n"
                            "6 -1 0 0\n"
                            "8 0 -1 1\n"
                            "9 -1 0 0\n"
                            "12 0 0 0\n";
    const std::string a = dir + "/a.csv", b = dir + "/b.csv";
    for (const std::string& csv : {a, b}) {
        // Each run gets its own process, so global state changed by the first drive cannot reach
        // the second. Waiting inside the loop also keeps the runs from overlapping.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            runDrive(drive, csv, 13.0f);
            // _exit skips exit handlers and the flushing of stdio buffers, so the child does not
            // repeat the test program's own output or shutdown. The telemetry has to be closed
            // before this point.
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A child killed by a signal fails WIFEXITED, so a crash is not mistaken for a finished
        // run.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::string first = slurp(a);
    // A header and one row per physics step: 13 s of 0.02 s steps.
    EXPECT_EQ(first.substr(0, first.find('\n')), TelemetryRecorder::header());
    // The header's newline is taken off. About 650 rows are expected, and 648 to 652 pass, which
    // leaves room for rounding as frame times add up to physics steps.
    const auto rows = std::count(first.begin(), first.end(), '\n') - 1;
    EXPECT_NEAR(static_cast<double>(rows), 13.0 / 0.02, 2.0);
    EXPECT_EQ(first, slurp(b));
    // The drive did what it says: the car went forward and came back in reverse.
    EXPECT_NE(first.find(",-1,"), std::string::npos) << "reverse gear in the record";
}

TEST(CarRobustness, DriveSceneReportsBadFilesAndLeavesNoCar) {
    Engine engine;
    DriveSceneOptions o;
    o.driveFile = "/nonexistent/drive.txt";
    std::vector<std::string> errors;
    DriveScene scene;
    EXPECT_FALSE(buildDriveScene(engine, o, &scene, &errors));
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("/nonexistent/drive.txt: cannot open"), std::string::npos);
    EXPECT_EQ(scene.car, nullptr);
    EXPECT_EQ(engine.findObjectOfType<RavoVehicleController>(true), nullptr);

    const std::string dir = tempDir("drive_scene_bad");
    std::ofstream(dir + "/car.json") << R"({"_vehicleTorque": {"maxVelocityKMh": "fast"}})";
    DriveSceneOptions c;
    c.carFile = dir + "/car.json";
    errors.clear();
    // Each failing build gets a new Engine, so nothing left by the one before can affect the
    // search for a car. The shared errors list is cleared for the same reason.
    Engine engine2;
    // The scene pointer is optional; errors are still reported without it.
    EXPECT_FALSE(buildDriveScene(engine2, c, nullptr, &errors));
    ASSERT_FALSE(errors.empty());
    // Only the end of the file's path is matched, so the temporary directory does not matter. The
    // rest leads through the nested record to the wrongly typed field.
    EXPECT_NE(errors[0].find("car.json: /_vehicleTorque/maxVelocityKMh"), std::string::npos)
        << errors[0];

    DriveSceneOptions t;
    // Opening a file for writing does not create its missing directories, so this path cannot be
    // written.
    t.telemetryFile = "/nonexistent/dir/t.csv";
    errors.clear();
    Engine engine3;
    EXPECT_FALSE(buildDriveScene(engine3, t, nullptr, &errors));
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("/nonexistent/dir/t.csv: cannot write"), std::string::npos);
    EXPECT_EQ(engine3.findObjectOfType<RavoVehicleController>(true), nullptr);
}

}  // namespace
}  // namespace sky::test
