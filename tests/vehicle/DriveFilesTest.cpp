// The designer-facing files of the car: drive timelines (and how they are played into the
// scene controller) and car override files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/core/FileRead.h"
#include "support/TestSupport.h"
#include "vehicle/CarOverrides.h"
#include "vehicle/DriveScript.h"
#include "vehicle/DriveScriptPlayer.h"
#include "vehicle/RavoVehicleController.h"

namespace sky {
namespace {

// The text mixes the accepted layouts: spaces, commas, tabs, a trailing comment and a CRLF line
// end. Its five lines give three rows, because the heading comment and the blank line give none.
TEST(DriveScript, ReadsRowsKeysAndComments) {
    std::string err;
    auto s = DriveScript::parse(
        "# time vertical horizontal handbrake keys\n"
        "0 1 0 0\n"
        "\n"
        "2.5, -1, 0.25, 1, up down  # shift twice\n"
        "4\t0\t-1\t0\tmode engine\r\n",
        "drive.txt", &err);
    ASSERT_TRUE(s) << err;
    ASSERT_EQ(s->rows().size(), 3u);
    const DriveRow& r = s->rows()[1];
    EXPECT_DOUBLE_EQ(r.time, 2.5);
    EXPECT_FLOAT_EQ(r.verticalInput, -1.0f);
    EXPECT_FLOAT_EQ(r.horizontalInput, 0.25f);
    EXPECT_TRUE(r.handbrake);
    EXPECT_TRUE(r.gearUp && r.gearDown);
    EXPECT_FALSE(r.toggleMode || r.engineKey);
    // "engine" is the last word before the "\r\n", so this also proves that the carriage return
    // does not become part of the key's name.
    EXPECT_TRUE(s->rows()[2].toggleMode && s->rows()[2].engineKey);

    // Before the first row no row is in force, so callers of rowAt must expect null. From then on
    // the lookup picks the last row whose time has been reached: 2.49 still gives row 0, 2.5 gives
    // row 1, and any time past the end stays on the last row.
    EXPECT_EQ(s->rowAt(-0.1), nullptr);
    EXPECT_EQ(s->indexAt(0.0), 0);
    EXPECT_EQ(s->indexAt(2.49), 0);
    EXPECT_EQ(s->indexAt(2.5), 1);
    EXPECT_EQ(s->indexAt(100), 2);
    EXPECT_DOUBLE_EQ(s->endTime(), 4.0);
}

// Each case has one mistake. Messages are matched as substrings, so an expected text may stop
// early, as "vertical 2 is outside -1" does. The line number counts lines of the file from 1; a
// text with no lines at all reports 0.
TEST(DriveScript, BadLinesAreNamedWithFileAndLine) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"0 1 0\n", "drive.txt:1: expected time, vertical, horizontal and handbrake"},
        {"0 x 0 0\n", "drive.txt:1: expected a number for vertical, found \"x\""},
        {"0 1 0 0\n1 2 0 0\n", "drive.txt:2: vertical 2 is outside -1"},
        {"0 1 0 0\n0 1 0 0\n", "drive.txt:2: time 0 does not come after"},
        {"-1 1 0 0\n", "drive.txt:1: time -1 is negative"},
        {"0 0 nan 0\n", "drive.txt:1: expected a number for horizontal"},
        {"0 0 0 inf\n", "drive.txt:1: expected a number for handbrake"},
        {"0 0 0 0.5\n", "drive.txt:1: handbrake 0.5 is neither 0 nor 1"},
        {"0 0 0 0 jump\n", "drive.txt:1: unknown key \"jump\""},
        {"# only a comment\n", "drive.txt:1: no rows"},
        {"", "drive.txt:0: no rows"},
        // What the file holds goes into the message escaped, never raw onto the terminal.
        {"0 0 0 0 \x1b[2J\n", "drive.txt:1: unknown key \"\\x1B[2J\" (keys are"},
        {"0 \x1b]0;x\x07 0 0\n",
         "drive.txt:1: expected a number for vertical, found "
         "\"\\x1B]0;x\\x07\""},
    };
    for (const Case& c : cases) {
        // A fresh string for each case keeps an earlier message from satisfying a later check.
        std::string err;
        EXPECT_FALSE(DriveScript::parse(c.text, "drive.txt", &err)) << c.text;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.text << " -> " << err;
    }
    std::string err;
    EXPECT_FALSE(DriveScript::load("/nonexistent/drive.txt", &err));
    EXPECT_NE(err.find("/nonexistent/drive.txt: cannot open"), std::string::npos) << err;
}

// A drive file reaches the car through the scene controller as the keys would: the row in
// force gives the axes and the held hand-brake key, each row's keys are pressed once, and
// the clock starts with the level's first frame.
TEST(DriveScriptPlayer, RowsBecomeTheKeysOfEachFrame) {
    using Command = Controls::Command;
    std::string err;
    // The row times are exact binary fractions, and so are their sums with the start time below,
    // so a frame can land exactly on a row without rounding deciding the result. The first row
    // comes at 1 s to leave a stretch with no row in force.
    auto s = DriveScript::parse(
        "1     0.5 -0.25 0 mode\n"
        "1.25  0.5 0     1 up\n"
        "1.5   0   0     1 up\n"  // the same key on the next row: a second press
        "1.625 0   0     0 down engine\n"
        "1.75  0   0     0 down\n",  // passed in the same frame as the row before
        "drive.txt", &err);
    ASSERT_TRUE(s) << err;
    DriveScriptPlayer player(*s);
    // Compares the whole set of bits, so an unexpected extra press fails the test as surely as a
    // missing one.
    auto pressedOnly = [](const DriverScriptFrame& f, std::initializer_list<Command> want) {
        std::bitset<Controls::kCommandCount> bits;
        for (Command c : want) bits.set(static_cast<std::size_t>(c));
        return f.pressed == bits;
    };
    // The player takes the time of its first call as zero, so the row at 1 s takes effect at 33. A
    // start other than 0 shows that row times are not compared with the engine's clock directly.
    const double start = 32.0;  // the level's first frame, whenever that is
    DriverScriptFrame f = player(start);
    EXPECT_EQ(f.vertical, 0.0f) << "before the first row";
    EXPECT_TRUE(f.pressed.none() && f.keys.none());
    f = player(start + 0.5);
    EXPECT_TRUE(f.pressed.none() && f.keys.none());

    f = player(start + 1.0);
    EXPECT_FLOAT_EQ(f.vertical, 0.5f);
    EXPECT_FLOAT_EQ(f.horizontal, -0.25f);
    EXPECT_TRUE(pressedOnly(f, {Command::manualOrAutoGears}));
    EXPECT_TRUE(f.keys.none());

    f = player(start + 1.25);
    // The handbrake column shows up in keys, the held state, and not in pressed. It therefore
    // lasts as long as its rows do, while the gear key lasts one frame.
    EXPECT_TRUE(pressedOnly(f, {Command::increasedGear}));
    EXPECT_TRUE(f.keys.test(static_cast<std::size_t>(Command::handBrakeInput)));
    f = player(start + 1.5);
    EXPECT_EQ(f.vertical, 0.0f);
    EXPECT_TRUE(pressedOnly(f, {Command::increasedGear}));
    EXPECT_TRUE(f.keys.test(static_cast<std::size_t>(Command::handBrakeInput)));
    f = player(start + 1.5);
    EXPECT_TRUE(f.pressed.none()) << "a row presses its keys once";

    // A slow frame passes two rows: their keys all count, the second "down" a frame later.
    f = player(start + 1.875);
    // At 1.875 the rows at 1.625 and 1.75 have both been passed, and both ask for "down". A
    // command has one bit per frame, so two presses cannot share a frame; the second waits for the
    // next call. The handbrake is already released because the latest row sets it to 0.
    EXPECT_TRUE(pressedOnly(f, {Command::decreasedGear, Command::startTheVehicle}));
    EXPECT_TRUE(f.keys.none());
    f = player(start + 2.0);
    EXPECT_TRUE(pressedOnly(f, {Command::decreasedGear}));
    f = player(start + 5.0);
    EXPECT_TRUE(f.pressed.none()) << "the last row holds, its keys pressed once";
}

TEST(CarOverrides, ChangesOnlyTheFieldsPresentAndReportsUnknownOnes) {
    RavoVehicleController car;
    const Json j = Json::parse(R"({
        "automaticGears": false,
        "_vehicleTorque": {"maxVelocityKMh": 240, "turbo": 3},
        "_brakes": {"ABS": false},
        "_wheels": {"rightFrontWheel": {"torqueFactor": 0.5}},
        "spoiler": true})");
    const CarFileReport r = applyCarJson(car, j, "fast.json");
    // Unknown fields give warnings only, so the rest of the file still applies and the report
    // stays ok.
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.errors.empty());
    EXPECT_FALSE(car.automaticGears);
    EXPECT_EQ(car._vehicleTorque.maxVelocityKMh, 240);
    // Naming one field of a nested object must not reset its neighbours to anything else; the
    // wheel below checks the same one level deeper.
    EXPECT_EQ(car._vehicleTorque.numberOfGears, 7);  // untouched
    EXPECT_FALSE(car._brakes.ABS);
    EXPECT_FLOAT_EQ(car._wheels.rightFrontWheel.torqueFactor, 0.5f);
    EXPECT_TRUE(car._wheels.rightFrontWheel.wheelDrive);
    // _vehicleTorque comes before spoiler both in the text and alphabetically, so the order of the
    // warnings is fixed.
    ASSERT_EQ(r.warnings.size(), 2u);
    EXPECT_NE(r.warnings[0].find("fast.json: /_vehicleTorque/turbo: unknown field"),
              std::string::npos)
        << r.warnings[0];
    EXPECT_NE(r.warnings[1].find("fast.json: /spoiler: unknown field"), std::string::npos)
        << r.warnings[1];

    // The raw string leaves the escapes to the JSON parser, which turns them into a real newline
    // and escape character. The report has to escape them again, in the path as well as in the
    // quoted name.
    const CarFileReport odd =
        applyCarJson(car, Json::parse(R"({"spoi\nler\u001b[0m": 1})"), "odd.json");
    ASSERT_EQ(odd.warnings.size(), 1u);
    EXPECT_EQ(odd.warnings[0],
              "odd.json: /spoi\\x0Aler\\x1B[0m: unknown field \"spoi\\x0Aler\\x1B[0m\" ignored");
}

TEST(CarOverrides, AFileWithAnErrorChangesNothing) {
    RavoVehicleController car;
    const Json j = Json::parse(R"({
        "_vehicleTorque": {"maxVelocityKMh": 240},
        "_brakes": {"vehicleBrakingForce": "strong"}})");
    const CarFileReport r = applyCarJson(car, j, "bad.json");
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_NE(r.errors[0].find("bad.json: /_brakes/vehicleBrakingForce: expected a number"),
              std::string::npos)
        << r.errors[0];
    // Still the default: the valid 240 is held back because another field in the same file is
    // wrong.
    EXPECT_EQ(car._vehicleTorque.maxVelocityKMh, 200);

    // Links to scene objects cannot be made from a car file.
    const CarFileReport refs = applyCarJson(
        car, Json::parse(R"({"_wheels": {"leftRearWheel": {"wheelCollider": "x"}}})"), "r.json");
    // A known field that may not be set from a file is an error, unlike an unknown one, which is
    // only a warning.
    EXPECT_FALSE(refs.ok);

    const std::string dir = test::tempDir("car_overrides");
    // The temporary stream closes at the end of this statement, so the text is on disk before it
    // is read. It is 13 characters long, which is why the error is reported at column 14, where
    // the input ends.
    std::ofstream(dir + "/broken.json") << "{\"_brakes\": {";
    const CarFileReport broken = applyCarFile(car, dir + "/broken.json");
    EXPECT_FALSE(broken.ok);
    ASSERT_FALSE(broken.errors.empty());
    EXPECT_EQ(broken.errors[0], dir +
                                    "/broken.json: line 1, column 14: syntax error while "
                                    "parsing object key - unexpected end of input; expected "
                                    "string literal");
    const CarFileReport missing = applyCarFile(car, dir + "/none.json");
    ASSERT_FALSE(missing.errors.empty());
    EXPECT_NE(missing.errors[0].find("none.json: cannot open"), std::string::npos);
}

// A drive or car file named on the command line may be anything: the game reads only a
// regular file of at most 4 MiB, and says which rule refused the others.
TEST(DriveFiles, OnlyRegularFilesWithinTheLimitAreRead) {
    namespace fs = std::filesystem;
    const fs::path dir = test::tempDir("drive_files_special");
    fs::create_directories(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);  // no writer: an open would wait
    std::ofstream(dir / "huge") << "0 0 0 0\n";
    // One byte over the limit, 4194305 in all. The file begins with a valid drive row, so its size
    // is the only reason left to refuse it as a drive file.
    fs::resize_file(dir / "huge", kMaxDataFileBytes + 1);  // sparse
    // Shared by the pipe and the two devices; the directory has its own wording.
    const std::string notRegular = ", not a regular file; only regular files are read";
    const struct {
        std::string path;
        std::string rule;
    } cases[] = {
        {(dir / "folder").string(), "it is a directory, not a file"},
        {(dir / "pipe").string(), "it is a FIFO (named pipe)" + notRegular},
        {"/dev/zero", "it is a character device" + notRegular},
        {"/dev/urandom", "it is a character device" + notRegular},
        {(dir / "huge").string(), "it is larger than the limit of 4194304 bytes (4 MiB)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string err;
        EXPECT_FALSE(DriveScript::load(c.path, &err));
        // The whole message is compared here and for the car file below. Both loaders must give
        // the same rule text and differ only in the kind of file they name.
        EXPECT_EQ(err, c.path + ": cannot open the drive file: " + c.rule);
        RavoVehicleController car;
        const CarFileReport r = applyCarFile(car, c.path);
        EXPECT_FALSE(r.ok);
        ASSERT_EQ(r.errors.size(), 1u);
        EXPECT_EQ(r.errors[0], c.path + ": cannot open the car file: " + c.rule);
    }
    // The device paths lie outside this folder, so only the entries made by the test are removed.
    fs::remove_all(dir);
}

}  // namespace
}  // namespace sky
