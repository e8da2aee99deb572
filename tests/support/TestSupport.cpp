#include "support/TestSupport.h"

#include <unistd.h>

#include <cmath>
#include <filesystem>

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

std::string tempDir(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() /
               ("skyway-test-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

}  // namespace sky::test
