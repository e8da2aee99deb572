// Prints the hash of the determinism check's fixed run, so a test can compare runs made in
// separate processes. Arguments: [frames] [steering scale].
#include <cstdio>
#include <cstdlib>

#include "SandboxDeterminism.h"
#include "content/sandbox/SandboxStateHash.h"

int main(int argc, char** argv) {
    sky::test::DeterminismRun run;
    if (argc > 1) run.frames = std::atoi(argv[1]);
    if (argc > 2) run.steering = static_cast<float>(std::atof(argv[2]));
    const std::uint64_t h = sky::test::RunSandboxDeterminism(run);
    if (h == 0) return 1;
    std::printf("%s\n", sky::SandboxStateHashText(h).c_str());
    return 0;
}
