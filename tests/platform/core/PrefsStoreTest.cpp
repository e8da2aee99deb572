#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/FileRead.h"
#include "platform/core/Log.h"
#include "platform/core/PrefsStore.h"
#include "support/TestSupport.h"

namespace sky {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const fs::path& file, std::string_view text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

/// Parses the way any other program would, so a file that only we could read fails here.
json parseStrictly(const fs::path& file) {
    return json::parse(readFile(file));
}

std::vector<std::string> namesStartingWith(const fs::path& dir, const std::string& prefix) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(prefix)) names.push_back(name);
    }
    return names;
}

class PrefsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = test::tempDir(std::string("prefs-") +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        file_ = dir_ / "prefs.json";
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
    fs::path file_;
};

TEST_F(PrefsStoreTest, FreshStoreGivesCallerDefaultsAndWritesNothing) {
    const fs::path nested = dir_ / "a" / "b" / "prefs.json";
    LogCapture log;
    PrefsStore store(nested);
    EXPECT_EQ(store.getInt("C", 0), 0);
    EXPECT_EQ(store.getInt("music", 1), 1);
    EXPECT_EQ(store.getFloat("SM", 2.25f), 2.25f);
    EXPECT_EQ(store.getFloat("P1", -1.0f), -1.0f);
    EXPECT_EQ(store.getString("PT", ""), "");
    EXPECT_EQ(store.getString("PT", "fallback"), "fallback");
    EXPECT_FALSE(store.hasKey("C"));
    EXPECT_TRUE(log.lines().empty());
    // Running the game without changing anything must not leave directories behind.
    EXPECT_FALSE(fs::exists(dir_ / "a"));

    store.setInt("C", 3);
    EXPECT_TRUE(fs::is_regular_file(nested));
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(PrefsStoreTest, SetValuesReadBackKeepTheirTypesAndSurviveReopen) {
    {
        PrefsStore store(file_);
        store.setInt("C", 7);
        store.setInt("O", 1);
        store.setFloat("SM", 3.5f);
        store.setFloat("P1", 0.0f);  // a black red component still counts as saved
        store.setString("PT", "hello");
        store.setInt("C", 9);  // a later write replaces the earlier one

        EXPECT_EQ(store.getInt("C", 0), 9);
        EXPECT_EQ(store.getFloat("P1", -1.0f), 0.0f);
        // Keys are case-sensitive and each holds one type: any other read gets the default.
        EXPECT_EQ(store.getInt("c", -5), -5);
        EXPECT_EQ(store.getFloat("C", -1.0f), -1.0f);
        EXPECT_EQ(store.getString("C", "none"), "none");
        EXPECT_EQ(store.getInt("SM", -5), -5);
        EXPECT_EQ(store.getInt("PT", -5), -5);
        EXPECT_EQ(store.getFloat("PT", -1.0f), -1.0f);

        // Writing another type retypes the key rather than keeping two values.
        store.setString("O", "tilt");
        EXPECT_EQ(store.getInt("O", -5), -5);
        EXPECT_EQ(store.getString("O", ""), "tilt");
    }
    PrefsStore reopened(file_);
    EXPECT_EQ(reopened.getInt("C", 0), 9);
    EXPECT_EQ(reopened.getFloat("SM", 2.25f), 3.5f);
    EXPECT_EQ(reopened.getFloat("P1", -1.0f), 0.0f);
    EXPECT_EQ(reopened.getString("PT", ""), "hello");
    EXPECT_EQ(reopened.getString("O", ""), "tilt");
    EXPECT_EQ(reopened.getInt("O", -5), -5);

    // The file is plain JSON a person can read and edit.
    const json doc = parseStrictly(file_);
    EXPECT_EQ(doc, json::parse(R"({"ints":{"C":9},"floats":{"P1":0.0,"SM":3.5},
                                   "strings":{"O":"tilt","PT":"hello"}})"));
    EXPECT_NE(readFile(file_).find('\n'), std::string::npos);
    EXPECT_TRUE(namesStartingWith(dir_, "prefs.json.tmp").empty());
}

TEST_F(PrefsStoreTest, FloatsComeBackBitForBit) {
    std::vector<float> values = {0.1f,
                                 1.0f / 3.0f,
                                 2.25f,
                                 -0.0f,
                                 0.0f,
                                 std::numeric_limits<float>::denorm_min(),
                                 -std::numeric_limits<float>::denorm_min(),
                                 std::numeric_limits<float>::min(),
                                 std::numeric_limits<float>::max(),
                                 -std::numeric_limits<float>::max(),
                                 std::nextafter(1.0f, 2.0f),
                                 16777216.0f,
                                 3.14159265f,
                                 1e-10f,
                                 123456.789f};
    std::mt19937 rng(7);
    while (values.size() < 400) {
        const float f = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
        if (std::isfinite(f)) values.push_back(f);
    }
    {
        PrefsStore store(file_);
        for (std::size_t i = 0; i < values.size(); ++i)
            store.setFloat("f" + std::to_string(i), values[i]);
    }
    PrefsStore reopened(file_);
    int mismatches = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const float back = reopened.getFloat("f" + std::to_string(i), 42.0f);
        if (std::bit_cast<std::uint32_t>(back) != std::bit_cast<std::uint32_t>(values[i])) {
            if (++mismatches <= 5)
                ADD_FAILURE() << "value " << i << " stored as " << std::hexfloat << values[i]
                              << " came back as " << back;
        }
    }
    EXPECT_EQ(mismatches, 0);
    // Written in the short form where that is exact, not as a 17-digit double.
    EXPECT_EQ(parseStrictly(file_)["floats"]["f0"].dump(), "0.1");
}

TEST_F(PrefsStoreTest, NonFiniteFloatIsRefusedAndTheFileStaysValid) {
    PrefsStore store(file_);
    store.setFloat("SM", 1.5f);
    for (const float bad :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
          -std::numeric_limits<float>::infinity()}) {
        LogCapture log;
        store.setFloat("SM", bad);
        EXPECT_TRUE(log.contains(LogLevel::Error, "\"SM\": refusing to store the non-finite"));
        EXPECT_EQ(store.getFloat("SM", 0.0f), 1.5f);
    }
    LogCapture log;
    PrefsStore reopened(file_);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(reopened.getFloat("SM", 0.0f), 1.5f);
}

TEST_F(PrefsStoreTest, StringsKeepAnyTextAndInvalidUtf8IsRepairedNotThrown) {
    const std::string fffd = "\xEF\xBF\xBD";
    const std::string valid[] = {
        "",
        "plain",
        "M\xC3\xBCller \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x9A\x97",  // Müller 日本 🚗
        std::string("nul\0inside", 10),
        "quote \" backslash \\ newline \n tab \t bell \x07",
        std::string(100000, 'x'),
    };
    struct Broken {
        std::string in;
        std::string out;
    };
    const Broken broken[] = {
        {"\xFF", fffd},
        {"ab\xC3", "ab" + fffd},                              // cut after the lead byte
        {"\xC0\xAF", fffd + fffd},                            // overlong '/'
        {"\xED\xA0\x80!", fffd + fffd + fffd + "!"},          // surrogate half
        {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},      // above U+10FFFF
        {std::string("\xF0\x9F\x9A") + "car", fffd + "car"},  // cut 4-byte sequence
        {"ok \xE6\x97\xA5 \x80 end", "ok \xE6\x97\xA5 " + fffd + " end"},  // stray continuation
    };
    {
        PrefsStore store(file_);
        for (std::size_t i = 0; i < std::size(valid); ++i) {
            LogCapture log;
            store.setString("v" + std::to_string(i), valid[i]);
            EXPECT_TRUE(log.lines().empty()) << "valid string " << i;
        }
        for (std::size_t i = 0; i < std::size(broken); ++i) {
            LogCapture log;
            store.setString("b" + std::to_string(i), broken[i].in);
            EXPECT_TRUE(log.contains(LogLevel::Warning, "not valid UTF-8")) << "case " << i;
            EXPECT_EQ(store.getString("b" + std::to_string(i), "?"), broken[i].out) << "case " << i;
        }
        // A bad key is repaired the same way on every use, so it still finds its value.
        store.setInt("key\xFF", 12);
        EXPECT_EQ(store.getInt("key\xFF", 0), 12);
    }
    LogCapture log;
    PrefsStore reopened(file_);
    EXPECT_TRUE(log.lines().empty());
    for (std::size_t i = 0; i < std::size(valid); ++i)
        EXPECT_EQ(reopened.getString("v" + std::to_string(i), "?"), valid[i]) << "case " << i;
    for (std::size_t i = 0; i < std::size(broken); ++i)
        EXPECT_EQ(reopened.getString("b" + std::to_string(i), "?"), broken[i].out) << "case " << i;
    EXPECT_EQ(reopened.getInt("key\xFF", 0), 12);
    EXPECT_EQ(reopened.getInt("key" + fffd, 0), 12);
    EXPECT_NO_THROW(parseStrictly(file_));
}

TEST_F(PrefsStoreTest, DamagedFileIsMovedAsideWithAWarningAndTheStoreStartsEmpty) {
    struct Case {
        const char* what;
        std::string text;
        const char* problem;
    };
    const Case cases[] = {
        {"truncated", R"({"ints":{"C":3},"floats":{"SM":2.)",
         "corrupt (line 1, column 34: syntax error while parsing value - invalid number"},
        {"empty", "", "the file is empty"},
        {"binary junk", std::string("\x7F\x45LF\x02\x01\x01\0\0\xFF\xFE\x00\x9C", 13),
         "corrupt (line 1, column 1: syntax error while parsing value - invalid literal; last "
         "read: '\\x7F')"},
        {"not an object", "[1, 2, 3]", "the top level is not an object"},
        {"null", "null", "the top level is not an object"},
        {"section not an object", R"({"ints":[3]})", "\"ints\" is not an object"},
        {"unknown section", R"({"ints":{},"bools":{"G":true}})", "unknown member \"bools\""},
        {"string as int", R"({"ints":{"C":"3"}})", "\"ints\" entry \"C\" is not an int"},
        {"fraction as int", R"({"ints":{"C":3.5}})", "\"ints\" entry \"C\" is not an int"},
        {"int out of range", R"({"ints":{"C":3000000000}})", "\"ints\" entry \"C\" is not an int"},
        {"float out of range", R"({"floats":{"SM":1e300}})",
         "\"floats\" entry \"SM\" is not a float"},
        {"float just past the largest", R"({"floats":{"SM":3.41e38}})", "\"SM\" is not a float"},
        {"null as float", R"({"floats":{"SM":null}})", "\"floats\" entry \"SM\" is not a float"},
        {"number as string", R"({"strings":{"PT":5}})", "\"strings\" entry \"PT\" is not a string"},
        {"key of two types", R"({"ints":{"C":1},"strings":{"C":"1"}})",
         "\"strings\" entry \"C\" repeats a key of another type"},
        {"bad UTF-8 inside", "{\"strings\":{\"PT\":\"a\xFF\"}}",
         "corrupt (line 1, column 20: syntax error while parsing value - invalid string: "
         "ill-formed UTF-8 byte; last read: '\"a\\xFF')"},
        {"key twice", R"({"ints":{"C":1,"C":2}})", "corrupt (/ints/C: duplicate key \"C\")"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const fs::path dir = dir_ / std::to_string(i);
        fs::create_directories(dir);
        const fs::path file = dir / "prefs.json";
        writeFile(file, c.text);

        LogCapture log;
        PrefsStore store(file);
        EXPECT_FALSE(store.hasKey("C"));
        EXPECT_FALSE(store.hasKey("SM"));
        EXPECT_FALSE(store.hasKey("PT"));
        ASSERT_EQ(log.lines().size(), 1u);
        const LogLine& line = log.lines()[0];
        EXPECT_EQ(line.level, LogLevel::Warning);
        EXPECT_NE(line.text.find("preferences file " + file.string() + " is "), std::string::npos)
            << line.text;
        EXPECT_NE(line.text.find(c.problem), std::string::npos) << line.text;
        EXPECT_NE(line.text.find("moved aside to " + file.string() + ".corrupt-1; starting empty"),
                  std::string::npos)
            << line.text;
        // Nothing is lost: the damaged bytes are kept for whoever wants to look at them.
        EXPECT_FALSE(fs::exists(file));
        EXPECT_EQ(readFile(file.string() + ".corrupt-1"), c.text);

        store.setInt("C", 4);
        EXPECT_EQ(PrefsStore(file).getInt("C", 0), 4);
    }
}

TEST_F(PrefsStoreTest, WarningNamesTheFileAndWhereParsingStopped) {
    // 15 bytes, the closing brace missing: the place is the end, just after the last byte.
    writeFile(file_, R"({"ints":{"C":3})");
    LogCapture log;
    PrefsStore store(file_);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text,
              "preferences file " + file_.string() +
                  " is corrupt (line 1, column 16: syntax error while parsing object - unexpected "
                  "end of input; expected '}'); moved aside to " +
                  file_.string() + ".corrupt-1; starting empty");
    // Further on, across lines.
    writeFile(file_, "{\"ints\": {\n  \"C\": 3,\n  \"D\": x\n}}\n");
    LogCapture again;
    PrefsStore second(file_);
    ASSERT_EQ(again.lines().size(), 1u);
    EXPECT_NE(again.lines()[0].text.find(" is corrupt (line 3, column 8: syntax error while "
                                         "parsing value - invalid literal; last read: '\"D\": x')"),
              std::string::npos)
        << again.lines()[0].text;
}

TEST_F(PrefsStoreTest, EachCorruptionGetsANewSetAsideName) {
    const auto corruptAndOpen = [&](const std::string& junk) {
        writeFile(file_, junk);
        LogCapture log;
        PrefsStore store(file_);
        EXPECT_EQ(log.lines().size(), 1u);
        store.setInt("C", 1);
    };
    corruptAndOpen("first junk");
    corruptAndOpen("second junk");
    EXPECT_EQ(readFile(file_.string() + ".corrupt-1"), "first junk");
    EXPECT_EQ(readFile(file_.string() + ".corrupt-2"), "second junk");

    // Numbers keep growing past the highest one, even with gaps, so the order stays visible.
    fs::remove(file_.string() + ".corrupt-1");
    writeFile(file_.string() + ".corrupt-7", "older");
    writeFile(dir_ / "prefs.json.corrupt-x", "not one of ours");
    corruptAndOpen("third junk");
    EXPECT_EQ(readFile(file_.string() + ".corrupt-8"), "third junk");
    EXPECT_EQ(readFile(file_.string() + ".corrupt-2"), "second junk");
    EXPECT_EQ(readFile(file_.string() + ".corrupt-7"), "older");
    EXPECT_FALSE(fs::exists(file_.string() + ".corrupt-1"));
}

/// Lowers the file size limit so the next write runs out of room, as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = signal(SIGXFSZ, SIG_IGN);  // get EFBIG instead of dying
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    sighandler_t previousHandler_{};
};

TEST_F(PrefsStoreTest, FailedWriteIsLoggedKeepsTheOldFileAndHoldsForTheSession) {
    PrefsStore store(file_);
    store.setInt("C", 5);
    const std::string before = readFile(file_);
    ASSERT_LT(before.size(), 200u);

    LogCapture log;
    {
        FileSizeLimit full(200);
        store.setString("PT", std::string(1000, 'w'));
    }
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
    EXPECT_NE(log.lines()[0].text.find("could not save preferences file " + file_.string()),
              std::string::npos);
    EXPECT_NE(log.lines()[0].text.find("File too large"), std::string::npos) << log.lines()[0].text;
    EXPECT_EQ(store.getString("PT", ""), std::string(1000, 'w'));
    EXPECT_FALSE(store.inSyncWithFile());
    EXPECT_EQ(readFile(file_), before);
    EXPECT_TRUE(namesStartingWith(dir_, "prefs.json.tmp").empty());

    // Once there is room again the next write carries the value that failed as well.
    store.setInt("C", 6);
    EXPECT_TRUE(store.inSyncWithFile());
    PrefsStore reopened(file_);
    EXPECT_EQ(reopened.getString("PT", ""), std::string(1000, 'w'));
    EXPECT_EQ(reopened.getInt("C", 0), 6);
}

TEST_F(PrefsStoreTest, UnusableLocationIsLoggedAndTheSessionCarriesOn) {
    // Blocked by a plain file where a directory should be; this works even as root, where
    // permission bits do not stop anything.
    writeFile(dir_ / "blocker", "I am a file");
    std::vector<fs::path> places = {dir_ / "blocker" / "prefs.json",
                                    dir_ / "blocker" / "deeper" / "prefs.json"};
    if (::geteuid() != 0) {
        fs::create_directories(dir_ / "readonly");
        fs::permissions(dir_ / "readonly", fs::perms::owner_read | fs::perms::owner_exec);
        places.push_back(dir_ / "readonly" / "prefs.json");
    }
    for (const fs::path& place : places) {
        SCOPED_TRACE(place.string());
        LogCapture log;
        PrefsStore store(place);
        EXPECT_TRUE(log.lines().empty());
        store.setInt("music", 0);
        store.setString("PT", "still here");
        EXPECT_EQ(store.getInt("music", 1), 0);
        EXPECT_EQ(store.getString("PT", ""), "still here");
        EXPECT_FALSE(store.inSyncWithFile());
        ASSERT_EQ(log.lines().size(), 2u);
        EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
        EXPECT_NE(log.lines()[0].text.find("could not save preferences file " + place.string()),
                  std::string::npos);
        EXPECT_TRUE(log.contains("Not a directory") || log.contains("Permission denied"))
            << log.lines()[0].text;
    }
    if (fs::exists(dir_ / "readonly")) fs::permissions(dir_ / "readonly", fs::perms::owner_all);
    EXPECT_EQ(readFile(dir_ / "blocker"), "I am a file");
}

TEST_F(PrefsStoreTest, DirectoryInPlaceOfTheFileIsLeftAloneAndNothingIsWritten) {
    fs::create_directories(file_ / "inside");
    LogCapture log;
    PrefsStore store(file_);
    EXPECT_TRUE(log.contains(LogLevel::Error, "preferences file " + file_.string() +
                                                  " is refused (it is a directory, not a file)"));
    store.setInt("C", 2);
    EXPECT_EQ(store.getInt("C", 0), 2);
    EXPECT_TRUE(fs::is_directory(file_ / "inside"));
    EXPECT_TRUE(namesStartingWith(dir_, "prefs.json.").empty());
}

/// The number of a process that has just ended.
pid_t goneProcess() {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return pid;
}

TEST_F(PrefsStoreTest, OnlyStaleTemporariesAreClearedOnOpen) {
    {
        PrefsStore store(file_);
        store.setInt("C", 3);
    }
    const std::string gone = std::to_string(goneProcess());
    const std::string alive = std::to_string(::getpid());
    struct Case {
        const char* what;
        std::string name;
        bool old;
        bool cleared;
    };
    const Case cases[] = {
        {"its writer died mid-save", "prefs.json.tmp-" + gone + "-Ab12Cd", false, true},
        {"a save under way", "prefs.json.tmp-" + alive + "-Ab12Cd", false, false},
        // Far older than a save takes: whoever has that number now is not its writer.
        {"left long ago", "prefs.json.tmp-" + alive + "-Xy34Zw", true, true},
        {"not one of ours", "prefs.json.tmp-notours", true, false},
        {"not quite ours", "prefs.json.tmp-" + gone + "-Ab12Cd7", true, false},
        {"another store's", "other.json.tmp-" + gone + "-Ab12Cd", true, false},
    };
    for (const Case& c : cases) {
        writeFile(dir_ / c.name, "{\"ints\":{\"C\":");
        if (c.old)
            fs::last_write_time(dir_ / c.name,
                                fs::file_time_type::clock::now() - std::chrono::hours(1));
    }
    LogCapture log;
    PrefsStore store(file_);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(store.getInt("C", 0), 3);
    for (const Case& c : cases) EXPECT_EQ(fs::exists(dir_ / c.name), !c.cleared) << c.what;
}

// A second game process starting on the store while the first is in the middle of a save
// must leave that save's temporary alone: the save fails when the rename finds it gone.
TEST_F(PrefsStoreTest, ASecondProcessStartingUpLeavesASaveUnderWayAlone) {
    {
        PrefsStore seed(file_);
        seed.setInt("k", 0);
    }
    int stop[2];
    ASSERT_EQ(::pipe(stop), 0);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        ::close(stop[1]);
        ::fcntl(stop[0], F_SETFL, O_NONBLOCK);
        PrefsStore store(file_);
        int failed = 0;
        char c = 0;
        for (int i = 1; ::read(stop[0], &c, 1) < 0; ++i) {  // until the parent closes the pipe
            store.setInt("k", i);
            failed += !store.inSyncWithFile();
        }
        ::_exit(failed == 0 ? 0 : 1);
    }
    ::close(stop[0]);
    // Freeze the writer until it is caught with a temporary lying beside the file, which it
    // only has between making it and renaming it, then start a store beside it.
    const std::string tempPrefix = "prefs.json.tmp-";
    int caught = 0;
    for (int attempt = 0; attempt < 100000 && caught < 20; ++attempt) {
        ::kill(writer, SIGSTOP);
        int status = 0;
        ::waitpid(writer, &status, WUNTRACED);
        if (!namesStartingWith(dir_, tempPrefix).empty()) {
            ++caught;
            LogCapture log;
            PrefsStore second(file_);
            EXPECT_TRUE(log.lines().empty());
        }
        ::kill(writer, SIGCONT);
        // Let it get on to another save; how far it gets changes only which step is caught.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ::close(stop[1]);
    int status = 0;
    ::waitpid(writer, &status, 0);
    EXPECT_GT(caught, 0) << "the writer was never caught inside a save";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "a save of the first process failed";
    EXPECT_TRUE(namesStartingWith(dir_, tempPrefix).empty());
    EXPECT_GT(PrefsStore(file_).getInt("k", 0), 0);
}

TEST_F(PrefsStoreTest, ASaveLargerThanTheReadLimitIsRefusedSoTheFileStaysReadable) {
    PrefsStore store(file_);
    store.setInt("C", 1);
    LogCapture log;
    store.setString("big", std::string(kMaxDataFileBytes, 'x'));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
    EXPECT_NE(log.lines()[0].text.find("could not save preferences file " + file_.string() +
                                       " (it would be "),
              std::string::npos)
        << log.lines()[0].text;
    EXPECT_NE(log.lines()[0].text.find("bytes, larger than the limit of 4194304 bytes (4 MiB)); "
                                       "the change holds for this session only"),
              std::string::npos)
        << log.lines()[0].text;
    EXPECT_FALSE(store.inSyncWithFile());
    EXPECT_EQ(store.getString("big", "").size(), kMaxDataFileBytes);
    PrefsStore reopened(file_);
    EXPECT_EQ(reopened.getInt("C", 0), 1);
    EXPECT_FALSE(reopened.hasKey("big"));
}

/// Sets or clears environment variables for one test and puts them back afterwards.
class EnvOverride {
public:
    void set(const char* name, const char* value) {
        if (const char* old = std::getenv(name))
            saved_.emplace_back(name, std::string(old));
        else
            saved_.emplace_back(name, std::nullopt);
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~EnvOverride() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(PrefsStorePath, CommandLineThenEnvironmentThenDataDirectory) {
    EnvOverride env;
    env.set("HOME", "/home/player");
    env.set("XDG_DATA_HOME", nullptr);
    env.set("SKYWAY_PREFS", nullptr);
    EXPECT_EQ(PrefsStore::defaultPath(), fs::path("/home/player/.local/share/skyway/prefs.json"));
    env.set("XDG_DATA_HOME", "relative/data");  // not allowed to be relative: ignored
    EXPECT_EQ(PrefsStore::defaultPath(), fs::path("/home/player/.local/share/skyway/prefs.json"));
    env.set("XDG_DATA_HOME", "/data");
    EXPECT_EQ(PrefsStore::defaultPath(), fs::path("/data/skyway/prefs.json"));

    EXPECT_EQ(PrefsStore::resolvePath(std::nullopt), fs::path("/data/skyway/prefs.json"));
    env.set("SKYWAY_PREFS", "");
    EXPECT_EQ(PrefsStore::resolvePath(std::nullopt), fs::path("/data/skyway/prefs.json"));
    env.set("SKYWAY_PREFS", "/env/prefs.json");
    EXPECT_EQ(PrefsStore::resolvePath(std::nullopt), fs::path("/env/prefs.json"));
    EXPECT_EQ(PrefsStore::resolvePath(fs::path()), fs::path("/env/prefs.json"));
    EXPECT_EQ(PrefsStore::resolvePath(fs::path("cli.json")), fs::path("cli.json"));
}

// ---- Durability under SIGKILL -------------------------------------------------------------
//
// A writer process walks a counter through the store for as long as it lives, telling the
// parent through a pipe after each completed step. The parent kills it at random moments,
// opens the store as the game would on its next start, checks it holds the acknowledged step
// or the one in flight, and starts the next writer from there. The run is counted in kills,
// never in time, so a busy machine makes it slower and nothing else.

/// The text stored with step i: long enough that a file being rewritten spends a while broken.
std::string payload(int i) {
    return "step " + std::to_string(i) + " " +
           std::string(200 + static_cast<std::size_t>(i % 97), '.');
}

void acknowledge(int ackFd, int i) {
    if (::write(ackFd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) ::_exit(3);
}

[[noreturn]] void storeWriter(const fs::path& file, int from, int ackFd) {
    PrefsStore store(file);
    for (int i = from;; ++i) {
        store.setInt("k", i);
        store.setString("s", payload(i));
        acknowledge(ackFd, i);
    }
}

/// The obvious way to save, overwriting the file where it stands. It exists only to prove
/// the checker can tell when a kill has left a broken store behind.
[[noreturn]] void inPlaceWriter(const fs::path& file, int from, int ackFd) {
    std::ifstream in(file);
    json doc = json::parse(in, nullptr, false);
    in.close();
    if (doc.is_discarded()) ::_exit(4);
    const auto rewrite = [&] {
        std::ofstream out(file, std::ios::trunc);
        out << doc.dump(2);
    };
    for (int i = from;; ++i) {
        doc["ints"]["k"] = i;
        rewrite();
        doc["strings"]["s"] = payload(i);
        rewrite();
        acknowledge(ackFd, i);
    }
}

using Writer = void (*)(const fs::path&, int, int);

struct KillGoal {
    int kills = 0;       ///< writers killed
    int insideSave = 0;  ///< of them, killed with a save of their own half done
    int maxKills = 0;    ///< give up here: the kills keep missing the saves
    int meanAcks = 0;    ///< completed steps between start and kill, on average
};

struct KillRun {
    int kills = 0;
    int killedInsideSave = 0;  ///< it left a temporary of its own beside the file
    int heldInFlightStep = 0;  ///< the step after the last acknowledged one had landed
    int broken = 0;
    std::string firstProblem;
    int lastAck = 0;
};

/// Empty when the store is what the game may find after a crash with `ack` the last
/// completed step; otherwise what is wrong with it.
std::string checkStore(const fs::path& file, int ack, bool& inFlight) {
    LogCapture log;
    PrefsStore store(file);
    if (!log.lines().empty()) return log.lines()[0].text;
    if (store.getFloat("fixed-f", 0.0f) != 0.1f || store.getString("fixed-s", "") != "kept")
        return "a key the writer never touched has changed";
    const int k = store.getInt("k", -1);
    const std::string s = store.getString("s", "<absent>");
    inFlight = k == ack + 1;
    if (k == ack && s == payload(ack)) return {};
    if (k == ack + 1 && (s == payload(ack) || s == payload(ack + 1))) return {};
    return "holds k=" + std::to_string(k) + " with the text of another step; last acknowledged " +
           std::to_string(ack);
}

void seedStore(const fs::path& file, int ack) {
    PrefsStore store(file);
    store.setFloat("fixed-f", 0.1f);
    store.setString("fixed-s", "kept");
    store.setInt("k", ack);
    store.setString("s", payload(ack));
}

/// Starts `writer` again and again, killing each after a random number of acknowledgements
/// (0 to 2 * meanAcks) plus a random fraction of a step, until the goal's kills (and kills
/// inside a save) are made or its kill limit is reached.
KillRun runKillHarness(const fs::path& file, Writer writer, const KillGoal& goal) {
    using Clock = std::chrono::steady_clock;
    std::mt19937 rng(2024);
    KillRun run;
    seedStore(file, 0);
    double stepSeconds = 1e-4;  // refined from the acknowledgements as they come in
    const std::string tempPrefix = file.filename().string() + ".tmp";

    while ((run.kills < goal.kills || run.killedInsideSave < goal.insideSave) &&
           run.kills < goal.maxKills) {
        // Only temporaries that appear during this writer's life are its own.
        const std::vector<std::string> tempsBefore =
            namesStartingWith(file.parent_path(), tempPrefix);
        int fds[2];
        if (::pipe(fds) != 0) {
            ADD_FAILURE() << "pipe failed";
            return run;
        }
        const pid_t pid = ::fork();
        if (pid < 0) {
            ADD_FAILURE() << "fork failed";
            return run;
        }
        if (pid == 0) {
            ::close(fds[0]);
            writer(file, run.lastAck + 1, fds[1]);
            ::_exit(5);  // not reached: writers run until they are killed
        }
        ::close(fds[1]);

        std::string received;
        const auto acks = [&] { return static_cast<int>(received.size() / sizeof(int)); };
        const auto readSome = [&] {
            char buffer[4096];
            const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
            if (n > 0) received.append(buffer, static_cast<std::size_t>(n));
            return n > 0;
        };
        const int target = std::uniform_int_distribution<int>(0, 2 * goal.meanAcks)(rng);
        const auto started = Clock::now();
        bool writerGone = false;
        while (acks() < target && !writerGone) writerGone = !readSome();
        if (acks() > 1) {
            stepSeconds = std::chrono::duration<double>(Clock::now() - started).count() / acks();
        }
        // Sleep, never spin: on a shared core a spinning parent would stop the writer where
        // it last woke us, right after an acknowledgement, instead of anywhere in a step.
        // How long the sleep really lasts does not matter: any moment will do.
        const auto delay = std::chrono::duration<double>(
            std::uniform_real_distribution<double>(0.0, stepSeconds)(rng));
        std::this_thread::sleep_for(delay);
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        while (readSome()) {
        }
        ::close(fds[0]);
        if (acks() > 0) {
            std::memcpy(&run.lastAck, received.data() + (acks() - 1) * sizeof(int), sizeof(int));
        }
        // A writer never stops by itself: anything but our kill is a failure.
        if (!(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) {
            ADD_FAILURE() << "writer failed with status " << status;
            return run;
        }
        ++run.kills;
        for (const std::string& name : namesStartingWith(file.parent_path(), tempPrefix)) {
            if (std::find(tempsBefore.begin(), tempsBefore.end(), name) == tempsBefore.end()) {
                ++run.killedInsideSave;
                break;
            }
        }

        bool inFlight = false;
        const std::string problem = checkStore(file, run.lastAck, inFlight);
        if (inFlight) ++run.heldInFlightStep;
        if (!problem.empty()) {
            if (run.broken++ == 0) run.firstProblem = problem;
            seedStore(file, run.lastAck);  // carry on from a sound store
        }
    }
    return run;
}

/// Kills are only survivable through rename(), and tmpfs makes 10,000 fsync'd saves cheap;
/// a SIGKILL leaves the page cache alone, so the flushes change nothing this test can see.
fs::path fastScratch(const std::string& name) {
    const fs::path shm = "/dev/shm";
    std::error_code ec;
    if (fs::is_directory(shm, ec) && ::access(shm.c_str(), W_OK) == 0) {
        const fs::path dir = shm / ("skyway-test-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(dir, ec);
        fs::create_directories(dir, ec);
        if (!ec) return dir;
    }
    return test::tempDir(name);
}

TEST(PrefsStoreDurability, SurvivesSigkillAtAnyMoment) {
    const fs::path dir = fastScratch("prefs-kill");
    const KillGoal goal{.kills = 300, .insideSave = 100, .maxKills = 30000, .meanAcks = 30};
    const KillRun run = runKillHarness(dir / "prefs.json", storeWriter, goal);
    std::printf(
        "store writer: %d kills, %d inside a save, %d with the in-flight step landed, "
        "%d broken, reached step %d\n",
        run.kills, run.killedInsideSave, run.heldInFlightStep, run.broken, run.lastAck);
    RecordProperty("kills", run.kills);
    RecordProperty("killedInsideSave", run.killedInsideSave);
    EXPECT_EQ(run.broken, 0) << run.firstProblem;
    EXPECT_GE(run.kills, goal.kills);
    // Otherwise most kills fell between saves and proved little.
    EXPECT_GE(run.killedInsideSave, goal.insideSave);
    // Every writer went on from where the last one was stopped.
    EXPECT_GE(run.lastAck, goal.kills);
    fs::remove_all(dir);
}

TEST(PrefsStoreDurability, CheckerCatchesAWriterThatOverwritesInPlace) {
    const fs::path dir = fastScratch("prefs-inplace");
    const KillGoal goal{.kills = 200, .insideSave = 0, .maxKills = 200, .meanAcks = 20};
    const KillRun run = runKillHarness(dir / "prefs.json", inPlaceWriter, goal);
    std::printf("in-place writer: %d kills, %d caught broken (first: %s)\n", run.kills, run.broken,
                run.firstProblem.c_str());
    RecordProperty("kills", run.kills);
    RecordProperty("caught", run.broken);
    EXPECT_EQ(run.kills, 200);
    EXPECT_GT(run.broken, 0);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace sky
