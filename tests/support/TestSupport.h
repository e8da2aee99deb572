#pragma once
#include <string>

namespace sky {
class Engine;
namespace test {

/// Runs `frames` frames of `dt` seconds of real time each.
void runFrames(Engine& engine, int frames, float dt = 1.0f / 60.0f);
/// Runs frames until `seconds` of real time have passed.
void runSeconds(Engine& engine, float seconds, float dt = 1.0f / 60.0f);
/// Absolute path of a file in the source tree.
std::string sourcePath(const std::string& relative);
/// A fresh empty directory for one test, removed when the test program ends (kept with
/// SKYWAY_KEEP_TEST_FILES set; the picture tests also keep theirs in SKYWAY_PICTURE_DIR).
std::string tempDir(const std::string& name);

}  // namespace test
}  // namespace sky
