// The README is the first thing a new developer reads: the folders and files it names must
// be there, and the source folders there must be in it, so that it does not drift behind the
// code as the game grows.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

std::string readme() {
    std::ifstream in(test::sourcePath("README.md"));
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

/// The lines of the fenced block after the "## Layout" heading.
std::vector<std::string> layoutLines(const std::string& text) {
    std::vector<std::string> lines;
    const auto heading = text.find("\n## Layout");
    if (heading == std::string::npos) return lines;
    const auto open = text.find("```", heading);
    const auto close = open == std::string::npos ? open : text.find("```", open + 3);
    if (close == std::string::npos) return lines;
    std::istringstream block(text.substr(open + 3, close - open - 3));
    for (std::string line; std::getline(block, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

TEST(Readme, TheLayoutListsTheFoldersThereAreAndOnlyThose) {
    const std::vector<std::string> lines = layoutLines(readme());
    ASSERT_FALSE(lines.empty()) << "no ## Layout block in the README";
    // Folder -> its description, with the lines carried over.
    std::map<std::string, std::string> listed;
    std::string last;
    for (const std::string& line : lines) {
        if (line.front() == ' ') {
            ASSERT_FALSE(last.empty()) << "the layout starts with a carried-over line";
            listed[last] += " " + line;
            continue;
        }
        last = line.substr(0, line.find(' '));
        ASSERT_EQ(last.back(), '/') << "not a folder: " << line;
        EXPECT_TRUE(fs::is_directory(test::sourcePath(last)))
            << "the README lists " << last << ", which does not exist";
        listed[last] = line.substr(last.size());
    }
    // The tree's top-level folders, every folder of src/ and every folder inside those;
    // src/platform's many parts are named in its description instead.
    std::vector<std::string> wanted = {"assets/", "bench/", "cmake/", "fuzz/", "tests/", "tools/"};
    for (const auto& top : fs::directory_iterator(test::sourcePath("src"))) {
        if (!top.is_directory()) continue;
        const std::string name = "src/" + top.path().filename().string() + "/";
        wanted.push_back(name);
        for (const auto& inner : fs::directory_iterator(top.path())) {
            if (!inner.is_directory()) continue;
            const std::string part = inner.path().filename().string();
            if (name != "src/platform/") {
                wanted.push_back(name + part + "/");
            } else {
                EXPECT_TRUE(std::regex_search(listed[name], std::regex("[ ,:]" + part + "(,| |$)")))
                    << "the README's src/platform/ line does not name its part " << part;
            }
        }
    }
    for (const std::string& folder : wanted)
        EXPECT_TRUE(listed.count(folder)) << "the README's layout leaves out " << folder;
}

TEST(Readme, EveryPathItNamesExists) {
    // `src/...`, `assets/...` and the like, in backticks; a pattern ("levelNN") is not a path.
    const std::string text = readme();
    const std::regex path("`((?:src|assets|tools|tests|bench|fuzz|cmake|\\.ci)/[^` ]*)`");
    int checked = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), path);
         it != std::sregex_iterator(); ++it) {
        const std::string p = (*it)[1];
        if (p.find("NN") != std::string::npos) continue;
        ++checked;
        EXPECT_TRUE(fs::exists(test::sourcePath(p))) << "the README names " << p;
    }
    EXPECT_GT(checked, 5) << "the README names hardly any file: is this the right README?";
}

}  // namespace
}  // namespace sky
