// Damaged level files: every one fails with the file's name and the place of the fault in it,
// builds nothing, and never brings the game down.
#include <gtest/gtest.h>

#include <fstream>

#include "CourseFixture.h"
#include "content/course/CourseBuilder.h"
#include "content/course/LevelFile.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "support/TestSupport.h"

namespace sky {
namespace {

using test::joined;

// Stands for a whole valid level, built as it is by one test and cut short at each byte by
// another. Keep the gap away from both ends, since a course may not start or end with one. The
// finish at -5 counts back from the end of the course, so it lands on the last straight, which is
// 20 m long.
const char* const kSmall = R"({"version": 1,
 "pieces": [{"type": "Straight", "length": 30},
            {"type": "Curve", "radius": 25, "angle": -40, "banking": 4},
            {"type": "Kicker", "length": 4, "height": 1},
            {"type": "Gap", "length": 6},
            {"type": "Straight", "length": 20, "ground": "Gravel"}],
 "start": {"at": 5},
 "finish": {"at": -5, "component": "Finish"},
 "deathZones": [{"at": 40, "size": [10, 2, 10], "water": true}],
 "props": [{"type": "Cone", "at": 10, "offset": 3}],
 "scenery": {"trees": {"count": 3}, "rocks": {"count": 0}}}
)";

// Binary mode keeps the bytes exactly as given, with no line-end translation, so the text that is
// read back is the text of the test. The stream is a temporary: it is flushed and closed at the
// end of its statement, before the path goes to a loader. Callers compare the returned path with
// the start of each error message.
std::string writeFile(const std::string& dir, const std::string& name, const std::string& text) {
    const std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Null entries and objects already marked destroyed are passed over, so a root that was built and
// then destroyed during a failed build does not count as left behind, even while it is still in
// the list.
bool courseInScene(const Engine& engine) {
    for (const auto& o : engine.allObjects())
        if (o && !o->isDestroyed() && o->name() == "Course") return true;
    return false;
}

/// Loads text as a file through the full build: the errors, with nothing left in the scene.
std::vector<std::string> buildErrors(const std::string& text, const std::string& name) {
    // Static, so the folder is made once and shared by the hundreds of calls the truncation test
    // makes. A file of the same name is simply overwritten by the next call.
    static const std::string dir = test::tempDir("damaged-levels");
    const std::string path = writeFile(dir, name, text);
    // A new engine for each text, so that nothing one build left behind can be mistaken for the
    // remains of another.
    Engine engine;
    engine.addSystem<PhysicsWorld>();
    std::vector<std::string> errors;
    CourseBuildOptions quiet;
    // The errors still arrive through the vector; only the log is kept quiet, because nearly every
    // call here is meant to fail.
    quiet.log = false;
    CourseBuild course;
    // EXPECT rather than ASSERT throughout this helper: gtest's fatal checks return without a
    // value and so do not compile in a function that returns one. Callers must therefore check
    // that the vector is not empty before they use its front.
    EXPECT_FALSE(buildCourse(engine, path, quiet, &course, &errors)) << text;
    EXPECT_FALSE(courseInScene(engine)) << "a failed build left objects behind";
    // The caller's record has to stay without a root too, or it would point at a course that does
    // not exist.
    EXPECT_EQ(course.root, nullptr);
    // A search with rfind from position 0 can match only at the very start, so the result 0 means
    // "begins with the path", and a path further along in the message does not pass.
    for (const std::string& e : errors)
        EXPECT_EQ(e.rfind(path + ": ", 0), 0u) << "the message does not name the file: " << e;
    return errors;
}

// The control for the truncation test below. If the uncut text had a fault of its own, every cut
// of it would fail for that reason and the test would prove nothing about truncation.
TEST(LevelFile, TheSmallLevelItselfLoadsAndBuilds) {
    LevelRecord level;
    std::vector<std::string> errors, warnings;
    ASSERT_TRUE(LevelFile::parse(kSmall, "small.json", level, errors, &warnings)) << joined(errors);
    EXPECT_TRUE(warnings.empty()) << joined(warnings);
    // An ASSERT, because the checks below index pieces 1 and 4, the curve and the last straight.
    ASSERT_EQ(level.pieces.size(), 5u);
    EXPECT_EQ(level.pieces[1].type, PieceType::Curve);
    EXPECT_EQ(level.pieces[1].curve.angle, -40.0f);
    EXPECT_EQ(level.pieces[4].straight.ground, PieceGround::Gravel);
    test::CourseRig rig(kSmall);
    EXPECT_TRUE(rig.built) << joined(rig.errors);
}

TEST(LevelFile, EveryTruncationFailsWithTheFileAndALineAndColumn) {
    const std::string text = kSmall;
    // The literal ends in a newline, and cutting only that would leave a complete document that
    // rightly loads. With the trailing blanks left out of the count, the longest cut, end - 1
    // bytes, still lacks the closing brace. The shortest, 0 bytes, is an empty file and has to
    // name a line and column as well.
    const std::size_t end = text.find_last_not_of(" \n") + 1;
    for (std::size_t n = 0; n < end; ++n) {
        // Failures raised inside buildErrors carry this note too, so a report says which of the
        // many cuts went wrong.
        SCOPED_TRACE("first " + std::to_string(n) + " bytes");
        const std::vector<std::string> errors = buildErrors(text.substr(0, n), "cut.json");
        ASSERT_FALSE(errors.empty());
        EXPECT_NE(errors.front().find(": line "), std::string::npos) << errors.front();
        EXPECT_NE(errors.front().find(", column "), std::string::npos) << errors.front();
    }
}

// One damaged file and what has to be said about it. The place is written without its colons,
// which the test adds, and "/" means the document itself. The pointers refer to string literals,
// so a Fault can be copied freely.
struct Fault {
    const char* text;   ///< the whole file
    const char* place;  ///< ": /json/path: " expected in the first error
    const char* words;  ///< and these words after it
};

// Holds nothing of its own; it gives the test a Fault as its parameter. Each suite instantiated
// below runs the same test body once for every Fault in its list, so a new kind of damage needs
// only a new entry there.
class LevelFileFault : public ::testing::TestWithParam<Fault> {};

TEST_P(LevelFileFault, FailsNamingTheFileAndThePlace) {
    const Fault& f = GetParam();
    const std::vector<std::string> errors = buildErrors(f.text, "fault.json");
    ASSERT_FALSE(errors.empty());
    std::string all = joined(errors);
    // The colons on both sides make the match exact: ": /pieces/0: " is not found in a message
    // about /pieces/0/type. The place and the words are looked for separately, in all the errors
    // joined together.
    EXPECT_NE(all.find(std::string(": ") + f.place + ": "), std::string::npos) << all;
    EXPECT_NE(all.find(f.words), std::string::npos) << all;
}

// Values of the wrong kind.
INSTANTIATE_TEST_SUITE_P(
    WrongTypes, LevelFileFault,
    ::testing::Values(
        Fault{R"([1, 2])", "/", "expected an object, found array"},
        Fault{R"({"pieces": 5})", "/pieces", "expected an array, found number"},
        Fault{R"({"pieces": [{"type": "Straight", "length": "long"}]})", "/pieces/0/length",
              "expected a number, found string"},
        Fault{R"({"pieces": [{"type": true}]})", "/pieces/0/type", "expected one of Straight"},
        Fault{R"({"road": {"width": [8]}, "pieces": [{"type": "Straight"}]})", "/road/width",
              "expected a number"},
        Fault{R"({"pieces": [{"type": "Straight"}], "start": 4})", "/start",
              "expected an object, found number"},
        Fault{R"({"pieces": [{"type": "Straight"}], "scenery": {"ground": {"kind": "Lava"}}})",
              "/scenery/ground/kind", "found \"Lava\""},
        Fault{R"({"pieces": [{"type": "Straight"}], "props": [{"type": "Cone", "count": 2.5}]})",
              "/props/0/count", "expected an integer"},
        Fault{R"({"pieces": [{"type": "Straight"}], "deathZones": [{"size": [1, 2]}]})",
              "/deathZones/0/size", "expected an array of 3 numbers"},
        Fault{R"({"pieces": [{"type": "Straight"}], "finish": {"fields": "fast"}})",
              "/finish/fields", "expected an object of component fields"},
        Fault{R"({"pieces": [{"type": "Straight"}], "scenery": {"fog": "yes"}})", "/scenery/fog",
              "expected true or false"},
        Fault{R"({"pieces": [{"type": "Straight"}], "origin": [0, 0]})", "/origin",
              "expected an array of 3 numbers"}));

// Names the kit does not know.
INSTANTIATE_TEST_SUITE_P(
    UnknownNames, LevelFileFault,
    ::testing::Values(
        Fault{R"({"pieces": [{"type": "Straight"}, {"type": "Loop", "radius": 8}]})",
              "/pieces/1/type", "found \"Loop\""},
        Fault{R"({"pieces": [{"type": "straight"}]})", "/pieces/0/type", "found \"straight\""},
        Fault{R"({"pieces": [{"type": "Straight", "ground": "Lava"}]})", "/pieces/0/ground",
              "expected one of Default, Asphalt"},
        Fault{R"({"pieces": [{"type": "Straight"}], "obstacles": [{"type": "Hammer"}]})",
              "/obstacles/0/type", "found \"Hammer\""},
        Fault{R"({"pieces": [{"type": "Straight"}], "props": [{"type": "Statue"}]})",
              "/props/0/type", "found \"Statue\""},
        Fault{R"({"pieces": [{"type": "Curve", "barriers": "Middle"}]})", "/pieces/0/barriers",
              "found \"Middle\""}));

// Files that read but do not make a course.
INSTANTIATE_TEST_SUITE_P(
    NotACourse, LevelFileFault,
    ::testing::Values(
        Fault{R"({"pieces": []})", "/pieces", "at least one piece"},
        Fault{R"({})", "/pieces", "at least one piece"},
        Fault{R"({"version": 2, "pieces": [{"type": "Straight"}]})", "/version", "version 2"},
        Fault{R"({"pieces": [{"length": 20}]})", "/pieces/0", "needs a \"type\""},
        Fault{R"({"pieces": [{"type": "Gap"}, {"type": "Straight"}]})", "/pieces/0",
              "cannot start or end with a gap"},
        Fault{R"({"pieces": [{"type": "Straight"}, {"type": "Gap"}]})", "/pieces/1",
              "cannot start or end with a gap"},
        Fault{R"({"pieces": [{"type": "Straight"}, {"type": "Gap"}, {"type": "Gap"},
                             {"type": "Straight"}]})",
              "/pieces/2", "two gaps in a row"},
        Fault{R"({"pieces": [{"type": "Curve", "radius": 4.5, "angle": 90}]})", "/pieces/0/radius",
              "too tight"},
        Fault{R"({"pieces": [{"type": "Curve", "angle": 0}]})", "/pieces/0/angle",
              "needs an angle"},
        Fault{R"({"pieces": [{"type": "Kicker", "length": 1, "height": 3}]})", "/pieces/0/height",
              "more than 60 degrees"},
        Fault{R"({"pieces": [{"type": "Planks", "plankWidth": 2, "spacing": 1.5}]})",
              "/pieces/0/spacing", "planks 2 m wide"},
        Fault{R"({"pieces": [{"type": "Straight", "length": 10}, {"type": "Gap", "length": 10},
                             {"type": "Straight", "length": 10}], "start": {"at": 15}})",
              "/start/at", "lies over a gap"},
        Fault{R"({"pieces": [{"type": "Straight", "length": 30}], "finish": {"at": 45}})",
              "/finish/at", "not on the course, which is 30 m long"},
        Fault{R"({"pieces": [{"type": "Straight"}], "gasStations": [{"size": [8, -1, 4]}]})",
              "/gasStations/0/size", "every side of a box"},
        Fault{R"({"pieces": [{"type": "Straight"}], "scenery": {"fogStart": 300, "fogEnd": 200}})",
              "/scenery/fogEnd", "fog must end"},
        Fault{R"({"pieces": [{"type": "Straight"}],
                  "scenery": {"trees": {"near": 50, "far": 20}}})",
              "/scenery/trees/far", "beyond"}));

// Faults the parser lets pass unless asked.
INSTANTIATE_TEST_SUITE_P(
    Structure, LevelFileFault,
    ::testing::Values(Fault{R"({"pieces": [{"type": "Straight", "length": 5, "length": 50}]})",
                            "/pieces/0/length", "duplicate key \"length\""},
                      Fault{R"({"pieces": [{"type": "Straight"}], "name": "a", "name": "b"})",
                            "/name", "duplicate key \"name\""}));

TEST(LevelFile, NestingDeeperThanALevelNeedsIsRefusedWhereItGoesTooDeep) {
    // Forty arrays, each opened and closed, so the text is well-formed JSON and its depth is the
    // only thing to refuse.
    const std::string deep = std::string(R"({"pieces": [{"type": "Straight"}], "name": )") +
                             std::string(40, '[') + std::string(40, ']') + "}";
    const std::vector<std::string> errors = buildErrors(deep, "deep.json");
    ASSERT_FALSE(errors.empty());
    // The document is the first level and "name" the second: the array that opens level 33
    // is the one named.
    std::string place = "/name";
    // With a limit of 32 this adds 31 steps: "/name" is level 2, each "/0" goes one level deeper,
    // and 2 + 31 = 33 is the first level over the limit. The message below spells out 32, so a
    // change of the limit has to be made there too.
    for (int i = 0; i < LevelFile::kMaxDepth - 1; ++i) place += "/0";
    EXPECT_NE(errors.front().find(": " + place + ": nesting deeper than 32"), std::string::npos)
        << errors.front();
}

TEST(LevelFile, FieldsAreThoseOfThePieceTheFileNames) {
    // A radius means nothing to a straight; a misspelt field is reported, not silently lost;
    // a number out of range is brought inside it. None of these stops the level.
    LevelRecord level;
    // The two lists are kept apart: what lands in the warnings leaves the parse successful, and
    // what lands in the errors does not.
    std::vector<std::string> errors, warnings;
    ASSERT_TRUE(LevelFile::parse(
        R"({"pieces": [{"type": "Straight", "radius": 30, "lenght": 40, "width": 500}]})",
        "soft.json", level, errors, &warnings))
        << joined(errors);
    // The text never was a file here; the name in the messages is the one handed to parse.
    const std::string all = joined(warnings);
    EXPECT_NE(all.find("soft.json: /pieces/0/radius: unknown field"), std::string::npos) << all;
    EXPECT_NE(all.find("soft.json: /pieces/0/lenght: unknown field"), std::string::npos) << all;
    EXPECT_NE(all.find("soft.json: /pieces/0/width: 500 is outside the range 0 to 60"),
              std::string::npos)
        << all;
    // The field is known but too large, so 500 becomes the upper end of its range, 60. The unknown
    // "lenght" is dropped instead, and the length keeps its default of 20 rather than taking the
    // 40.
    EXPECT_EQ(level.pieces[0].straight.width, 60.0f);
    EXPECT_EQ(level.pieces[0].straight.length, 20.0f) << "the misspelt length was not taken";
}

TEST(LevelFile, FilesThatCannotBeReadAreRefusedByName) {
    const std::string dir = test::tempDir("unreadable-levels");
    const std::string big = dir + "/huge.json";
    {
        // The block closes the stream before the loader sees the file, so all its bytes are on
        // disk by then.
        std::ofstream out(big, std::ios::binary);
        out << "{\"name\": \"";
        // The filler alone is as long as the limit, and the 10 characters before it and the 2
        // after it put the file 12 bytes over. Closed properly as it is, the text has no fault but
        // its size.
        out << std::string(LevelFile::kMaxBytes, 'x');
        out << "\"}";
    }
    // Three ways for a path to be no level: nothing there, a folder, and a file over the limit.
    // Each has to give exactly one error, so one cause is not reported twice.
    for (const auto& [path, words] : std::vector<std::pair<std::string, std::string>>{
             {dir + "/missing.json", "no such"}, {dir, "not a file"}, {big, "larger than"}}) {
        LevelRecord level;
        std::vector<std::string> errors;
        EXPECT_FALSE(LevelFile::load(path, level, errors));
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors.front().rfind(path + ": ", 0), 0u) << errors.front();
        EXPECT_NE(errors.front().find(words), std::string::npos) << errors.front();
    }
}

// Uses the form of buildCourse that takes no options, so the log is at its default, unlike in
// buildErrors, where it is switched off.
TEST(LevelFile, ABrokenFileIsLoggedAndTheBuildLeavesTheSceneEmpty) {
    const std::string path = writeFile(test::tempDir("logged-level"), "broken.json",
                                       R"({"pieces": [{"type": "Curv"}]})");
    // Has to stand before the build, since it is what catches the lines logged during it.
    LogCapture log;
    Engine engine;
    CourseBuild course;
    std::vector<std::string> errors;
    EXPECT_FALSE(buildCourse(engine, path, &course, &errors));
    // Stricter than courseInScene: no object of any name may remain.
    EXPECT_TRUE(engine.allObjects().empty());
    // One matching line is enough. It must be an error and must begin with the path followed by
    // the place, which is what a result of 0 from find means.
    bool logged = false;
    for (const LogLine& l : log.lines())
        logged |= l.level == LogLevel::Error && l.text.find(path + ": /pieces/0/type") == 0;
    EXPECT_TRUE(logged);
}

}  // namespace
}  // namespace sky
