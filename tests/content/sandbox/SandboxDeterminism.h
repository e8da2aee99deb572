#pragma once
// The determinism check's fixed run: the sandbox on the shared test course, headless, with a
// scripted drive (launch, a right-hand bend, a handbrake flick, hard braking, a left-hand
// pull away) and fixed 60 Hz frames; the result is the hash of every body's state.
#include <cstdint>

namespace sky::test {

struct DeterminismRun {
    int frames = 480;
    /// Scales the script's steering; another value must give another hash.
    float steering = 1.0f;
};

/// Runs the scene and returns SandboxStateHash at its end; 0 when the scene did not build.
std::uint64_t RunSandboxDeterminism(const DeterminismRun& run = {});

}  // namespace sky::test
