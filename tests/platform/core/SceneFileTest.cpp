/*
 * Loads scene JSON into an Engine, saves it back, instantiates prefabs and registers scenes by
 * name, then compares the live objects, the exact error texts and the log with what is expected.
 * The fixture points SKYWAY_ASSETS at the test data folder and gives its own registry to the load
 * and save options, so relative paths and component type names resolve against known data. Loading
 * tests read the result's roots, errors and warnings; saving tests load the saved JSON into a
 * second engine and compare descriptions of both. The WakeCheck counters are static and outlive a
 * single test, so SetUp has to zero them first.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "SceneTestComponents.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Prefab.h"
#include "platform/core/SceneFile.h"
#include "support/TestSupport.h"

namespace sky {
namespace {

using test::describe;
using test::errorsOf;
using test::Marker;
using test::Mode;
using test::Probe;
using test::sameJson;
using test::WakeCheck;

// Gtest builds a fresh fixture for each test, so a test may change options or saveOptions without
// putting them back. The environment variable is different: it belongs to the whole process, so
// SetUp remembers it and TearDown restores it.
class SceneFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The text is copied before setenv runs, because changing the variable may invalidate the
        // pointer getenv returned.
        const char* old = std::getenv("SKYWAY_ASSETS");
        if (old) oldAssets_ = old;
        // Kept apart from the text so that a variable set to an empty string can be told from one
        // that was not set; TearDown restores the two differently.
        hadAssets_ = old != nullptr;
        ::setenv("SKYWAY_ASSETS", test::sourcePath("tests/platform/core/data").c_str(), 1);
        test::registerSceneTestComponents(registry);
        options.registry = &registry;
        // With logging off a test judges a load by its result alone. The test that checks the
        // logged text switches this back on.
        options.log = false;
        saveOptions.registry = &registry;
        // These are counts for the whole process. Without the reset, a check such as "one awake"
        // would depend on which tests ran before.
        WakeCheck::awakes = 0;
        WakeCheck::destroys = 0;
    }
    void TearDown() override {
        if (hadAssets_)
            ::setenv("SKYWAY_ASSETS", oldAssets_.c_str(), 1);
        else
            ::unsetenv("SKYWAY_ASSETS");
    }

    // "t.json" is only a label that starts the messages; no such file is read. Prefabs named in
    // the text are still looked up under the assets root.
    SceneLoadResult loadText(Engine& e, const std::string& text) {
        return SceneFile::loadText(e, text, "t.json", options);
    }

    // Both option structs hold this object's address. It is declared before them, so it is
    // destroyed after them.
    ComponentRegistry registry;
    SceneLoadOptions options;
    SceneSaveOptions saveOptions;

private:
    std::string oldAssets_;
    bool hadAssets_ = false;
};

// ---- loading -----------------------------------------------------------------------------

TEST_F(SceneFileTest, SampleSceneLoadsEveryKindOfField) {
    Engine e;
    auto r = SceneFile::load(e, "scenes/sample.json", options);
    // A fatal check, since the lines below index r.roots and would run past its end after a failed
    // load.
    ASSERT_TRUE(r.ok()) << errorsOf(r);
    // The roots come back in file order: the level, the crate instance "Box1", then the cart. The
    // indexes used here and in the saving tests rely on that.
    ASSERT_EQ(r.roots.size(), 3u);
    EXPECT_TRUE(r.warnings.empty());

    GameObject& level = *r.roots[0];
    EXPECT_EQ(level.tag(), "Ground");
    EXPECT_EQ(level.transform().localPosition(), Vec3(1, 2, 3));
    // Compared with a tolerance because an angle read back from a rotation may carry rounding
    // error.
    EXPECT_NEAR(level.transform().localEulerAngles().y, 20.0f, 1e-3f);
    auto probes = level.getComponents<Probe>();
    ASSERT_EQ(probes.size(), 2u);
    const Probe& p = *probes[0];
    EXPECT_TRUE(p.flag);
    EXPECT_EQ(p.count, -7);
    EXPECT_FLOAT_EQ(p.speed, 12.5f);
    // The two hex escapes are the UTF-8 bytes of an accented e. The second escape ends only
    // because "l" is not a hex digit; a letter from a to f there would be swallowed into it.
    EXPECT_EQ(p.label, "h\xc3\xa9llo \"quoted\"");
    EXPECT_EQ(p.tint, Color(1, 0.5f, 0.25f, 0.75f));
    EXPECT_EQ(p.mode, Mode::Cruise);
    EXPECT_EQ(p.gear, test::Gear::Reverse);
    ASSERT_EQ(p.route.size(), 2u);
    // References inside a list of records are resolved too, and a null one stays null instead of
    // becoming an error.
    EXPECT_EQ(p.route[0].marker.get(), &level.transform().find("Sign")->gameObject());
    EXPECT_EQ(p.route[1].marker.get(), nullptr);
    EXPECT_FLOAT_EQ(p.spring.stiffness, 300.0f);
    EXPECT_FLOAT_EQ(p.curve.keys()[0].time, 0.0f);  // sorted on load
    EXPECT_FLOAT_EQ(p.curve.evaluate(1.0f), 2.0f);
    // Target and anchor both lead to "Sign", but one holds the object and the other its transform:
    // the field's type decides what a reference yields.
    EXPECT_EQ(p.target.get(), &level.transform().find("Sign")->gameObject());
    EXPECT_EQ(p.anchor.get(), level.transform().find("Sign"));
    EXPECT_EQ(p.small, 200);
    // This is 2^64 - 1. It fits neither a signed 64-bit integer nor a double, which would round it
    // to 2^64, so the value has to stay an unsigned integer all the way from the text.
    EXPECT_EQ(p.seed, 18446744073709551615u);
    EXPECT_EQ(p.list, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(probes[1]->enabled());
    EXPECT_NE(level.getComponent<Marker>(), nullptr);
    EXPECT_FALSE(level.transform().find("Hidden")->gameObject().activeInHierarchy());

    // The prefab instance: renamed, placed, its own references kept inside it, overrides on.
    GameObject& box = *r.roots[1];
    EXPECT_EQ(box.name(), "Box1");
    EXPECT_EQ(box.tag(), "Cargo");
    // A forward reference across roots: the level is read before the box, yet its field points at
    // the box's Probe. That works only if references are resolved after the objects exist.
    EXPECT_EQ(p.peer.get(), box.getComponent<Probe>());
    Probe* boxProbe = box.getComponent<Probe>();
    EXPECT_FLOAT_EQ(boxProbe->speed, 3.0f);
    EXPECT_EQ(boxProbe->label, "crate");
    // The override's reference is looked up in the scene that holds the instance, while peer, set
    // by the prefab, stays within the instance.
    EXPECT_EQ(boxProbe->target.get(), &level.transform().find("Sign")->gameObject());
    EXPECT_EQ(boxProbe->peer.get(), boxProbe);
    GameObject& light = box.transform().find("Light")->gameObject();
    EXPECT_TRUE(light.activeInHierarchy());
    // The light carries two Probes. The override is keyed "Probe[1]", so count changes on the
    // second, and the first keeps the mode the prefab gave it.
    EXPECT_EQ(light.getComponents<Probe>()[0]->mode, Mode::Boost);
    EXPECT_EQ(light.getComponents<Probe>()[1]->count, 9);

    // A prefab inside a prefab, with a path reference through the inner instance.
    GameObject& cart = *r.roots[2];
    Transform* lid = cart.transform().find("Load/Lid");
    ASSERT_NE(lid, nullptr);
    EXPECT_EQ(lid->localScale(), Vec3(2.0f));
    EXPECT_EQ(cart.getComponent<Probe>()->target.get(), &lid->gameObject());
    // Each instance has its own ids: the inner crate's "lid" is its own lid.
    EXPECT_EQ(cart.transform().find("Load")->gameObject().getComponent<Probe>()->target.get(),
              &lid->gameObject());
}

// Guards the order create, wire, wake. If components woke as soon as they were made, the check
// would find its reference unresolved.
TEST_F(SceneFileTest, ComponentsWakeOnlyWhenTheWholeFileIsWired) {
    Engine e;
    auto r = SceneFile::load(e, "scenes/sample.json", options);
    ASSERT_TRUE(r.ok()) << errorsOf(r);
    // The sign comes before the box it refers to in the file; when it woke the box existed
    // and the box's own references were resolved.
    WakeCheck* check = e.findObjectOfType<WakeCheck>();
    ASSERT_NE(check, nullptr);
    // The sample holds one WakeCheck, so a second awake would mean that it was woken twice.
    EXPECT_EQ(WakeCheck::awakes, 1);
    EXPECT_TRUE(check->sawOther);
    EXPECT_TRUE(check->sawOtherProbeWired);
}

// The first object is valid and carries the WakeCheck; the fault is in the second. Waking object
// by object would therefore have counted an awake before the fault was met.
TEST_F(SceneFileTest, FailedLoadCreatesNothingAndWakesNothing) {
    Engine e;
    e.createObject("Existing");
    auto r = loadText(e, R"({"objects": [
        {"name": "A", "components": [{"type": "WakeCheck", "fields": {"other": "b"}}]},
        {"name": "B", "id": "b", "components": [{"type": "Probe", "fields": {"speed": "fast"}}]}]})");
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.roots.empty());
    EXPECT_EQ(WakeCheck::awakes, 0);
    // A component that never woke must not get a destroy call either when the load is undone.
    EXPECT_EQ(WakeCheck::destroys, 0);
    ASSERT_EQ(e.rootObjects().size(), 1u);
    EXPECT_EQ(e.rootObjects()[0]->name(), "Existing");
    // An object whose removal was merely put off, or an awake still waiting, would show itself in
    // these frames.
    test::runFrames(e, 2);
    EXPECT_EQ(e.allObjects().size(), 1u);
}

TEST_F(SceneFileTest, LoadsBelowAParentAndWarnsAboutUnknownNames) {
    Engine e;
    GameObject& holder = e.createObject("Holder");
    // Loaded roots hang below this transform instead of becoming roots of the engine; r.roots
    // still lists them.
    options.parent = &holder.transform();
    auto r = loadText(e, R"({"objects": [{"name": "A", "colour": 3,
        "components": [{"type": "Probe", "fields": {"speeed": 1}}, {"type": "Marker", "fields": {"x": 1}}]}],
        "version": 2})");
    ASSERT_TRUE(r.ok()) << errorsOf(r);
    ASSERT_EQ(r.roots.size(), 1u);
    EXPECT_EQ(r.roots[0]->transform().parent(), &holder.transform());
    EXPECT_TRUE(r.roots[0]->activeInHierarchy());
    // Unknown names are warnings, so the load succeeds. For a type without fields the warning is
    // given once, at "fields", and not for each key inside it.
    std::vector<std::string> expected = {
        "t.json: /version: unknown key \"version\" ignored",
        "t.json: /objects/0/colour: unknown key \"colour\" ignored",
        "t.json: /objects/0/components/0/fields/speeed: unknown field \"speeed\" ignored",
        "t.json: /objects/0/components/1/fields: component type \"Marker\" has no fields; ignored",
    };
    // The order of the warnings is left open here. Finding the four and then comparing the counts
    // shows that there are no others.
    for (const auto& w : expected)
        EXPECT_NE(std::find(r.warnings.begin(), r.warnings.end(), w), r.warnings.end()) << w;
    EXPECT_EQ(r.warnings.size(), expected.size());
}

// A key from a file may hold any bytes; in a warning they must not move the cursor, clear the
// terminal or start a new log line.
TEST_F(SceneFileTest, KeysFromTheFileAreEscapedInWarnings) {
    Engine e;
    auto r = loadText(e, R"({"objects": [{"name": "A", "n\u001b[2Jx": 1,
        "components": [{"type": "Probe", "fields": {"spe\ned\u001b[31m": 1}}]}]})");
    ASSERT_TRUE(r.ok()) << errorsOf(r);
    const std::vector<std::string> expected = {
        "t.json: /objects/0/n\\x1B[2Jx: unknown key \"n\\x1B[2Jx\" ignored",
        "t.json: /objects/0/components/0/fields/spe\\x0Aed\\x1B[31m: unknown field "
        "\"spe\\x0Aed\\x1B[31m\" ignored",
    };
    EXPECT_EQ(r.warnings, expected);
}

TEST_F(SceneFileTest, ErrorsAreLoggedWithFileAndPlace) {
    Engine e;
    options.log = true;
    // Has to exist before the load, as it is what collects the messages. A failed load logs a
    // summary line with the error count as well as the errors themselves.
    LogCapture log;
    auto r = loadText(e, R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})");
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(log.contains(LogLevel::Error, "scene file \"t.json\" not loaded (1 errors)"));
    EXPECT_TRUE(log.contains(
        LogLevel::Error, "t.json: /objects/0/components/0/type: unknown component type \"Nope\""));
}

// Every bad input names the file and the place of the fault, and leaves nothing behind.
TEST_F(SceneFileTest, BadInputsGiveAnErrorNamingFileAndPlace) {
    // The innermost object is one level and each of the 40 wraps adds two, an object and its
    // array: 81 levels. The scene around it makes 83, well past 64.
    std::string deep = "{\"name\": \"x\"}";
    for (int i = 0; i < 40; ++i) deep = "{\"name\": \"x\", \"children\": [" + deep + "]}";
    // One leading 0 and 1,048,576 more give 1,048,577 entries, the number the expected message
    // quotes.
    std::string huge = "[0";
    for (std::size_t i = 0; i < (1u << 20); ++i) huge += ",0";
    huge += "]";
    // Puts the given fields on a single Probe of a single object, which is why the expected places
    // start with /objects/0/components/0/fields. The object is named "A", so "/A/Missing" fails at
    // its second step.
    auto probe = [](const std::string& fields) {
        return R"({"objects": [{"name": "A", "id": "a", "components": [{"type": "Probe", "fields": )" +
               fields + "}]}]}";
    };
    // The error text is searched for as a part of the messages, so a case may leave out the file
    // and place, as "too deep" does.
    struct Case {
        const char* what;
        std::string text;
        std::string error;
    };
    // Places are JSON pointers: a slash inside a key is written ~1, so "Lid/Knob" appears as
    // Lid~1Knob, and the empty key for the instance's own root gives "overrides//Probe". A fault
    // inside a prefab is reported under the prefab's file name, not t.json. In syntax errors the
    // column is that of the last character read: after "tru" the parser stops at the brace in
    // column 15.
    const std::vector<Case> cases = {
        {"wrong type", probe(R"({"speed": "fast"})"),
         "t.json: /objects/0/components/0/fields/speed: expected a number, found string"},
        {"wrong type in a nested record", probe(R"({"route": [{}, {"at": [1, 2]}]})"),
         "t.json: /objects/0/components/0/fields/route/1/at: expected an array of 3 numbers"},
        {"integer out of range", probe(R"({"small": 300})"),
         "t.json: /objects/0/components/0/fields/small: integer 300 out of range"},
        {"whole float out of range", probe(R"({"small": -1.0})"),
         "t.json: /objects/0/components/0/fields/small: integer out of range"},
        {"negative into unsigned", probe(R"({"seed": -1})"),
         "t.json: /objects/0/components/0/fields/seed: integer -1 out of range"},
        {"past the widest integer", probe(R"({"count": 18446744073709551615})"),
         "t.json: /objects/0/components/0/fields/count: integer 18446744073709551615 out of "
         "range"},
        {"unknown enum name", probe(R"({"mode": "Warp"})"),
         "t.json: /objects/0/components/0/fields/mode: expected one of Idle, Cruise, Boost, "
         "found \"Warp\""},
        {"enum number out of range", probe(R"({"mode": 3})"),
         "t.json: /objects/0/components/0/fields/mode: expected one of Idle, Cruise, Boost, found "
         "3"},
        {"unknown component type", R"({"objects": [{"components": [{"type": "Rocket"}]}]})",
         "t.json: /objects/0/components/0/type: unknown component type \"Rocket\""},
        {"component without type", R"({"objects": [{"components": [{"fields": {}}]}]})",
         "t.json: /objects/0/components/0: missing \"type\""},
        {"missing prefab", R"({"objects": [{"prefab": "prefabs/nope.json"}]})",
         "t.json: /objects/0/prefab: cannot instantiate prefab \"prefabs/nope.json\": no such "
         "file"},
        {"prefab outside the assets", R"({"objects": [{"prefab": "../secret.json"}]})",
         "t.json: /objects/0/prefab: prefab \"../secret.json\": file paths may not leave the "
         "assets root"},
        {"prefab with errors", R"({"objects": [{"prefab": "prefabs/broken.json"}]})",
         "prefabs/broken.json: /objects/0/components/0/fields/count: expected an integer, found "
         "string"},
        {"prefab cycle", R"({"objects": [{"prefab": "prefabs/loop_a.json"}]})",
         "prefabs/loop_b.json: /objects/0/children/0/prefab: prefab \"prefabs/loop_a.json\" "
         "contains itself (prefabs/loop_a.json -> prefabs/loop_b.json -> prefabs/loop_a.json)"},
        {"bad reference", probe(R"({"target": "nobody"})"),
         "t.json: /objects/0/components/0/fields/target: no object \"nobody\""},
        {"bad path reference", probe(R"({"route": [{"marker": "/A/Missing"}]})"),
         "t.json: /objects/0/components/0/fields/route/0/marker: no object \"/A/Missing\""},
        {"reference to a missing component",
         R"({"objects": [{"name": "A", "components": [{"type": "Probe", "fields": {"peer": "b"}}]},
                         {"name": "B", "id": "b"}]})",
         "t.json: /objects/0/components/0/fields/peer: object \"b\" lacks the referenced "
         "component"},
        {"reference of the wrong type", probe(R"({"target": 5})"),
         "t.json: /objects/0/components/0/fields/target: expected an object reference (a string) "
         "or null, found number"},
        {"duplicate id", R"({"objects": [{"id": "a"}, {"id": "a"}]})",
         "t.json: /objects/1/id: id \"a\" is used twice in this file"},
        {"duplicate key", R"({"objects": [{"name": "a", "name": "b"}]})",
         "t.json: /objects/0/name: duplicate key \"name\""},
        {"too deep", "{\"objects\": [" + deep + "]}", "nesting deeper than 64 levels"},
        {"huge array", probe("{\"list\": " + huge + "}"),
         "t.json: /objects/0/components/0/fields/list: array of 1048577 entries is too long"},
        {"syntax error", "{\"objects\": [\n  {\"name\": tru}\n]}",
         "t.json: line 2, column 15: syntax error while parsing value - invalid literal"},
        {"number overflow", R"({"objects": [{"position": [1e999, 0, 0]}]})",
         "t.json: line 1, column 32: number overflow parsing '1e999'"},
        {"truncated", R"({"objects": [{"name": )",
         "t.json: line 1, column 23: syntax error while parsing value - unexpected end of input"},
        {"not a scene", "[1, 2]", "t.json: /: expected an object holding \"objects\", found array"},
        {"objects missing", "{}", "t.json: /: missing \"objects\""},
        {"object of the wrong type", R"({"objects": [3]})",
         "t.json: /objects/0: expected an object, found number"},
        {"bad pose", R"({"objects": [{"rotation": [0, "a", 0]}]})",
         "t.json: /objects/0/rotation/1: expected a number, found string"},
        {"override of a missing child",
         R"({"objects": [{"prefab": "prefabs/crate.json", "overrides": {"Lid/Knob": {}}}]})",
         "t.json: /objects/0/overrides/Lid~1Knob: no object \"Lid/Knob\" in the instance of "
         "\"prefabs/crate.json\""},
        {"override of a missing component",
         R"({"objects": [{"prefab": "prefabs/crate.json", "overrides": {"Light": {"Probe[2]": {}}}}]})",
         "t.json: /objects/0/overrides/Light/Probe[2]: object \"Light\" has 2 components of type "
         "\"Probe\", none at index 2"},
        {"override of the same component twice",
         R"({"objects": [{"prefab": "prefabs/crate.json",
             "overrides": {"Light": {"Probe": {}, "Probe[0]": {"count": 1}}}}]})",
         "t.json: /objects/0/overrides/Light/Probe[0]: component overridden twice"},
        {"bad override value",
         R"({"objects": [{"prefab": "prefabs/crate.json", "overrides": {"": {"Probe": {"speed": []}}}}]})",
         "t.json: /objects/0/overrides//Probe/speed: expected a number, found array"},
        {"prefab holding two objects", R"({"objects": [{"prefab": "scenes/sample.json"}]})",
         "scenes/sample.json: /objects: a prefab holds exactly one object, found 3"},
    };
    // A new engine for each case, so that anything a failed load left behind is blamed on the
    // right input.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine e;
        auto r = loadText(e, c.text);
        EXPECT_FALSE(r.ok());
        bool found = false;
        // One bad input may give several errors; it is enough that one of them contains the
        // expected text.
        for (const auto& err : r.errors) found = found || err.find(c.error) != std::string::npos;
        EXPECT_TRUE(found) << "expected: " << c.error << "\ngot:" << errorsOf(r);
        // Checked without running a frame: the load has to undo its work before it returns.
        EXPECT_TRUE(e.rootObjects().empty());
        EXPECT_TRUE(r.roots.empty());
    }
}

// The same 83 levels as in the "too deep" case, but built from bare objects, so that the path is
// made of equal steps and can be counted.
TEST_F(SceneFileTest, TooDeepErrorNamesTheJsonPath) {
    std::string deep = "{}";
    for (int i = 0; i < 40; ++i) deep = "{\"children\": [" + deep + "]}";
    Engine e;
    auto r = loadText(e, "{\"objects\": [" + deep + "]}");
    // The load stops at the first level that is too deep; the levels below must not add errors of
    // their own.
    ASSERT_EQ(r.errors.size(), 1u);
    std::string expectedPath = "/objects/0";
    while (expectedPath.size() < 200) expectedPath += "/children/0";
    // 64 levels: the document, "objects", then 31 objects with their "children" arrays.
    std::string path = "/objects/0";
    // Object 31 with its array fills level 64. Going 31 steps down from the first object gives
    // object 32, the first one on level 65, and that is where the error must point.
    for (int i = 0; i < 31; ++i) path += "/children/0";
    EXPECT_EQ(r.errors[0], "t.json: " + path + ": nesting deeper than 64 levels");
}

TEST_F(SceneFileTest, LimitsOnSizeAndObjectCount) {
    Engine e;
    options.maxFileBytes = 64;
    // Blanks are no valid JSON either, so getting only the size error shows that the size is
    // checked before the text is parsed.
    auto r = loadText(e, std::string(65, ' '));
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0], "t.json: file of 65 bytes is larger than the limit of 64");

    // Raised again, otherwise the next text would fail on its size and never reach the object
    // limit.
    options.maxFileBytes = 1 << 20;
    // The first crate takes 3 of the 5. The second crate's root and first child make 5, so its
    // second child is the sixth object, hence the place /objects/0/children/1 in the prefab file.
    options.maxObjects = 5;
    // Each crate is 3 objects: the second one goes over.
    r = loadText(
        e, R"({"objects": [{"prefab": "prefabs/crate.json"}, {"prefab": "prefabs/crate.json"}]})");
    EXPECT_FALSE(r.ok());
    EXPECT_NE(errorsOf(r).find("prefabs/crate.json: /objects/0/children/1: more than 5 objects"),
              std::string::npos)
        << errorsOf(r);
    EXPECT_TRUE(e.rootObjects().empty());

    // The crate holds four components, each instance counted anew.
    options.maxObjects = 100;
    // The first crate uses four components and the next two bring the count to six. The seventh is
    // the first component on the second crate's second child. The object limit was raised to 100
    // so that the nine objects here cannot trip it first.
    options.maxComponents = 6;
    r = loadText(e,
                 R"({"objects": [{"prefab": "prefabs/crate.json"}, {"prefab": "prefabs/crate.json"},
                                    {"prefab": "prefabs/crate.json"}]})");
    EXPECT_NE(
        errorsOf(r).find("prefabs/crate.json: /objects/0/children/1/components/0: more than 6 "
                         "components"),
        std::string::npos)
        << errorsOf(r);
    EXPECT_TRUE(e.rootObjects().empty());
}

// Gives 200,001 faulty entries and allows at most 201 errors back, so a broken file cannot fill
// memory with messages. The first fault must still head the list.
TEST_F(SceneFileTest, AMillionBadEntriesKeepAShortList) {
    std::string bad = "[\"x\"";
    for (int i = 0; i < 200000; ++i) bad += ",\"x\"";
    bad += "]";
    Engine e;
    auto r = loadText(e, R"({"objects": [{"components": [{"type": "Probe", "fields": {"list": )" +
                             bad + "}}]}]}");
    EXPECT_FALSE(r.ok());
    EXPECT_LE(r.errors.size(), 201u);
    EXPECT_EQ(r.errors[0],
              "t.json: /objects/0/components/0/fields/list/0: expected an integer, found string");
}

// Undoing a failed load must cost in proportion to what it undoes: one at a time, each
// object removed went through every list of the engine again, and a file failing at object
// 100,001 took a minute to clean up.
TEST_F(SceneFileTest, UndoingAFailedLoadCostsInProportionToItsSize) {
    const std::size_t n = 3000;
    std::string text = "{\"objects\": [";
    // The loop runs to n inclusive and writes 3001 objects, one over the limit. The fault
    // therefore comes last, when there are 3000 objects to undo.
    for (std::size_t i = 0; i <= n; ++i) text += i ? ", {\"name\": \"o\"}" : "{\"name\": \"o\"}";
    text += "]}";
    options.maxObjects = n;
    Engine e;
    GameObject& holder = e.createObject("Holder");  // they pile up among its children
    options.parent = &holder.transform();
    // The counter keeps running for the life of the engine, so only the difference across the load
    // counts. Counting steps and not time keeps the result independent of the machine's speed.
    const std::uint64_t before = e.cleanupSteps();
    auto r = loadText(e, text);
    ASSERT_FALSE(r.ok());
    // Indexes start at 0, so /objects/3000 is the 3001st object. Using at() makes an empty list
    // fail the test with an exception instead of reading out of bounds.
    EXPECT_EQ(r.errors.at(0), "t.json: /objects/3000: more than 3000 objects");
    EXPECT_EQ(holder.transform().childCount(), 0);
    EXPECT_EQ(e.allObjects().size(), 1u);
    // A few passes over n objects; object by object it is n * n / 2 and more.
    EXPECT_LE(e.cleanupSteps() - before, 10 * n);
}

TEST_F(SceneFileTest, MissingFileIsAnError) {
    Engine e;
    auto r = SceneFile::load(e, "scenes/none.json", options);
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0], "scenes/none.json: cannot load: no such file");
    // This path exists but is a folder, so a check for existence alone would let it through.
    r = SceneFile::load(e, "scenes", options);
    EXPECT_EQ(r.errors.at(0), "scenes: cannot load: it is a directory, not a file");
}

// ---- saving ----------------------------------------------------------------------------

TEST_F(SceneFileTest, RoundTripGivesTheSameObjectsComponentsAndFields) {
    // Both ways of saving must lead to the same live objects; only the form of the saved JSON
    // differs.
    for (bool keepLinks : {true, false}) {
        SCOPED_TRACE(keepLinks ? "prefab links kept" : "written in full");
        saveOptions.keepPrefabLinks = keepLinks;
        Engine first;
        auto r = SceneFile::load(first, "scenes/sample.json", options);
        ASSERT_TRUE(r.ok()) << errorsOf(r);
        Json saved = SceneFile::save(first, saveOptions);

        Engine second;
        auto r2 = SceneFile::loadText(second, saved.dump(2), "saved.json", options);
        ASSERT_TRUE(r2.ok()) << errorsOf(r2) << "\n" << saved.dump(2);
        EXPECT_TRUE(r2.warnings.empty());
        // Pointers differ between two engines, so the comparison goes through descriptions made
        // with the registry.
        EXPECT_TRUE(sameJson(describe(first, registry), describe(second, registry)));
        // And again: a saved scene saves as itself.
        EXPECT_TRUE(sameJson(saved, SceneFile::save(second, saveOptions)));

        // The box is the second root, as in the source file, so this also relies on the saved
        // order.
        const Json& box = saved["objects"][1];
        if (keepLinks) {
            EXPECT_EQ(box["prefab"], "prefabs/crate.json");
            EXPECT_EQ(box["id"], "box");
            // Only what the instance changed: the overrides of the file, nothing else.
            EXPECT_EQ(box["overrides"],
                      Json::parse(R"({"": {"Probe": {"speed": 3.0, "target": "sign"}},
                                      "Light": {"active": true, "Probe[1]": {"count": 9}}})"));
            EXPECT_EQ(saved["objects"][2]["prefab"], "prefabs/cart.json");
            // The cart instance differs from its prefab in nothing that an override would record,
            // so the key is left out altogether and not written as an empty object.
            EXPECT_FALSE(saved["objects"][2].contains("overrides"));
        } else {
            EXPECT_FALSE(box.contains("prefab"));
            // Written in full, the crate's two children, "Lid" and "Light", appear as ordinary
            // objects.
            EXPECT_EQ(box["children"].size(), 2u);
        }
    }
}

TEST_F(SceneFileTest, ChangesMadeInPlayAreSavedAsOverridesOrInFull) {
    Engine e;
    auto r = SceneFile::load(e, "scenes/sample.json", options);
    ASSERT_TRUE(r.ok()) << errorsOf(r);
    GameObject& box = *r.roots[1];
    box.transform().find("Lid")->setLocalPosition(Vec3(0, 3, 0));
    box.transform().find("Lid")->gameObject().getComponent<Marker>();
    // Points at a component of another root, so the saved override must name it in the scene's
    // terms: by the id "level" it was loaded with.
    box.getComponent<Probe>()->peer.reset(r.roots[0]->getComponent<Probe>());
    Json saved = SceneFile::save(e, saveOptions);
    // Refers into saved, which is assigned anew further down; ov must not be used after that.
    const Json& ov = saved["objects"][1]["overrides"];
    EXPECT_TRUE(sameJson(ov["Lid"]["position"], Json::array({0, 3, 0})));
    // The empty key stands for the root object of the instance.
    EXPECT_EQ(ov[""]["Probe"]["peer"], "level");

    // A component added in play cannot be an override, nor can a child renamed to a name no
    // override path can hold: those instances are written in full.
    r.roots[2]->addComponent<Marker>();
    // Override paths split at "/", so "Li/ght" would be read as a child "ght" below "Li".
    box.transform().find("Light")->gameObject().setName("Li/ght");
    saved = SceneFile::save(e, saveOptions);
    EXPECT_FALSE(saved["objects"][2].contains("prefab"));
    EXPECT_FALSE(saved["objects"][1].contains("prefab"));
    Engine again;
    auto r2 = SceneFile::loadText(again, saved.dump(), "saved.json", options);
    ASSERT_TRUE(r2.ok()) << errorsOf(r2);
    // Dropping the prefab link may change the form of the file but not the scene: the added Marker
    // and the new name have to survive.
    EXPECT_TRUE(sameJson(describe(e, registry), describe(again, registry)));
}

// Covers the forms a saved reference can take here: a path where it finds the target, a new id
// where a path would find the wrong one, and null where the target is not saved.
TEST_F(SceneFileTest, SavedReferencesFindTheirTargetsEvenAmongNamesakes) {
    Engine e;
    GameObject& root = e.createObject("Root");
    GameObject& a = e.createObject("Twin", &root.transform());
    GameObject& b = e.createObject("Twin", &root.transform());
    GameObject& outside = e.createObject("Outside");
    Probe& p = root.addComponent<Probe>();
    p.target.reset(&b);  // "/Root/Twin" would find the first twin
    // The first twin is the one "/Root/Twin" finds, so this reference can be saved as that path.
    p.peer.reset(&a.addComponent<Probe>());
    p.anchor.reset(&outside.transform());

    LogCapture log;
    // Saves Root and what is below it, which leaves "Outside" out although the anchor points
    // there. The loss is announced by a warning.
    Json saved = SceneFile::save(root, saveOptions);
    EXPECT_TRUE(log.contains(LogLevel::Warning, "not among the saved objects, is saved as null"));
    const Json& fields = saved["objects"][0]["components"][0]["fields"];
    EXPECT_EQ(fields["peer"], "/Root/Twin");
    EXPECT_EQ(fields["target"], "ref1");
    // The generated id must be written on the target object as well, or the reference would lead
    // nowhere when loaded.
    EXPECT_EQ(saved["objects"][0]["children"][1]["id"], "ref1");
    EXPECT_TRUE(fields["anchor"].is_null());

    Engine loaded;
    auto r = SceneFile::loadText(loaded, saved.dump(), "saved.json", options);
    ASSERT_TRUE(r.ok()) << errorsOf(r);
    Probe* lp = r.roots[0]->getComponent<Probe>();
    // The second child, not merely some object named "Twin": the name is the same for both, so
    // only the position tells them apart.
    EXPECT_EQ(lp->target.get(), &r.roots[0]->transform().child(1)->gameObject());
    EXPECT_EQ(lp->peer.get(), r.roots[0]->transform().child(0)->gameObject().getComponent<Probe>());
}

TEST_F(SceneFileTest, WriteFileThenLoadItBack) {
    Engine e;
    ASSERT_TRUE(SceneFile::load(e, "scenes/sample.json", options).ok());
    std::string dir = test::tempDir("scenefile");
    std::string path = dir + "/out.json";
    std::string why;
    ASSERT_TRUE(SceneFile::writeFile(SceneFile::save(e, saveOptions), path, &why)) << why;
    // A ".tmp" file left beside the result would mean that the write did not finish its last step.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    Engine back;
    // The prefabs named in the written file are still found under the assets root, not beside the
    // file.
    auto r = SceneFile::load(back, path, options);
    ASSERT_TRUE(r.ok()) << errorsOf(r);
    EXPECT_TRUE(sameJson(describe(e, registry), describe(back, registry)));
    // Missing folders are not created; the write returns false and gives the reason through why.
    EXPECT_FALSE(SceneFile::writeFile(Json::object(), dir + "/no/such/dir/x.json", &why));
    EXPECT_NE(why.find("cannot create"), std::string::npos) << why;
}

// ---- prefabs at run time, scenes by name --------------------------------------------------

TEST_F(SceneFileTest, PrefabInstantiatedAtRunTimeWithOverrides) {
    Engine e;
    GameObject& holder = e.createObject("Holder");
    GameObject& goal = e.createObject("Goal");
    // "/Goal" is a path from the top of the engine and reaches an object that was there before the
    // call. "root" is resolved within the new instance and ends at the crate's own Probe.
    Json overrides = Json::parse(R"({"": {"Probe": {"target": "/Goal", "peer": "root"}},
                                     "Lid": {"position": [0, 2, 0]}})");
    std::vector<std::string> errors;
    GameObject* crate = Prefab::instantiate(e, "prefabs/crate.json", &holder.transform(), overrides,
                                            &errors, &registry);
    // The error list may be empty even when the pointer is null, so it is tested before its first
    // entry is printed.
    ASSERT_NE(crate, nullptr) << (errors.empty() ? "" : errors[0]);
    EXPECT_EQ(crate->transform().parent(), &holder.transform());
    EXPECT_TRUE(crate->activeInHierarchy());
    EXPECT_EQ(crate->getComponent<Probe>()->target.get(), &goal);
    EXPECT_EQ(crate->getComponent<Probe>()->peer.get(), crate->getComponent<Probe>());
    EXPECT_EQ(crate->transform().find("Lid")->localPosition(), Vec3(0, 2, 0));

    // Saved, the instance keeps its link to the prefab.
    Json saved = SceneFile::save(holder, saveOptions);
    // The crate was never part of a scene file, so the link must have been recorded by the
    // instantiation itself.
    EXPECT_EQ(saved["objects"][0]["children"][0]["prefab"], "prefabs/crate.json");

    std::size_t before = e.allObjects().size();
    GameObject* bad =
        Prefab::instantiate(e, "prefabs/crate.json", nullptr,
                            Json::parse(R"({"Lid": {"Probe": {}}})"), &errors, &registry);
    EXPECT_EQ(bad, nullptr);
    ASSERT_EQ(errors.size(), 1u);
    // The overrides came from the caller and not from a file, so the message starts with
    // "overrides of" and the place counts from their top.
    EXPECT_EQ(errors[0],
              "overrides of prefabs/crate.json: /Lid/Probe: object \"Lid\" has 0 "
              "components of type \"Probe\", none at index 0");
    // Gives removals that were put off a frame to finish before the objects are counted.
    test::runFrames(e, 1);
    EXPECT_EQ(e.allObjects().size(), before);
    EXPECT_EQ(Prefab::instantiate(e, "prefabs/nope.json", nullptr, {}, &errors, &registry),
              nullptr);
    // The same vector served the call before. Finding the new message at the front shows that
    // errors is cleared on each call, not added to.
    EXPECT_EQ(errors.at(0), "prefabs/nope.json: cannot instantiate: no such file");
}

TEST_F(SceneFileTest, SceneBuilderLoadsByNameAndABadSceneLeavesItEmpty) {
    Engine e;
    e.scenes().add("Sample", 0, SceneFile::sceneBuilder("scenes/sample.json", &registry));
    // Adding a scene whose file does not exist is no error: the builder opens the file only when
    // the scene is loaded.
    e.scenes().add("Missing", 1, SceneFile::sceneBuilder("scenes/none.json", &registry));
    ASSERT_TRUE(e.loadSceneNow("Sample"));
    EXPECT_EQ(e.rootObjects().size(), 3u);
    EXPECT_EQ(WakeCheck::awakes, 1);
    LogCapture log;
    // Loaded by build index this time. The old scene is already gone when the builder fails, so
    // the engine ends up empty and does not go back to "Sample".
    EXPECT_FALSE(e.loadSceneNow(1));
    EXPECT_TRUE(log.contains(LogLevel::Error, "scenes/none.json: cannot load: no such file"));
    EXPECT_TRUE(e.rootObjects().empty());
    EXPECT_EQ(WakeCheck::destroys, 1);  // the sample's sign, with the old scene
}

// A bad entry is skipped and reported while the entries after it are still registered: the faults
// are at places 2 to 7, and three scenes remain.
TEST_F(SceneFileTest, SceneListRegistersItsGoodEntriesAndNamesTheBadOnes) {
    Engine e;
    std::vector<std::string> errors;
    {
        LogCapture log;
        errors = SceneFile::addScenes(e.scenes(), "scenes/list.json", &registry);
        EXPECT_TRUE(log.contains(LogLevel::Warning,
                                 "scenes/list.json: /scenes/8/colour: unknown field \"colour\""));
        EXPECT_EQ(log.count("scenes/list.json: /scenes/"), 7);  // six errors and the warning
    }
    const std::vector<std::string> expected = {
        "scenes/list.json: /scenes/2: scene \"Sample\" is listed twice",
        "scenes/list.json: /scenes/3: build index 7 is used twice",
        "scenes/list.json: /scenes/4: scene file \"scenes/none.json\" is not there",
        "scenes/list.json: /scenes/5: scene file \"../outside.json\": file paths may not leave "
        "the assets root",
        "scenes/list.json: /scenes/6: a scene needs a \"name\"",
        "scenes/list.json: /scenes/7/file: expected a string, found number",
    };
    // Compared as a whole, so the order counts too. The unknown field is only logged and must not
    // appear in this list.
    EXPECT_EQ(errors, expected);
    ASSERT_EQ(e.scenes().count(), 3);
    EXPECT_EQ(e.scenes().find("Sample")->buildIndex, 0);
    EXPECT_EQ(e.scenes().find("Again")->buildIndex, 7);
    EXPECT_EQ(e.scenes().find("Loose")->buildIndex, 8);

    // Loaded by name at the end of a frame, and by index; each load is reported.
    LogCapture log;
    ASSERT_TRUE(e.loadScene("Again"));
    // loadScene only asks for the change, which happens as the frame runs; loadSceneNow below has
    // switched by the time it returns.
    test::runFrames(e, 1);
    EXPECT_EQ(e.activeSceneName(), "Again");
    EXPECT_EQ(e.rootObjects().size(), 3u);
    EXPECT_TRUE(log.contains(LogLevel::Info,
                             "scene \"Again\" loaded from \"scenes/sample.json\" "
                             "(3 top-level objects)"));
    ASSERT_TRUE(e.loadSceneNow(8));
    EXPECT_EQ(e.activeSceneName(), "Loose");
    // The two loads woke one WakeCheck each.
    EXPECT_EQ(WakeCheck::awakes, 2);

    // A missing file and two prefab files given in place of a list: a fault of the file as a whole
    // gives one error and registers nothing.
    for (const char* bad : {"scenes/nolist.json", "prefabs/broken.json", "prefabs/loop_a.json"}) {
        SCOPED_TRACE(bad);
        Engine other;
        errors = SceneFile::addScenes(other.scenes(), bad, &registry);
        ASSERT_EQ(errors.size(), 1u);
        // Searching backwards from position 0 can match only at the start, so this tests that the
        // message begins with the file name.
        EXPECT_EQ(errors[0].rfind(bad, 0), 0u) << errors[0];
        EXPECT_EQ(other.scenes().count(), 0);
    }
}

// ---- registry and assets root -------------------------------------------------------------

TEST_F(SceneFileTest, RegistryNamesTypesAndTheirFields) {
    // The names come back in alphabetical order.
    EXPECT_EQ(registry.names(), (std::vector<std::string>{"Marker", "Probe", "WakeCheck"}));
    Engine e;
    GameObject& o = e.createObject("o");
    // Creates the component through the registry entry, so only the base type is known here;
    // typeNameOf has to find the name from the object's actual type.
    Component& c = registry.find("Probe")->create(o);
    EXPECT_EQ(registry.typeNameOf(c), "Probe");
    // A type that was never registered gives an empty name, not an error.
    EXPECT_EQ(registry.typeNameOf(o.addComponent<Component>()), "");
    auto fields = registry.find("Probe")->fieldNames();
    EXPECT_EQ(fields.front(), "flag");
    // Has to be raised whenever Probe gains a registered field. The check on the first name shows
    // that the fields keep an order.
    EXPECT_EQ(fields.size(), 18u);
    EXPECT_FALSE(registry.find("Marker")->hasFields());

    // An old name still loads; saving uses the first name.
    registry.add<Marker>("Beacon");
    EXPECT_EQ(registry.find("Beacon")->type, std::type_index(typeid(Marker)));
    // Both names now lead to the type Marker, and "Beacon" comes before "Marker" in the alphabet,
    // so it is the order of registration that decides.
    EXPECT_EQ(registry.typeNameOf(o.addComponent<Marker>()), "Marker");

    LogCapture log;
    // Neither name could be told apart in overrides: "position" is the key for an object's place
    // there, and "[0]" picks one of several components of a type. Both are refused with a log
    // message and stay unregistered.
    registry.add<Marker>("position");
    registry.add<Marker>("Wheel[0]");
    EXPECT_EQ(registry.find("position"), nullptr);
    EXPECT_EQ(registry.find("Wheel[0]"), nullptr);
    EXPECT_EQ(log.count("cannot be used in scene files"), 2);
}

TEST_F(SceneFileTest, AssetsRootComesFromTheEnvironmentFirst) {
    ::setenv("SKYWAY_ASSETS", "/somewhere/assets", 1);
    // SetUp had already set another value, so this also shows that the variable is read on each
    // call and not remembered from the first.
    EXPECT_EQ(assetsRoot(), "/somewhere/assets");
    EXPECT_EQ(assetPath("prefabs/car.json"), "/somewhere/assets/prefabs/car.json");
    // An absolute path is passed through without the root in front.
    EXPECT_EQ(assetPath("/abs/x.json"), "/abs/x.json");
    // Unset or empty, it falls back to an "assets" folder beside the program or in the
    // source tree.
    for (bool empty : {false, true}) {
        // An empty value counts as unset. Taken literally it would turn "prefabs/car.json" into a
        // path from the root of the file system.
        if (empty)
            ::setenv("SKYWAY_ASSETS", "", 1);
        else
            ::unsetenv("SKYWAY_ASSETS");
        std::string root = assetsRoot();
        EXPECT_NE(root, "/somewhere/assets");
        // Only the last folder name is checked, since the place of the fallback depends on where
        // the test program was built.
        EXPECT_EQ(std::filesystem::path(root).filename(), "assets") << root;
    }
}

}  // namespace
}  // namespace sky
