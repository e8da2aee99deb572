#pragma once
// The `skyway` command line.
#include <optional>
#include <string>
#include <vector>

namespace sky {

struct Options {
    bool headless = false;
    bool help = false;
    bool version = false;
    std::string scene;                 ///< empty: the first scene of the build
    std::optional<long long> frames;   ///< run this many frames, then exit 0
    std::optional<double> seconds;     ///< run this much game time, then exit 0
    unsigned long long seed = 1;
    std::optional<std::string> prefs;  ///< stored preferences file
};

/// Parses argv (without the program name). On a bad command line returns false with a
/// message naming the offending argument.
bool parseCommandLine(const std::vector<std::string>& args, Options& out, std::string& error);
std::string usageText();

/// main(): parse, set up the engine and run.
int runSkyway(int argc, char** argv);

}  // namespace sky
