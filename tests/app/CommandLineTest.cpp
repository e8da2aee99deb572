// The `skyway` command line: parsing in-process, and the executable's exit statuses.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/CommandLine.h"
#include "platform/render/Image.h"
#include "support/TestSupport.h"

namespace sky {
namespace {

struct BadCase {
    std::vector<std::string> args;
    const char* mentions;
};

void PrintTo(const BadCase& c, std::ostream* os) {
    for (const auto& a : c.args) *os << '[' << a << ']';
}

class BadCommandLine : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadCommandLine, IsRefusedWithAMessageNamingTheArgument) {
    Options o;
    std::string error;
    EXPECT_FALSE(parseCommandLine(GetParam().args, o, error));
    EXPECT_NE(error.find(GetParam().mentions), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadCommandLine,
    ::testing::Values(
        BadCase{{"--fly"}, "--fly"}, BadCase{{"--frames"}, "--frames"},
        BadCase{{"--frames", "ten"}, "ten"}, BadCase{{"--frames", "-3"}, "-3"},
        BadCase{{"--frames", "5x"}, "5x"}, BadCase{{"--frames", "99999999999999999999999"}, "999"},
        BadCase{{"--seconds", "nan"}, "nan"}, BadCase{{"--seconds", "-1"}, "-1"},
        BadCase{{"--seconds", "1e999"}, "1e999"}, BadCase{{"--seed", "x"}, "x"},
        BadCase{{"--scene", ""}, "--scene"}, BadCase{{"--prefs"}, "--prefs"},
        BadCase{{"--headless", "extra"}, "extra"}, BadCase{{"--width", "wide"}, "wide"},
        BadCase{{"--height", "-5"}, "-5"}, BadCase{{"--width", "10"}, "--width 10"},
        BadCase{{"--height", "20000"}, "--height 20000"},
        BadCase{{"--fullscreen", "--windowed"}, "--windowed"},
        BadCase{{"--screenshot"}, "--screenshot"}, BadCase{{"--screenshot", ""}, "file name"},
        BadCase{{"--screenshot", "a.png"}, "--frames"},
        BadCase{{"--screenshot", "a.png", "--frames", "0"}, "--frames"},
        BadCase{{"--headless", "--frames", "5", "--screenshot", "a.png"}, "--headless"},
        BadCase{{"--tilt-keys", "Q"}, "\"Q\""}, BadCase{{"--tilt-keys", "Q,E,R"}, "Q,E,R"},
        BadCase{{"--tilt-keys", "Q,Shift"}, "\"Shift\""},
        BadCase{{"--tilt-keys", "Q,Q"}, "different"}, BadCase{{"--tilt-keys", ",E"}, "\"\""},
        BadCase{{"--platform", "Amiga"}, "Amiga"}, BadCase{{"--audio-out"}, "--audio-out"},
        BadCase{{"--nosound", "--audio-out", "a.wav"}, "--nosound"},
        BadCase{{"--drive"}, "--drive"}, BadCase{{"--telemetry", ""}, "--telemetry"},
        BadCase{{"--car"}, "--car"},
        // The same option twice: which one was meant is anybody's guess.
        BadCase{{"--seed", "1", "--seed", "2"}, "--seed"},
        BadCase{{"--headless", "--frames", "3", "--headless"}, "--headless"},
        BadCase{{"--drive", "a.txt", "--drive", "b.txt"}, "--drive"},
        BadCase{{"--scene", "sandbox", "--scene", "TestCourse"}, "--scene"}));

// The car's options act on the player's car: scenes that have one take them, the others
// refuse them rather than run without them.
struct SceneCase {
    const char* scene;  ///< empty: no --scene, the game's first scene
    bool hasCar;
};

void PrintTo(const SceneCase& c, std::ostream* os) {
    *os << (*c.scene ? c.scene : "(default)");
}

class CarOptionsPerScene : public ::testing::TestWithParam<SceneCase> {};

TEST_P(CarOptionsPerScene, ApplyWhereThereIsACarAndAreRefusedElsewhere) {
    const SceneCase& c = GetParam();
    const std::vector<std::vector<std::string>> carOptions = {
        {"--drive", "d.txt"}, {"--telemetry", "t.csv"}, {"--car", "c.json"}, {"--autopilot"}};
    for (const auto& option : carOptions) {
        std::vector<std::string> args = {"--headless", "--frames", "5"};
        if (*c.scene) args.insert(args.end(), {"--scene", c.scene});
        args.insert(args.end(), option.begin(), option.end());
        Options o;
        std::string error;
        EXPECT_EQ(parseCommandLine(args, o, error), c.hasCar) << option[0] << ": " << error;
        if (c.hasCar) continue;
        EXPECT_NE(error.find(option[0]), std::string::npos) << error;
        const std::string named = *c.scene ? c.scene : "MainMenuScene";
        EXPECT_NE(error.find("\"" + named + "\""), std::string::npos) << error;
        // With no scene asked for, the user is told where the game starts and what to add.
        EXPECT_EQ(error.find("without --scene or --level the game starts in") != std::string::npos,
                  !*c.scene)
            << error;
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, CarOptionsPerScene,
                         ::testing::Values(SceneCase{"", false}, SceneCase{"sandbox", true},
                                           SceneCase{"TestCourse", true}, SceneCase{"Empty", false},
                                           SceneCase{"ui-gallery", false},
                                           SceneCase{"render-test-page", false}),
                         [](const auto& info) {
                             std::string name = *info.param.scene ? info.param.scene : "Default";
                             std::erase(name, '-');
                             return name;
                         });

TEST(CommandLine, WatchIsForALevelBuiltFromItsFile) {
    Options o;
    std::string error;
    ASSERT_TRUE(parseCommandLine({"--level", "3", "--watch"}, o, error)) << error;
    EXPECT_TRUE(o.watch);
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--watch"},
                                                 {"--scene", "sandbox", "--watch"},
                                                 {"--level", "13", "--watch"}}) {
        Options bad;
        EXPECT_FALSE(parseCommandLine(args, bad, error)) << args.back();
        EXPECT_NE(error.find("--watch needs --level N"), std::string::npos) << error;
    }
}

TEST(CommandLine, GoodOptionsAreRead) {
    Options o;
    std::string error;
    ASSERT_TRUE(parseCommandLine({"--headless", "--scene", "Level3", "--frames", "120", "--seed",
                                  "7", "--seconds", "2.5", "--prefs", "/tmp/p.json"},
                                 o, error))
        << error;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.scene, "Level3");
    EXPECT_EQ(*o.frames, 120);
    EXPECT_EQ(o.seed, 7u);
    EXPECT_DOUBLE_EQ(*o.seconds, 2.5);
    EXPECT_EQ(*o.prefs, "/tmp/p.json");
    EXPECT_FALSE(o.noSound);
    EXPECT_FALSE(o.screenshot.has_value());

    Options w;
    ASSERT_TRUE(parseCommandLine({"--fullscreen", "--width", "800", "--height", "600", "--gles",
                                  "--nosound", "--frames", "120", "--screenshot", "shot.png"},
                                 w, error))
        << error;
    EXPECT_TRUE(w.display.fullscreen);
    EXPECT_EQ(*w.display.width, 800);
    EXPECT_EQ(*w.display.height, 600);
    EXPECT_TRUE(w.display.gles);
    EXPECT_TRUE(w.noSound);
    EXPECT_EQ(*w.screenshot, "shot.png");

    Options t;
    ASSERT_TRUE(parseCommandLine({"--tilt-keys", "LeftArrow,RightArrow", "--platform", "Android"},
                                 t, error))
        << error;
    EXPECT_EQ(t.tiltKeys->first, KeyCode::LeftArrow);
    EXPECT_EQ(t.tiltKeys->second, KeyCode::RightArrow);
    EXPECT_EQ(*t.platform, RuntimePlatform::Android);
}

struct ExeRun {
    int status;
    std::string out;
};

ExeRun runExe(const std::string& args, const std::string& env = {}) {
    std::string cmd =
        (env.empty() ? "" : env + " ") + std::string(SKYWAY_EXE) + " " + args + " 2>&1";
    ExeRun r{-1, {}};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    while (fgets(buf.data(), buf.size(), p)) r.out += buf.data();
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// The first thing a player's terminal shows is the game starting on its menu: no warning and
// no error belongs there.
TEST(Executable, TheMenuStartsWithoutAWarningOrAnError) {
    const std::string prefs = test::tempDir("cli-menu-start") + "/prefs.json";
    const ExeRun r = runExe("--headless --frames 30 --prefs " + prefs);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find("warning"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("error"), std::string::npos) << r.out;
}

TEST(Executable, ExitStatusesAndTexts) {
    const std::string prefs = "--prefs /tmp/skyway-cli-test-prefs.json";
    ExeRun help = runExe("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: skyway"), std::string::npos);
    ExeRun version = runExe("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_NE(version.out.find("skyway " SKYWAY_VERSION), std::string::npos);
    ExeRun bad = runExe("--frobnicate");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.out.find("--frobnicate"), std::string::npos);
    EXPECT_NE(bad.out.find("usage: skyway"), std::string::npos);
    EXPECT_EQ(runExe("--frames abc").status, 2);
    ExeRun unknownScene = runExe("--headless --scene NoSuchScene --frames 1 " + prefs);
    EXPECT_EQ(unknownScene.status, 2);
    EXPECT_NE(unknownScene.out.find("NoSuchScene"), std::string::npos);
    EXPECT_EQ(runExe("--headless --frames 30 " + prefs).status, 0);
    EXPECT_EQ(runExe("--headless --seconds 0.5 " + prefs).status, 0);

    // A picture of frame N from a window with no display, on both GL flavours. The GL
    // driver is unloaded before a sanitizer build's leak check runs at exit, and what it
    // keeps for the process can then not be told from ours: the check is left to the
    // in-process host tests, which keep the driver loaded.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string offscreen =
        "SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=" + std::string(asan ? asan : "") +
        ":detect_leaks=0";
    const std::string dir = test::tempDir("exe-shot");
    for (const char* api : {"", "--gles "}) {
        const std::string shot = dir + "/shot" + (*api ? "-gles" : "") + ".png";
        ExeRun r = runExe(std::string("--frames 3 --width 96 --height 64 ") + api +
                              "--screenshot " + shot + " " + prefs,
                          offscreen);
        EXPECT_EQ(r.status, 0) << r.out;
        Image image;
        std::string error;
        EXPECT_TRUE(ReadPng(shot, image, &error)) << error;
        EXPECT_EQ(image.width, 96);
        EXPECT_EQ(image.height, 64);
    }
    ExeRun noFolder = runExe(
        "--frames 2 --width 96 --height 64 --screenshot " + dir + "/missing/shot.png " + prefs,
        offscreen);
    EXPECT_EQ(noFolder.status, 1);

    // The sound recorded to a file in place of the speakers.
    const std::string wav = dir + "/out.wav";
    ExeRun recorded =
        runExe("--frames 10 --width 96 --height 64 --audio-out " + wav + " " + prefs, offscreen);
    EXPECT_EQ(recorded.status, 0) << recorded.out;
    std::FILE* f = std::fopen(wav.c_str(), "rb");
    ASSERT_NE(f, nullptr) << recorded.out;
    char riff[4] = {};
    EXPECT_EQ(std::fread(riff, 1, 4, f), 4u);
    std::fclose(f);
    EXPECT_EQ(std::string(riff, 4), "RIFF");
    EXPECT_NE(noFolder.out.find("could not save the screenshot"), std::string::npos);
}

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

/// A telemetry file, cells by column name.
struct Telemetry {
    std::string header;
    std::vector<std::string> names;
    std::vector<std::vector<double>> rows;

    /// The column's index; names.size() (and a failure) when there is none.
    std::size_t column(const std::string& name) const {
        const auto it = std::find(names.begin(), names.end(), name);
        EXPECT_NE(it, names.end()) << "no column " << name << " in " << header;
        return static_cast<std::size_t>(it - names.begin());
    }
    double at(std::size_t row, const std::string& name) const {
        const std::size_t c = column(name);
        return row < rows.size() && c < rows[row].size() ? rows[row][c] : std::nan("");
    }
    double min(const std::string& name) const { return fold(name, INFINITY, -1.0); }
    double max(const std::string& name) const { return fold(name, -INFINITY, 1.0); }

private:
    double fold(const std::string& name, double start, double sign) const {
        const std::size_t c = column(name);
        if (c >= names.size()) return std::nan("");
        double m = start;
        for (const auto& row : rows)
            if (c < row.size() && sign * row[c] > sign * m) m = row[c];
        return m;
    }
};

Telemetry readTelemetry(const std::string& text) {
    Telemetry t;
    std::istringstream lines(text);
    std::getline(lines, t.header);
    std::istringstream head(t.header);
    for (std::string name; std::getline(head, name, ',');) t.names.push_back(name);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream cells(line);
        std::vector<double> row;
        for (std::string cell; std::getline(cells, cell, ',');) row.push_back(std::stod(cell));
        EXPECT_EQ(row.size(), t.names.size()) << line;
        t.rows.push_back(std::move(row));
    }
    return t;
}

/// Files in `dir` whose names start with `stem` (a recording's or a table's leftovers).
std::vector<std::string> filesStartingWith(const std::string& dir, const std::string& stem) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string().rfind(stem, 0) == 0)
            out.push_back(e.path().filename().string());
    return out;
}

// The car on the test course, driven from a file by two separate processes: the telemetry
// must come out byte for byte the same, and a designer's mistakes in the files must be named.
TEST(Executable, ScriptedDrivesRepeatExactlyAcrossProcesses) {
    const std::string prefs = "--prefs /tmp/skyway-cli-test-prefs.json";
    const std::string dir = test::tempDir("exe-drive");
    const std::string drive = test::sourcePath("assets/drives/launch-and-brake.txt");
    const std::string common =
        "--headless --scene TestCourse --seconds 12 --drive " + drive + " " + prefs;
    ExeRun a = runExe(common + " --telemetry " + dir + "/a.csv");
    ExeRun b = runExe(common + " --telemetry " + dir + "/b.csv");
    ASSERT_EQ(a.status, 0) << a.out;
    ASSERT_EQ(b.status, 0) << b.out;
    const std::string ta = readWhole(dir + "/a.csv");
    const std::string tb = readWhole(dir + "/b.csv");
    ASSERT_FALSE(ta.empty());
    EXPECT_TRUE(ta == tb) << "telemetry differs between two runs of the same drive";

    // One row per physics step (0.02 s) after the header, and the car really went somewhere:
    // full throttle for eight seconds takes it well past 100 km/h.
    const Telemetry t = readTelemetry(ta);
    EXPECT_EQ(t.header.rfind("time,x,y,z,KMh,currentGear,vehicleRPMValue", 0), 0u) << t.header;
    EXPECT_EQ(t.rows.size(), 600u);
    EXPECT_GT(t.max("KMh"), 100.0);
    // The columns a designer asked for come last, after the ones older tools read by place.
    const std::string newColumns =
        ",vehicleLife,currentFuelLiters,heading,changinGears,changinGearsAuto";
    EXPECT_EQ(t.header.substr(t.header.size() - std::min(t.header.size(), newColumns.size())),
              newColumns);
    // The tank is full and stays so (the car's fuel is endless by default).
    EXPECT_DOUBLE_EQ(t.min("currentFuelLiters"), 50.0);
    EXPECT_DOUBLE_EQ(t.max("currentFuelLiters"), 50.0);
    // Heading in degrees from +Z towards +X: straight ahead at the start, then the right bend
    // turns the nose towards +X.
    EXPECT_NEAR(t.at(0, "heading"), 0.0, 0.5);
    EXPECT_GT(t.at(t.rows.size() - 1, "heading"), 10.0);
    EXPECT_LT(t.at(t.rows.size() - 1, "heading"), 180.0);
    EXPECT_GE(t.min("heading"), 0.0);
    EXPECT_LT(t.max("heading"), 360.0);
    // The automatic gearbox shifts on the way past 100 km/h; no manual shift is asked for.
    EXPECT_EQ(t.max("changinGears"), 0.0);
    EXPECT_EQ(t.max("changinGearsAuto"), 1.0);
    EXPECT_EQ(t.min("changinGearsAuto"), 0.0);

    // A car file with a misspelt field: reported with the file and where, and ignored.
    const std::string car = dir + "/car.json";
    std::ofstream(car) << R"({"_vehicleTorque": {"maxRmp": 9000}})";
    ExeRun tuned = runExe(common + " --car " + car);
    EXPECT_EQ(tuned.status, 0) << tuned.out;
    EXPECT_NE(tuned.out.find(car), std::string::npos) << tuned.out;
    EXPECT_NE(tuned.out.find("maxRmp"), std::string::npos) << tuned.out;

    // A drive file that is not there stops the run with its name.
    ExeRun missing =
        runExe("--headless --scene TestCourse --frames 5 --drive " + dir + "/nothing.txt " + prefs);
    EXPECT_NE(missing.status, 0);
    EXPECT_NE(missing.out.find("nothing.txt"), std::string::npos) << missing.out;
}

TEST(Executable, RepeatedOptionsAndCarOptionsWithoutACarExitTwo) {
    const std::string prefs = "--prefs /tmp/skyway-cli-test-prefs.json";
    ExeRun twice = runExe("--headless --frames 1 --seed 1 --seed 2 " + prefs);
    EXPECT_EQ(twice.status, 2);
    EXPECT_NE(twice.out.find("--seed"), std::string::npos) << twice.out;
    ExeRun noCar = runExe("--headless --frames 1 --scene Empty --autopilot " + prefs);
    EXPECT_EQ(noCar.status, 2);
    EXPECT_NE(noCar.out.find("--autopilot"), std::string::npos) << noCar.out;
    EXPECT_NE(noCar.out.find("\"Empty\""), std::string::npos) << noCar.out;
    // The game opens on its main menu, which has no car: a drive with no scene named is
    // refused, saying where the game starts and what to add.
    ExeRun menu = runExe("--headless --frames 1 --drive d.txt --car c.json " + prefs);
    EXPECT_EQ(menu.status, 2);
    EXPECT_NE(menu.out.find("options --drive and --car are for the player's car, and without "
                            "--scene or --level the game starts in \"MainMenuScene\", which has "
                            "none; add --scene or --level"),
              std::string::npos)
        << menu.out;
    EXPECT_NE(menu.out.find("usage: skyway"), std::string::npos) << menu.out;
}

// A designer's drive, car and telemetry reach the sandbox's car as they reach the test
// course's.
TEST(Executable, TheSandboxTakesTheCarOptions) {
    const std::string prefs = "--prefs /tmp/skyway-cli-test-prefs.json";
    const std::string dir = test::tempDir("exe-sandbox-car");
    const std::string car = dir + "/car.json";
    std::ofstream(car) << R"({"_fuel": {"infinityFuel": false, "startingFuel": 20}})";
    ExeRun r = runExe("--headless --seconds 12 --scene sandbox --drive " +
                      test::sourcePath("assets/drives/launch-and-brake.txt") + " --car " + car +
                      " --telemetry " + dir + "/run.csv " + prefs);
    ASSERT_EQ(r.status, 0) << r.out;
    const Telemetry t = readTelemetry(readWhole(dir + "/run.csv"));
    EXPECT_EQ(t.rows.size(), 600u);
    EXPECT_GT(t.max("KMh"), 100.0) << "the drive did not drive the sandbox's car";
    EXPECT_LE(t.max("currentFuelLiters"), 20.0) << "the car file did not reach the car";
    EXPECT_GT(t.min("currentFuelLiters"), 0.0);
}

/// Runs the executable with files limited to `kilobytes` (half-kilobyte blocks for the shell
/// that popen starts), as a full disk would cut them off. The signal a process gets for
/// going past the limit is ignored, so the write fails as it would on a full disk.
ExeRun runWithFilesLimited(const std::string& args, const std::string& env, int kilobytes) {
    return runExe(args, "trap '' XFSZ; ulimit -f " + std::to_string(2 * kilobytes) + "; " + env);
}

// Every output that cannot be completed fails the run, and no partial file is left under
// the name asked for: a refused path, a device that takes nothing (/dev/full) and a file
// cut off part way (a full disk).
TEST(Executable, OutputsThatFailExitNonZeroAndLeaveNoFileUnderTheirName) {
    const std::string prefs = "--prefs /tmp/skyway-cli-test-prefs.json";
    const std::string dir = test::tempDir("exe-outputs");
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string offscreen =
        "SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=" + std::string(asan ? asan : "") +
        ":detect_leaks=0";
    auto full = [&](const std::string& name) {
        const std::string link = dir + "/" + name;
        std::filesystem::create_symlink("/dev/full", link);
        return link;
    };
    const std::string drive =
        " --drive " + test::sourcePath("assets/drives/launch-and-brake.txt") + " ";
    const std::string window = " --width 320 --height 200 " + prefs + " ";

    struct Case {
        const char* what;
        std::string args;
        std::string named;  ///< the name asked for, which the error must give
        bool device;        ///< it names a device: nothing to leave behind
        int limitKb;        ///< 0: no limit
        std::string env;
    };
    const std::string fullCsv = full("full.csv"), fullWav = full("full.wav");
    const std::vector<Case> cases = {
        {"telemetry cut off",
         "--headless --scene TestCourse --seconds 12" + drive + prefs + " --telemetry " + dir +
             "/cut.csv",
         dir + "/cut.csv", false, 20, ""},
        {"telemetry into /dev/full",
         "--headless --scene TestCourse --seconds 2" + drive + prefs + " --telemetry " + fullCsv,
         fullCsv, true, 0, ""},
        {"telemetry into a missing folder",
         "--headless --scene sandbox --seconds 1 " + prefs + " --telemetry " + dir +
             "/no/such/t.csv",
         dir + "/no/such/t.csv", false, 0, ""},
        {"recording into a missing folder",
         "--seconds 1" + window + "--audio-out " + dir + "/no/such/a.wav", dir + "/no/such/a.wav",
         false, 0, offscreen},
        {"recording into /dev/full", "--seconds 1" + window + "--audio-out " + fullWav, fullWav,
         true, 0, offscreen},
        {"recording cut off", "--seconds 1" + window + "--audio-out " + dir + "/cut.wav",
         dir + "/cut.wav", false, 20, offscreen},
        {"screenshot cut off",
         "--frames 3 --width 640 --height 400 --nosound " + prefs + " --screenshot " + dir +
             "/cut.png",
         dir + "/cut.png", false, 20, offscreen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ExeRun r =
            c.limitKb > 0 ? runWithFilesLimited(c.args, c.env, c.limitKb) : runExe(c.args, c.env);
        EXPECT_NE(r.status, 0) << r.out;
        EXPECT_NE(r.out.find(c.named), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("screenshot of frame"), std::string::npos) << r.out;
        if (c.device) {
            // Still the link it was: nothing was put in its place.
            EXPECT_TRUE(std::filesystem::is_symlink(c.named));
            continue;
        }
        EXPECT_FALSE(std::filesystem::exists(c.named)) << r.out;
        const auto slash = c.named.rfind('/');
        const std::string folder = c.named.substr(0, slash);
        if (std::filesystem::exists(folder)) {
            EXPECT_TRUE(filesStartingWith(folder, c.named.substr(slash + 1)).empty())
                << "a temporary was left beside " << c.named;
        }
    }

    // A refused run leaves no recording behind, let alone one over a file of the same name.
    const std::string kept = dir + "/kept.wav";
    std::ofstream(kept) << "an earlier recording";
    const ExeRun refused =
        runExe("--seconds 1 --scene NoSuchScene" + window + "--audio-out " + kept, offscreen);
    EXPECT_EQ(refused.status, 2) << refused.out;
    EXPECT_EQ(readWhole(kept), "an earlier recording");
    EXPECT_EQ(filesStartingWith(dir, "kept.wav").size(), 1u);
}

// With no display, a game that would run unseen until killed says so and stops; a run that
// ends by itself (a screenshot, a recording) is drawn off screen, and says that.
TEST(Executable, WithNoDisplayItSaysSoInsteadOfRunningUnseen) {
    const std::string prefs = "--prefs /tmp/skyway-cli-test-prefs.json";
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string noDisplay =
        "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "
        "ASAN_OPTIONS=" +
        std::string(asan ? asan : "") + ":detect_leaks=0";
    // Refused at once; the time limit only keeps a game that runs unseen from running on.
    ExeRun play = runExe("--nosound " + prefs, noDisplay + " timeout 300");
    EXPECT_EQ(play.status, 1) << play.out;
    EXPECT_NE(play.out.find("no display"), std::string::npos) << play.out;
    EXPECT_NE(play.out.find("--headless"), std::string::npos) << play.out;

    ExeRun shot = runExe("--frames 3 --width 96 --height 64 --nosound " + prefs, noDisplay);
    EXPECT_EQ(shot.status, 0) << shot.out;
    EXPECT_NE(shot.out.find("no display"), std::string::npos) << shot.out;
    EXPECT_NE(shot.out.find("off screen"), std::string::npos) << shot.out;
}

// A machine whose sound device does not open hears the game's own notice first, not the
// sound library's complaints.
TEST(Executable, NoSoundDeviceIsToldByTheGameAlone) {
    const std::string dir = test::tempDir("exe-no-sound-device");
    const std::string conf = dir + "/alsa.conf";
    std::ofstream(conf) << "[alsa]\ndevice = skyway-no-such-device\n";
    const char* asan = std::getenv("ASAN_OPTIONS");
    ExeRun r = runExe("--frames 3 --width 96 --height 64 --prefs /tmp/skyway-cli-test-prefs.json",
                      "SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=alsa ALSOFT_CONF=" + conf +
                          " ASAN_OPTIONS=" + std::string(asan ? asan : "") + ":detect_leaks=0");
    EXPECT_EQ(r.status, 0) << r.out;
    const auto notice = r.out.find("sound is off");
    ASSERT_NE(notice, std::string::npos) << r.out;
    const std::string before = r.out.substr(0, notice);
    EXPECT_EQ(before.find("AL lib"), std::string::npos) << r.out;
    EXPECT_EQ(before.find("ALSA lib"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace sky
