#include "app/CommandLine.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>

#include "app/GameRun.h"

namespace sky {
namespace {

bool parseInteger(const std::string& text, long long min, long long& out) {
    const char* b = text.data();
    const char* e = b + text.size();
    auto [p, ec] = std::from_chars(b, e, out);
    return ec == std::errc() && p == e && out >= min;
}

bool parseUnsigned(const std::string& text, unsigned long long& out) {
    const char* b = text.data();
    const char* e = b + text.size();
    auto [p, ec] = std::from_chars(b, e, out);
    return ec == std::errc() && p == e;
}

bool parseSeconds(const std::string& text, double& out) {
    char* end = nullptr;
    errno = 0;
    out = std::strtod(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size() && errno == 0 &&
           std::isfinite(out) && out >= 0.0;
}

}  // namespace

std::string usageText() {
    return "usage: skyway [options]\n"
           "  --headless          no window and no sound device\n"
           "  --scene NAME        start in scene NAME\n"
           "  --frames N          run N frames, then exit\n"
           "  --seconds S         run S seconds of game time, then exit\n"
           "  --seed N            seed of the random numbers (default 1)\n"
           "  --prefs FILE        stored preferences file\n"
           "  --help              show this text\n"
           "  --version           show the version\n";
}

bool parseCommandLine(const std::vector<std::string>& args, Options& o, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = "option " + a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--scene") {
            if (!value(v)) return false;
            if (v.empty()) {
                error = "option --scene needs a scene name";
                return false;
            }
            o.scene = v;
        } else if (a == "--frames") {
            if (!value(v)) return false;
            long long n = 0;
            if (!parseInteger(v, 0, n)) {
                error = "option --frames expects a whole number of frames, not \"" + v + "\"";
                return false;
            }
            o.frames = n;
        } else if (a == "--seconds") {
            if (!value(v)) return false;
            double s = 0;
            if (!parseSeconds(v, s)) {
                error = "option --seconds expects a number of seconds, not \"" + v + "\"";
                return false;
            }
            o.seconds = s;
        } else if (a == "--seed") {
            if (!value(v)) return false;
            unsigned long long s = 0;
            if (!parseUnsigned(v, s)) {
                error = "option --seed expects a whole number, not \"" + v + "\"";
                return false;
            }
            o.seed = s;
        } else if (a == "--prefs") {
            if (!value(v)) return false;
            if (v.empty()) {
                error = "option --prefs needs a file name";
                return false;
            }
            o.prefs = v;
        } else {
            error = "unknown option \"" + a + "\"";
            return false;
        }
    }
    return true;
}

int runSkyway(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    Options options;
    std::string error;
    if (!parseCommandLine(args, options, error)) {
        std::fprintf(stderr, "skyway: %s\n%s", error.c_str(), usageText().c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("skyway %s\n", SKYWAY_VERSION);
        return 0;
    }
    return runGame(options);
}

}  // namespace sky
