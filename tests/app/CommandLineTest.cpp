// The `skyway` command line: parsing in-process, and the executable's exit statuses.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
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
        BadCase{{"--headless", "--audio-out", "a.wav"}, "--headless"},
        BadCase{{"--drive"}, "--drive"}, BadCase{{"--telemetry", ""}, "--telemetry"},
        BadCase{{"--car"}, "--car"}));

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
    std::istringstream rows(ta);
    std::string line;
    std::getline(rows, line);
    EXPECT_EQ(line.rfind("time,x,y,z,KMh,currentGear,vehicleRPMValue", 0), 0u) << line;
    int count = 0;
    double fastest = 0;
    while (std::getline(rows, line)) {
        ++count;
        std::istringstream cells(line);
        std::string cell;
        for (int i = 0; i < 5 && std::getline(cells, cell, ','); ++i)
            if (i == 4) fastest = std::max(fastest, std::stod(cell));
    }
    EXPECT_EQ(count, 600);
    EXPECT_GT(fastest, 100.0);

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

}  // namespace
}  // namespace sky
