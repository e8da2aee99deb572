#include "app/CommandLine.h"

namespace sky {
int runSkyway(int, char**) { return 0; }
}  // namespace sky
