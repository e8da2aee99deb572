// Files from outside the program: every reader takes only regular files within its limit.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "SceneTestComponents.h"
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

void writeText(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

std::string allOf(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += "\n  " + l;
    return s;
}

/// Points SKYWAY_ASSETS at a folder of its own for one test.
class AssetsRootTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("SKYWAY_ASSETS");
        if (old) oldAssets_ = old;
        root_ = test::tempDir(std::string("assets-") + testName());
        outside_ = test::tempDir(std::string("outside-") + testName());
        ::setenv("SKYWAY_ASSETS", root_.c_str(), 1);
        test::registerSceneTestComponents(registry_);
        options_.registry = &registry_;
        options_.log = false;
    }
    void TearDown() override {
        if (oldAssets_)
            ::setenv("SKYWAY_ASSETS", oldAssets_->c_str(), 1);
        else
            ::unsetenv("SKYWAY_ASSETS");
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
    std::function<fs::path(const fs::path& path)> make;
    std::string rule;  ///< how every reader words the refusal
};

std::vector<SpecialFile> specialFiles() {
    return {
        {"directory",
         [](const fs::path& p) {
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
             fs::resize_file(p, kMaxDataFileBytes + 1);
             return p;
         },
         "it is larger than the limit of 4194304 bytes (4 MiB)"},
    };
}

TEST_F(AssetsRootTest, EveryReaderRefusesSpecialAndOversizedFilesNamingTheRule) {
    options_.maxFileBytes = kMaxDataFileBytes;
    int n = 0;
    for (const SpecialFile& f : specialFiles()) {
        SCOPED_TRACE(f.what);
        const std::string id = std::to_string(n++);
        {
            const fs::path p = f.make(outside_ / ("scene" + id + ".json"));
            Engine e;
            SceneLoadResult r = SceneFile::load(e, p.string(), options_);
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
        if (f.what != std::string("device")) {  // only a link would bring one into the root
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
            LogCapture log;
            PrefsStore store(p);
            ASSERT_EQ(log.lines().size(), 1u);
            const std::string& line = log.lines()[0].text;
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
            store.setInt("C", 1);
            EXPECT_EQ(store.getInt("C", 0), 1);
            if (f.what == std::string("FIFO")) {
                struct stat info {};
                ASSERT_EQ(::lstat(p.c_str(), &info), 0);
                EXPECT_TRUE(S_ISFIFO(info.st_mode));  // not replaced by a save
            }
        }
    }
}

TEST_F(AssetsRootTest, AFileAtTheLimitIsRead) {
    // Padding after the document is still JSON; one byte more and it is refused.
    std::string text = "{\"objects\": []}";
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

}  // namespace
}  // namespace sky
