#pragma once
// The textures the game's courses are drawn with. Each recipe paints one canvas; a ground
// also carries the strength of its normal map (0 = the texture has none).
#include <string>
#include <vector>

#include "Canvas.h"

namespace texgen {

struct Recipe {
    std::string name;  ///< file name without ".png"; the normal map adds "_n"
    Canvas canvas;
    float normalStrength = 0;  ///< 0: no normal map
};

/// Tileable grounds, 512 x 512, each with a normal map: asphalt (with its aggregate),
/// gravel, grass, dirt, snow, ice, wood planks and concrete.
std::vector<Recipe> groundRecipes();
/// Road markings (centre dashes, edge lines), the kerb stripe, the chevron board, the arrow
/// board and the finish-arch checker, 256 x 256.
std::vector<Recipe> signRecipes();

}  // namespace texgen
