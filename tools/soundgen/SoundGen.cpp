// skyway_soundgen OUTPUT_DIR: writes every sound clip of the game into OUTPUT_DIR as 16-bit
// WAV files. Run by the build; the same program always writes the same bytes.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Effects.h"

int main(int argc, char** argv) {
    using namespace soundgen;
    if (argc != 2) {
        std::fprintf(stderr, "usage: skyway_soundgen OUTPUT_DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "skyway_soundgen: cannot create %s: %s\n", dir.string().c_str(),
                     ec.message().c_str());
        return 1;
    }
    const std::vector<std::function<Clip()>> recipes = {
        engineLoop,
        horn,
        reverseSiren,
        blinkerTick,
        handbrake,
        airBrake,
        wheelKnock,
        [] { return collision(1); },
        [] { return collision(2); },
        [] { return collision(3); },
        windLoop,
        tyreSqueal,
        [] { return roll("asphalt"); },
        [] { return roll("gravel"); },
        [] { return roll("grass"); },
        [] { return skid("asphalt"); },
        [] { return skid("gravel"); },
        [] { return skid("grass"); },
        buttonClick,
        applause,
        carouselRoll,
        menuMusic,
        levelMusic,
    };
    for (const auto& make : recipes) {
        Clip c = make();
        std::string error;
        const std::string path = (dir / (c.name + ".wav")).string();
        // Written beside, then renamed, so an interrupted build never leaves half a file.
        const std::string temp = path + ".part";
        if (!save(temp, c.samples, c.channels, c.rate, error)) {
            std::fprintf(stderr, "skyway_soundgen: %s\n", error.c_str());
            return 1;
        }
        std::filesystem::rename(temp, path, ec);
        if (ec) {
            std::fprintf(stderr, "skyway_soundgen: cannot write %s: %s\n", path.c_str(),
                         ec.message().c_str());
            return 1;
        }
    }
    return 0;
}
