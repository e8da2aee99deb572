// The `skyway` executable playing a level: --level and --report, a level driven to its
// finish by the autopilot with nobody watching, the same report from two runs, a report that
// cannot be written failing the run, and the sound switch heard on a recording.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/audio/WavFile.h"
#include "platform/core/Fields.h"
#include "platform/core/PrefsStore.h"
#include "support/TestSupport.h"

namespace sky {
namespace {

// What a finished run leaves: its exit code, or -1 if there is none, and its normal and error
// output in one text.
struct ExeRun {
    int status;
    std::string out;
};

// The command goes through the shell, so `env` can be assignments such as NAME=value, and an
// argument that is empty or has spaces needs quotes from the caller.
ExeRun runExe(const std::string& args, const std::string& env = {}) {
    const std::string cmd =
        (env.empty() ? "" : env + " ") + std::string(SKYWAY_EXE) + " " + args + " 2>&1";
    // A run that never starts keeps -1, which none of the expected codes 0, 1 and 2 can match.
    ExeRun r{-1, {}};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    while (fgets(buf.data(), buf.size(), p)) r.out += buf.data();
    // The output is read to its end before this call, so the program cannot be held up by a full
    // pipe while pclose waits for it.
    const int st = pclose(p);
    // A shell that is itself ended by a signal has no exit code, so -1 stands for it. If a signal
    // ends only the program, the shell reports a code above 128.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

std::string readWhole(const std::string& path) {
    // Binary mode keeps the bytes as they are, which the byte for byte comparisons need. A file
    // that is not there gives an empty string and no error.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(RunReport, AnAutopilotedLevelFinishesByItselfAndTheReportSaysSoTheSameEachRun) {
    const std::string dir = test::tempDir("run-report");
    std::string reports[2];
    for (int run = 0; run < 2; ++run) {
        // Each run has its own preferences, so the second also starts as a fresh install and not
        // with the finish that the first one stored.
        const std::string prefs = dir + "/prefs" + std::to_string(run) + ".json";
        const std::string report = dir + "/r" + std::to_string(run) + ".json";
        const ExeRun r =
            runExe("--headless --level 1 --autopilot --report " + report + " --prefs " + prefs);
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_NE(r.out.find("the level is finished"), std::string::npos) << r.out;
        reports[run] = readWhole(report);
    }
    EXPECT_EQ(reports[0], reports[1]) << "headless runs repeat byte for byte";
    // Reading the first report is enough, since the comparison above covers the second.
    const Json j = Json::parse(reports[0]);
    EXPECT_EQ(j.at("scene"), "Level1");
    // The size is asserted before the first entry is taken, so a report without attempts stops the
    // test here.
    ASSERT_EQ(j.at("attempts").size(), 1u);
    const Json& a = j.at("attempts")[0];
    EXPECT_EQ(a.at("level"), 1);
    EXPECT_EQ(a.at("finished"), true);
    EXPECT_TRUE(a.at("restartReason").is_null());
    // A lower bound that only real driving reaches: a finish reported at the start would fail it.
    EXPECT_GT(a.at("time").get<double>(), 5.0);
    EXPECT_EQ(j.at("completedLevels"), 1);
    EXPECT_EQ(j.at("adsShown"), 0);
    // The store is opened after the program has ended, so the count can only come from what it
    // left on disk.
    PrefsStore store(dir + "/prefs0.json");
    EXPECT_EQ(store.getInt("C", 0), 1) << "the finish was stored";
}

TEST(RunReport, TheLevelIsANumberFromOneToSixty) {
    // 0 and 61 lie just outside the range. "7x" must not be read as 7, nor "1e1" as ten.
    for (const char* bad : {"0", "61", "-3", "7x", "", "1e1"}) {
        SCOPED_TRACE(bad);
        // The single quotes keep the empty value as an argument of its own; without them --level
        // would have no value at all.
        const ExeRun r = runExe(std::string("--headless --frames 1 --level '") + bad + "'");
        // Exit code 2 stands for a command line that is refused; a run that fails later ends with
        // 1, as the next test expects.
        EXPECT_EQ(r.status, 2) << r.out;
        EXPECT_NE(r.out.find("--level"), std::string::npos) << r.out;
    }
    // Both options name the same level, and the pair is refused all the same.
    const ExeRun both = runExe("--headless --frames 1 --level 4 --scene Level4");
    EXPECT_EQ(both.status, 2) << both.out;
    EXPECT_NE(both.out.find("--scene"), std::string::npos) << both.out;
    const ExeRun noName = runExe("--headless --frames 1 --level 4 --report ''");
    EXPECT_EQ(noName.status, 2) << noName.out;
}

TEST(RunReport, AReportThatCannotBeWrittenFailsTheRunAndLeavesNothing) {
    const std::string dir = test::tempDir("run-report-fail");
    const std::string prefs = " --prefs " + dir + "/prefs.json";
    struct Case {
        std::string path;
        const char* says;
    };
    // Three different points of failure: the path is a folder, its parent folder does not exist,
    // and /dev/full, which on Linux can be opened but refuses each write for lack of space. The
    // last shows that the result of the writing is checked, not just the opening.
    const Case cases[] = {{dir, "it is a folder"},
                          {dir + "/no/such/folder/r.json", "cannot write the run report"},
                          {"/dev/full", "could not be written"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const ExeRun r = runExe("--headless --level 20 --frames 30 --report " + c.path + prefs);
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    }
    // No file with a ".part-" name may stay behind after a failed report. Only the folder itself
    // is searched, not folders inside it.
    for (const auto& e : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find(".part-"), std::string::npos) << e.path();
    // A report file that is there is replaced whole.
    const std::string kept = dir + "/kept.json";
    // The temporary stream is closed at the end of this statement, so the old text is on disk
    // before the program starts.
    std::ofstream(kept) << "an earlier report";
    ASSERT_EQ(runExe("--headless --level 20 --frames 30 --report " + kept + prefs).status, 0);
    // The old text is no JSON, so parsing the whole file would fail if it were still in front of
    // the report or behind it.
    EXPECT_EQ(Json::parse(readWhole(kept)).at("scene"), "Level20");
}

/// Loudest sample of a recording.
float peakOf(const std::string& wav) {
    WavData d;
    std::string error;
    // ASSERT_TRUE cannot be used in a function that returns a value. The failed EXPECT still fails
    // the test, even where the caller wants the peak of 0 that a recording without samples gives.
    EXPECT_TRUE(readWavFile(wav, d, error)) << error;
    float peak = 0.0f;
    // The absolute value counts swings to both sides: a sample of -0.5 is as loud as one of 0.5.
    for (const float s : d.samples) peak = std::max(peak, std::fabs(s));
    return peak;
}

// A recording follows the game's clock, not the machine's: a headless run of a level records
// exactly its length, and two runs record the same file, byte for byte.
TEST(RunReport, ARecordedLevelIsAsLongAsItsRunAndTheSameEachTime) {
    const std::string dir = test::tempDir("run-recording");
    const std::string prefs = dir + "/prefs.json";
    // The temporary store is gone at the end of this statement, before the first run opens the
    // file.
    PrefsStore(prefs).setInt("music", 1);
    std::string files[2];
    for (int run = 0; run < 2; ++run) {
        const std::string wav = dir + "/level" + std::to_string(run) + ".wav";
        const ExeRun r = runExe("--headless --level 13 --autopilot --seconds 4 --audio-out " + wav +
                                " --prefs " + prefs);
        ASSERT_EQ(r.status, 0) << r.out;
        files[run] = readWhole(wav);
        WavData d;
        std::string error;
        ASSERT_TRUE(readWavFile(wav, d, error)) << error;
        EXPECT_EQ(d.frequency, 44100);
        EXPECT_EQ(d.channels, 2);
        // The samples of both channels are stored in turn, so half their number is the length in
        // frames: 4 s at 44100 give 176400 frames, or 352800 samples. One frame of difference is
        // allowed.
        EXPECT_NEAR(static_cast<double>(d.samples.size()) / 2.0, 4.0 * 44100, 1.0);
        EXPECT_GT(peakOf(wav), 0.01f) << "the car and the music are heard";
    }
    // Compared inside EXPECT_TRUE so that a failure does not print two whole recordings.
    EXPECT_TRUE(files[0] == files[1]) << "two runs recorded different sound";
}

TEST(RunReport, WithTheSoundSwitchedOffARecordedLevelIsSilent) {
    const std::string dir = test::tempDir("run-sound-switch");
    float peaks[2] = {0.0f, 0.0f};
    // `music` is both the stored value and the index: 0 is the silent run, 1 the sounding one,
    // each with its own files.
    for (int music = 0; music < 2; ++music) {
        const std::string prefs = dir + "/prefs" + std::to_string(music) + ".json";
        PrefsStore(prefs).setInt("music", music);
        const std::string wav = dir + "/level" + std::to_string(music) + ".wav";
        const std::string report = dir + "/r" + std::to_string(music) + ".json";
        // Silent, the whole level to its finish and past it: the car, the music, the
        // applause and the finish screen; sounding, a few seconds show the recording hears.
        // A level on the short stand-in course: the autopilot finishes it in about 14 s.
        const ExeRun r = runExe("--headless --level 13 --autopilot --seconds " +
                                std::string(music ? "3" : "20") + " --audio-out " + wav +
                                " --prefs " + prefs + " --report " + report);
        ASSERT_EQ(r.status, 0) << r.out;
        peaks[music] = peakOf(wav);
        // Only the silent run has to reach the finish, because its silence must also cover the
        // applause and the finish screen. The sounding run ends after 3 s.
        if (music == 0) {
            const Json j = Json::parse(readWhole(report));
            ASSERT_EQ(j.at("attempts").size(), 1u) << j.dump();
            EXPECT_EQ(j.at("attempts")[0].at("finished"), true)
                << "the recording covers the finish";
        }
    }
    // Exactly zero, with no tolerance: one sample that is not 0 in the whole recording fails the
    // test.
    EXPECT_EQ(peaks[0], 0.0f) << "nothing sounds with \"music\" at 0";
    EXPECT_GT(peaks[1], 0.01f) << "the level music is heard with the sound on";
}

}  // namespace
}  // namespace sky
