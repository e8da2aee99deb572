#include "support/TestSupport.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/core/Engine.h"

namespace sky::test {

void runFrames(Engine& engine, int frames, float dt) {
    for (int i = 0; i < frames; ++i) engine.runFrame(dt);
}

void runSeconds(Engine& engine, float seconds, float dt) {
    int frames = static_cast<int>(std::ceil(seconds / dt - 1e-4f));
    runFrames(engine, frames, dt);
}

std::string sourcePath(const std::string& relative) {
    return std::string(SKYWAY_SOURCE_DIR) + "/" + relative;
}

namespace {

// The folders a test program made, removed when it ends: a day of runs would otherwise fill
// the disk. Only by the process that made them (a forked child ends too), and not at all
// with SKYWAY_KEEP_TEST_FILES set, for looking at what a run wrote.
struct MadeFolders {
    const pid_t owner = ::getpid();
    std::vector<std::filesystem::path> folders;
    ~MadeFolders() {
        if (::getpid() != owner || std::getenv("SKYWAY_KEEP_TEST_FILES")) return;
        for (const auto& f : folders) {
            std::error_code ec;
            std::filesystem::remove_all(f, ec);
        }
    }
};

MadeFolders& madeFolders() {
    static MadeFolders made;
    return made;
}

}  // namespace

std::string tempDir(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() /
               ("skyway-test-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    madeFolders().folders.push_back(dir);
    return dir.string();
}

}  // namespace sky::test
