// A damaged scene file must never take the game down: every cut-off copy and a few thousand
// copies with one byte changed either load (and then save and load again alike) or fail with
// errors that name the file and a real place in it, leaving nothing behind.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "SceneTestComponents.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/core/SceneFile.h"
#include "support/TestSupport.h"

namespace sky {
namespace {

using test::WakeCheck;

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class SceneFileDamageTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("SKYWAY_ASSETS");
        hadAssets_ = old != nullptr;
        if (old) oldAssets_ = old;
        std::string root = test::sourcePath("tests/platform/core/data");
        ::setenv("SKYWAY_ASSETS", root.c_str(), 1);
        test::registerSceneTestComponents(registry_);
        options_.registry = &registry_;
        options_.log = false;
        saveOptions_.registry = &registry_;
        scene_ = readText(root + "/scenes/sample.json");
        ASSERT_GT(scene_.size(), 500u);
        // The prefabs the sample uses: their errors name them, and places in them.
        for (const char* prefab : {"prefabs/crate.json", "prefabs/cart.json"})
            files_[prefab] = readText(root + "/" + prefab);
    }
    void TearDown() override {
        if (hadAssets_)
            ::setenv("SKYWAY_ASSETS", oldAssets_.c_str(), 1);
        else
            ::unsetenv("SKYWAY_ASSETS");
    }

    // Whether `place` ("line L, column C" or a JSON path) is somewhere in `text`.
    static bool placeIsIn(std::string_view place, const std::string& text) {
        if (place.rfind("line ", 0) == 0) {
            unsigned line = 0, column = 0;
            if (std::sscanf(std::string(place).c_str(), "line %u, column %u", &line, &column) != 2)
                return false;
            std::size_t begin = 0;
            for (unsigned l = 1; l < line; ++l) {
                begin = text.find('\n', begin);
                if (begin == std::string::npos) return false;
                ++begin;
            }
            std::size_t end = std::min(text.find('\n', begin), text.size());
            return line >= 1 && column >= 1 && column <= end - begin + 1;
        }
        if (place == "/") return true;
        // Messages show control bytes as \xNN; the key in the file holds the byte.
        std::string key;
        for (std::size_t i = 0; i < place.size(); ++i) {
            if (place.substr(i, 2) == "\\x" && i + 4 <= place.size() &&
                std::isxdigit(static_cast<unsigned char>(place[i + 2])) &&
                std::isxdigit(static_cast<unsigned char>(place[i + 3]))) {
                key +=
                    static_cast<char>(std::stoi(std::string(place.substr(i + 2, 2)), nullptr, 16));
                i += 3;
            } else {
                key += place[i];
            }
        }
        // Duplicate keys are an error of ours, not of the parser's, so a lenient parse still
        // holds every key a message can name.
        Json doc = Json::parse(text, nullptr, false);
        if (doc.is_discarded()) return false;
        try {
            return doc.contains(Json::json_pointer(std::string(place))) ||
                   doc.contains(Json::json_pointer(key));
        } catch (const std::exception&) {
            return false;
        }
    }

    // Empty when `error` reads "file: place: message" with the file one of this load's and
    // the place inside it.
    std::string checkError(const std::string& error, const std::string& text) const {
        for (unsigned char c : error)
            if (c < 0x20 || c == 0x7F) return "raw control byte in: " + error;
        std::map<std::string, const std::string*> files{{"t.json", &text}};
        for (const auto& [name, body] : files_) files[name] = &body;
        for (const auto& [name, body] : files) {
            if (error.rfind(name + ": ", 0) != 0) continue;
            std::string_view rest(error);
            rest.remove_prefix(name.size() + 2);
            // A key may itself hold ": ", so try each split.
            for (std::size_t at = rest.find(": "); at != std::string_view::npos;
                 at = rest.find(": ", at + 1))
                if (at + 2 < rest.size() && placeIsIn(rest.substr(0, at), *body)) return "";
            return "no place of " + name + " in: " + error;
        }
        return "no file named in: " + error;
    }

    // Loads `text`; empty when all went as it must.
    std::string check(const std::string& text, bool& loaded) {
        WakeCheck::awakes = 0;
        WakeCheck::destroys = 0;
        Engine e;
        SceneLoadResult r = SceneFile::loadText(e, text, "t.json", options_);
        loaded = r.ok();
        if (!r.ok()) {
            if (!e.rootObjects().empty() || !r.roots.empty()) return "a failed load left objects";
            if (WakeCheck::awakes != 0) return "a failed load woke a component";
            for (const std::string& err : r.errors)
                if (std::string why = checkError(err, text); !why.empty()) return why;
            return "";
        }
        if (e.rootObjects().size() != r.roots.size()) return "roots not reported";
        test::runFrames(e, 1);
        Json saved = SceneFile::save(e, saveOptions_);
        Engine again;
        SceneLoadResult back = SceneFile::loadText(again, saved.dump(), "saved.json", options_);
        if (!back.ok()) return "its saved form does not load:" + test::errorsOf(back);
        if (auto same =
                test::sameJson(test::describe(e, registry_), test::describe(again, registry_));
            !same)
            return std::string("its saved form loads differently: ") + same.message();
        return "";
    }

    ComponentRegistry registry_;
    SceneLoadOptions options_;
    SceneSaveOptions saveOptions_;
    std::string scene_;
    std::map<std::string, std::string> files_;

private:
    std::string oldAssets_;
    bool hadAssets_ = false;
};

TEST_F(SceneFileDamageTest, TheUndamagedFileLoads) {
    bool loaded = false;
    EXPECT_EQ(check(scene_, loaded), "");
    EXPECT_TRUE(loaded);
}

TEST_F(SceneFileDamageTest, EveryTruncationFailsClearly) {
    int failures = 0;
    for (std::size_t n = 0; n < scene_.size(); ++n) {
        bool loaded = false;
        std::string why = check(scene_.substr(0, n), loaded);
        // Only the trailing newline can go without harm.
        bool mayLoad = scene_.find_first_not_of(" \n", n) == std::string::npos;
        if (!why.empty() || (loaded && !mayLoad)) {
            ADD_FAILURE() << "cut at " << n << ": " << (why.empty() ? "loaded" : why);
            if (++failures > 10) break;
        }
    }
}

// One byte of `text` replaced by another: half the time a character that means something to
// JSON or to our files, else any byte.
std::string damaged(const std::string& text, Random& random, std::size_t& at) {
    static const std::string structural = "{}[]\":,.-+0123456789eE \\/nultrfasxyz~\x01\x7f\xc3\xff";
    std::string out = text;
    at = static_cast<std::size_t>(random.range(0, static_cast<int>(text.size())));
    while (out[at] == text[at])
        out[at] = random.value() < 0.5f ? structural[static_cast<std::size_t>(
                                              random.range(0, static_cast<int>(structural.size())))]
                                        : static_cast<char>(random.range(0, 256));
    return out;
}

std::string describeFlip(const std::string& before, const std::string& after, std::size_t at) {
    std::ostringstream s;
    s << "byte " << at << " '" << before[at] << "' -> 0x" << std::hex
      << (static_cast<unsigned>(after[at]) & 0xFF);
    return s.str();
}

TEST_F(SceneFileDamageTest, ByteFlipsLoadOrFailClearly) {
    Random random(20261223);
    int loadedCount = 0, failures = 0;
    const int flips = 4000;
    for (int i = 0; i < flips; ++i) {
        std::size_t at = 0;
        std::string text = damaged(scene_, random, at);
        bool loaded = false;
        std::string why = check(text, loaded);
        loadedCount += loaded;
        if (!why.empty()) {
            ADD_FAILURE() << describeFlip(scene_, text, at) << ": " << why;
            if (++failures > 10) break;
        }
    }
    // Some flips land in names, numbers and spaces and load; most break the syntax, a type or
    // a reference. Both kinds must have been tried for the run to mean anything.
    std::cout << loadedCount << " of " << flips << " damaged copies loaded\n";
    EXPECT_GT(loadedCount, flips / 20);
    EXPECT_LT(loadedCount, flips - flips / 20);
}

// The sample places the crate twice (once inside the cart) and its overrides reach into it,
// so a damaged crate shows up in both files' messages.
TEST_F(SceneFileDamageTest, ADamagedPrefabFailsClearlyToo) {
    namespace fs = std::filesystem;
    std::string root = test::tempDir("damaged-prefab");
    fs::copy(test::sourcePath("tests/platform/core/data"), root,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    ::setenv("SKYWAY_ASSETS", root.c_str(), 1);
    const std::string crate = files_["prefabs/crate.json"];
    Random random(4711);
    const std::size_t flips = 1500;
    int failures = 0, loadedCount = 0;
    for (std::size_t i = 0; i < crate.size() + flips; ++i) {
        std::size_t at = 0;
        bool cut = i < crate.size();
        std::string text = cut ? crate.substr(0, i) : damaged(crate, random, at);
        {
            std::ofstream out(root + "/prefabs/crate.json", std::ios::binary | std::ios::trunc);
            out << text;
        }
        files_["prefabs/crate.json"] = text;
        bool loaded = false;
        std::string why = check(scene_, loaded);
        loadedCount += loaded;
        if (cut && loaded && crate.find_first_not_of(" \n", i) != std::string::npos) why = "loaded";
        if (!why.empty()) {
            ADD_FAILURE() << (cut ? "cut at " + std::to_string(i) : describeFlip(crate, text, at))
                          << ": " << why;
            if (++failures > 10) break;
        }
    }
    EXPECT_GT(loadedCount, 0);
}

}  // namespace
}  // namespace sky
