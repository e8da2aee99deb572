#include "app/GameRun.h"

#include <cstdio>

#include "app/CommandLine.h"
#include "app/GameHost.h"
#include "platform/ads/DesktopAdvertSdk.h"
#include "platform/core/Engine.h"

namespace sky {

int runGame(const Options& options) {
    GameHost host;
    std::string error;
    if (!host.start(options, error)) {
        std::fprintf(stderr, "skyway: %s\n", error.c_str());
        return 1;
    }
    // The desktop's own adverts stand in for a phone's advert network.
    host.engine().addSystem<DesktopAdvertSdk>(host.engine());
    return host.run();
}

}  // namespace sky
