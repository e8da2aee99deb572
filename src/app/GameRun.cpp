#include "app/GameRun.h"

#include <cstdio>

#include "app/CommandLine.h"
#include "app/GameHost.h"

namespace sky {

int runGame(const Options& options) {
    GameHost host;
    std::string error;
    if (!host.start(options, error)) {
        std::fprintf(stderr, "skyway: %s\n", error.c_str());
        return 1;
    }
    return host.run();
}

}  // namespace sky
