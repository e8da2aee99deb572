// skyway_texgen OUTPUT_DIR: paints every texture the course kit draws with into OUTPUT_DIR as
// PNG files, grounds with a normal map beside them ("asphalt.png", "asphalt_n.png"). Run by
// the build; the same program always writes the same pixels.
#include <cstdio>
#include <filesystem>
#include <string>

#include "Recipes.h"

int main(int argc, char** argv) {
    using namespace texgen;
    if (argc != 2) {
        std::fprintf(stderr, "usage: skyway_texgen OUTPUT_DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "skyway_texgen: cannot create %s: %s\n", dir.string().c_str(),
                     ec.message().c_str());
        return 1;
    }
    auto write = [&](const Recipe& r) {
        std::string error;
        if (!r.canvas.writeColor((dir / (r.name + ".png")).string(), error) ||
            (r.normalStrength > 0 && !r.canvas.writeNormals((dir / (r.name + "_n.png")).string(),
                                                            r.normalStrength, error))) {
            std::fprintf(stderr, "skyway_texgen: %s\n", error.c_str());
            return false;
        }
        return true;
    };
    for (const Recipe& r : groundRecipes())
        if (!write(r)) return 1;
    for (const Recipe& r : signRecipes())
        if (!write(r)) return 1;
    return 0;
}
