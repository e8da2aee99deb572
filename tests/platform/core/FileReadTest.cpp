// Files from outside the program: every reader takes only regular files within its limit, and
// the names a data file holds stay inside the assets root.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "SceneTestComponents.h"
#include "platform/audio/AudioClips.h"
#include "platform/audio/AudioComponents.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/WavFile.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/FileRead.h"
#include "platform/core/Log.h"
#include "platform/core/PrefsStore.h"
#include "platform/core/SceneFile.h"
#include "support/TestSupport.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

// Creates missing parent folders and replaces any earlier content. Binary mode keeps the byte
// count equal to the text's length, which the size-limit test depends on.
void writeText(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// Joins error lines for a failure message, so a wrong error count also shows what the errors were.
std::string allOf(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += "\n  " + l;
    return s;
}

/// Points SKYWAY_ASSETS at a folder of its own for one test.
class AssetsRootTest : public ::testing::Test {
protected:
    // Prepares the folders, the variable and the registry before each test body. The old value is
    // copied into a string first, because the pointer from getenv may stop being valid once setenv
    // changes the environment.
    void SetUp() override {
        const char* old = std::getenv("SKYWAY_ASSETS");
        if (old) oldAssets_ = old;
        root_ = test::tempDir(std::string("assets-") + testName());
        // Holds the targets that names below the root must not reach. The climbing paths in the
        // clip test go up from the root and down into this folder by its name, so they rely on
        // both folders having the same parent.
        outside_ = test::tempDir(std::string("outside-") + testName());
        ::setenv("SKYWAY_ASSETS", root_.c_str(), 1);
        test::registerSceneTestComponents(registry_);
        registerAudioComponents(registry_);
        // The options only point at the fixture's registry, so the component types have to be
        // registered in it before a scene is loaded.
        options_.registry = &registry_;
        options_.log = false;
        // Cleared here and again in TearDown, so that a clip loaded under one test's root is not
        // carried into the next one.
        AudioClips::clear();
    }
    void TearDown() override {
        // An unset variable and one set to an empty string are different states; the optional
        // tells them apart, and each is put back as it was.
        if (oldAssets_)
            ::setenv("SKYWAY_ASSETS", oldAssets_->c_str(), 1);
        else
            ::unsetenv("SKYWAY_ASSETS");
        AudioClips::clear();
        fs::remove_all(root_);
        fs::remove_all(outside_);
    }
    static const char* testName() {
        return ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }

    fs::path root_;
    fs::path outside_;
    ComponentRegistry registry_;
    SceneLoadOptions options_;

private:
    std::optional<std::string> oldAssets_;
};

// ---- special files ---------------------------------------------------------------------

/// A kind of file no reader may take, made at `path` (or found elsewhere: a device).
struct SpecialFile {
    const char* what;
    // Takes the path a test would like and returns the one to open. The two differ only for the
    // device, which ignores its argument, so callers that open the file directly must use the
    // result.
    std::function<fs::path(const fs::path& path)> make;
    std::string rule;  ///< how every reader words the refusal
};

std::vector<SpecialFile> specialFiles() {
    return {
        {"directory",
         [](const fs::path& p) {
             // Creating the child also creates `p` itself as a directory, and a non-empty one.
             fs::create_directories(p / "inside");
             return p;
         },
         "it is a directory, not a file"},
        // No writer: opening it the usual way waits for one, and start-up hangs.
        {"FIFO",
         [](const fs::path& p) {
             fs::create_directories(p.parent_path());
             EXPECT_EQ(::mkfifo(p.c_str(), 0600), 0);
             return p;
         },
         "it is a FIFO (named pipe), not a regular file; only regular files are read"},
        // Endless: read the usual way it takes all the memory there is.
        {"device", [](const fs::path&) { return fs::path("/dev/zero"); },
         "it is a character device, not a regular file; only regular files are read"},
        // Sparse, so it costs no disk.
        {"too large",
         [](const fs::path& p) {
             writeText(p, "{}");
             // Grows the two-byte file to 4194305 bytes, one more than the limit, so the check is
             // tested right at its edge.
             fs::resize_file(p, kMaxDataFileBytes + 1);
             return p;
         },
         "it is larger than the limit of 4194304 bytes (4 MiB)"},
    };
}

// Runs each kind of special file past four readers: scene, scene list, prefab and preferences. All
// four must give the same rule text after their own prefix, and none may leave objects or scenes
// behind.
TEST_F(AssetsRootTest, EveryReaderRefusesSpecialAndOversizedFilesNamingTheRule) {
    // Applies to the scene and prefab loads, which take these options. The scene list and the
    // preferences store are given no limit here, yet must quote the same one.
    options_.maxFileBytes = kMaxDataFileBytes;
    int n = 0;
    for (const SpecialFile& f : specialFiles()) {
        SCOPED_TRACE(f.what);
        // Numbers the files by kind, as in scene0.json to scene3.json, so that one kind's
        // leftovers do not stand in the way of the next.
        const std::string id = std::to_string(n++);
        {
            const fs::path p = f.make(outside_ / ("scene" + id + ".json"));
            Engine e;
            SceneLoadResult r = SceneFile::load(e, p.string(), options_);
            // An ASSERT leaves the test at once, so errors[0] below is not read from an empty
            // list.
            ASSERT_EQ(r.errors.size(), 1u) << allOf(r.errors);
            EXPECT_EQ(r.errors[0], p.string() + ": cannot load: " + f.rule);
            EXPECT_TRUE(e.rootObjects().empty());
        }
        {
            const fs::path p = f.make(outside_ / ("list" + id + ".json"));
            SceneRegistry scenes;
            LogCapture log;
            const auto errors = SceneFile::addScenes(scenes, p.string(), &registry_);
            ASSERT_EQ(errors.size(), 1u) << allOf(errors);
            EXPECT_EQ(errors[0], p.string() + ": cannot read the scene list: " + f.rule);
            EXPECT_EQ(scenes.count(), 0);
        }
        // `what` is a plain char pointer; making one side a std::string compares the text and not
        // the addresses.
        if (f.what != std::string("device")) {  // only a link would bring one into the root
            // The returned path is not needed: the scene names the prefab relative to the root,
            // for example prefabs/special0.json for the directory.
            f.make(root_ / "prefabs" / ("special" + id + ".json"));
            Engine e;
            SceneLoadResult r = SceneFile::loadText(
                e, R"({"objects": [{"prefab": "prefabs/special)" + id + R"(.json"}]})", "t.json",
                options_);
            ASSERT_FALSE(r.ok());
            EXPECT_EQ(r.errors[0],
                      "t.json: /objects/0/prefab: cannot instantiate prefab "
                      "\"prefabs/special" +
                          id + ".json\": " + f.rule);
            EXPECT_TRUE(e.rootObjects().empty());
        }
        {
            const fs::path p = f.make(outside_ / ("prefs" + id + ".json"));
            // Has to exist before the store does, because the store reads its file and reports on
            // it while being constructed.
            LogCapture log;
            PrefsStore store(p);
            ASSERT_EQ(log.lines().size(), 1u);
            const std::string& line = log.lines()[0].text;
            // The oversized file is still a regular one, so it is renamed out of the way and the
            // store starts afresh. The other kinds stay where they are, and the store gives up
            // saving for the session.
            if (f.what == std::string("too large")) {
                // Kept for whoever wants it, as any damaged store is.
                EXPECT_EQ(line, "preferences file " + p.string() +
                                    " is larger than the limit of 4194304 bytes (4 MiB); moved "
                                    "aside to " +
                                    p.string() + ".corrupt-1; starting empty");
            } else {
                EXPECT_EQ(line, "preferences file " + p.string() + " is refused (" + f.rule +
                                    "); starting empty; changes will not be saved this session");
            }
            // Whatever happened to the file, the store must go on working in memory: a value set
            // now can be read back.
            store.setInt("C", 1);
            EXPECT_EQ(store.getInt("C", 0), 1);
            if (f.what == std::string("FIFO")) {
                struct stat info {};
                // lstat looks at the path itself without opening it, so the check cannot hang on
                // the pipe. It comes after setInt, so that a write caused by that call would show.
                ASSERT_EQ(::lstat(p.c_str(), &info), 0);
                EXPECT_TRUE(S_ISFIFO(info.st_mode));  // not replaced by a save
            }
        }
    }
}

TEST_F(AssetsRootTest, AFileAtTheLimitIsRead) {
    // Padding after the document is still JSON; one byte more and it is refused.
    std::string text = "{\"objects\": []}";
    // The document is 15 characters long, so 49 spaces bring it to exactly 64 bytes. The limit is
    // inclusive: 64 loads, and the 65 bytes of over.json do not.
    text.resize(64, ' ');
    writeText(outside_ / "fits.json", text);
    options_.maxFileBytes = 64;
    Engine e;
    EXPECT_TRUE(SceneFile::load(e, (outside_ / "fits.json").string(), options_).ok());
    writeText(outside_ / "over.json", text + " ");
    SceneLoadResult r = SceneFile::load(e, (outside_ / "over.json").string(), options_);
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0], (outside_ / "over.json").string() +
                               ": cannot load: it is larger than the limit of 64 bytes");
}

// ---- names inside data files -----------------------------------------------------------

bool writeTone(const fs::path& file) {
    fs::create_directories(file.parent_path());
    // A tenth of a second of one channel at 22050 Hz. The clip test checks for these 2205 frames
    // to see that the file was really decoded.
    std::vector<float> samples(2205, 0.25f);
    std::string error;
    return writeWav16(file.string(), samples.data(), samples.size(), 1, 22050, error);
}

// Builds a scene with one AudioSource. Dumping the name through Json quotes and escapes it, so
// even a control byte arrives as valid JSON and the clip check, not the parser, has to refuse it.
std::string clipScene(const std::string& clip) {
    return R"({"objects": [{"name": "Speaker", "components": [{"type": "AudioSource",
        "fields": {"playOnAwake": false, "clip": )" +
           Json(clip).dump() + "}}]}]}";
}

// An asset name may not lead out of the root by any road, and the answer is the same whether
// or not there is a file at the end of it: an error never tells what lies outside.
TEST_F(AssetsRootTest, ClipPathsStayInsideTheAssetsRoot) {
    ASSERT_TRUE(writeTone(outside_ / "tone.wav"));
    ASSERT_TRUE(writeTone(root_ / "sounds" / "tone.wav"));
    fs::create_directory_symlink(outside_, root_ / "elsewhere");
    fs::create_symlink(outside_ / "tone.wav", root_ / "sounds" / "stolen.wav");
    // A relative link target is resolved from the link's own folder: from sounds, the first step
    // up reaches the root and the second its parent, where the outside folder is expected.
    fs::create_symlink("../../" + outside_.filename().string() + "/tone.wav",
                       root_ / "sounds" / "climbs.wav");
    // Both ends of this link lie inside the root, so it must load; links as such are not
    // forbidden.
    fs::create_symlink("tone.wav", root_ / "sounds" / "alias.wav");
    ASSERT_EQ(::mkfifo((root_ / "sounds" / "pipe.wav").c_str(), 0600), 0);
    const std::string out = outside_.string();
    // Points at the exact field within the scene, so an error must name both the place and the
    // cause.
    const std::string where = "t.json: /objects/0/components/0/fields/clip: ";
    const std::string leaves = "it leads out of the assets root through a symbolic link";
    struct Case {
        const char* what;
        std::string clip;
        std::string error;  ///< empty: loads
    };
    // Names that lead outside come in pairs, with and without a file at the end, and both halves
    // expect the same wording. The control-bytes case holds a raw escape byte, which the message
    // must show as the visible text \x1B.
    const std::vector<Case> cases = {
        {"inside", "sounds/tone.wav", ""},
        {"a link inside", "sounds/alias.wav", ""},
        {"absolute, there", out + "/tone.wav",
         "sound file \"" + out + "/tone.wav\": file paths are relative to the assets root"},
        {"absolute, not there", out + "/none.wav",
         "sound file \"" + out + "/none.wav\": file paths are relative to the assets root"},
        {"climbing, there", "../" + outside_.filename().string() + "/tone.wav",
         "sound file \"../" + outside_.filename().string() +
             "/tone.wav\": file paths may not leave the assets root"},
        {"climbing, not there", "../" + outside_.filename().string() + "/none.wav",
         "sound file \"../" + outside_.filename().string() +
             "/none.wav\": file paths may not leave the assets root"},
        {"through a folder link, there", "elsewhere/tone.wav",
         "sound file \"elsewhere/tone.wav\": " + leaves},
        {"through a folder link, not there", "elsewhere/none.wav",
         "sound file \"elsewhere/none.wav\": " + leaves},
        {"a file link out", "sounds/stolen.wav", "sound file \"sounds/stolen.wav\": " + leaves},
        {"a relative link that climbs out", "sounds/climbs.wav",
         "sound file \"sounds/climbs.wav\": " + leaves},
        {"missing inside", "sounds/none.wav", "sound file \"sounds/none.wav\": no such file"},
        {"a FIFO inside", "sounds/pipe.wav",
         "sound file \"sounds/pipe.wav\": it is a FIFO (named pipe), not a regular file; only "
         "regular files are read"},
        {"control bytes", "horn\x1b[2J",
         "expected a sound library name (letters, digits, '_' and '-') or a file path below the "
         "assets root, found \"horn\\x1B[2J\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine e;
        SceneLoadResult r = SceneFile::loadText(e, clipScene(c.clip), "t.json", options_);
        if (c.error.empty()) {
            if (!r.ok()) {
                // Records the failure and goes on to the next case, since without a loaded root
                // the checks below would have nothing to look at.
                ADD_FAILURE() << allOf(r.errors);
                continue;
            }
            auto* source = r.roots.at(0)->getComponent<AudioSource>();
            ASSERT_NE(source->clip(), nullptr);
            EXPECT_EQ(source->clip()->sampleFrames(), 2205);
            // Written back the way it is read: by its name below the root.
            Json saved = SceneFile::save(e, {&registry_});
            // Holds for the alias as well: a clip loaded as sounds/alias.wav is saved under the
            // name of the file the link leads to.
            EXPECT_EQ(saved["objects"][0]["components"][0]["fields"]["clip"], "sounds/tone.wav")
                << saved.dump();
        } else {
            // Comparing the whole list also proves that there is just one error, with nothing
            // added about the outside file.
            EXPECT_EQ(r.errors, std::vector<std::string>{where + c.error});
            EXPECT_TRUE(e.rootObjects().empty());
        }
    }
}

TEST_F(AssetsRootTest, PrefabsAndSceneListEntriesStayInsideTheAssetsRootToo) {
    // The same content lies outside and inside the root, so only the location can explain why one
    // is refused and the other loads.
    writeText(outside_ / "crate.json", R"({"objects": [{"name": "Crate"}]})");
    writeText(root_ / "prefabs" / "crate.json", R"({"objects": [{"name": "Crate"}]})");
    fs::create_directory_symlink(outside_, root_ / "elsewhere");
    fs::create_symlink(outside_ / "crate.json", root_ / "prefabs" / "stolen.json");
    const std::string leaves = "it leads out of the assets root through a symbolic link";
    // Covers a folder link with a file behind it, the same link with none, and a link to a single
    // file; all three get the same answer.
    for (const char* prefab :
         {"elsewhere/crate.json", "elsewhere/none.json", "prefabs/stolen.json"}) {
        SCOPED_TRACE(prefab);
        Engine e;
        SceneLoadResult r = SceneFile::loadText(
            e, std::string(R"({"objects": [{"prefab": ")") + prefab + "\"}]}", "t.json", options_);
        ASSERT_EQ(r.errors.size(), 1u) << allOf(r.errors);
        EXPECT_EQ(r.errors[0], "t.json: /objects/0/prefab: cannot instantiate prefab \"" +
                                   std::string(prefab) + "\": " + leaves);
        EXPECT_TRUE(e.rootObjects().empty());
    }
    // The counterpart to the refusals: a plain prefab below the root still loads with the same
    // options.
    Engine e;
    EXPECT_TRUE(SceneFile::loadText(e, R"({"objects": [{"prefab": "prefabs/crate.json"}]})",
                                    "t.json", options_)
                    .ok());

    // The list itself is named relative to the root. Its entries count from 0, so the two bad ones
    // are reported as /scenes/1 and /scenes/2.
    writeText(root_ / "scenes" / "list.json", R"({"scenes": [
        {"name": "In", "file": "prefabs/crate.json"},
        {"name": "Out", "file": "elsewhere/crate.json"},
        {"name": "Nowhere", "file": "elsewhere/none.json"}]})");
    SceneRegistry scenes;
    LogCapture log;
    const std::vector<std::string> expected = {
        "scenes/list.json: /scenes/1: scene file \"elsewhere/crate.json\": " + leaves,
        "scenes/list.json: /scenes/2: scene file \"elsewhere/none.json\": " + leaves,
    };
    EXPECT_EQ(SceneFile::addScenes(scenes, "scenes/list.json", &registry_), expected);
    // Entries are judged one by one: the two refused ones do not cost the list its good entry,
    // "In".
    EXPECT_EQ(scenes.count(), 1);
}

}  // namespace
}  // namespace sky
