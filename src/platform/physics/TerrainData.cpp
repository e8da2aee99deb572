/*
 * Checks and stores a terrain's height grid and texture weights, and answers lookups in both. Each
 * setter tests its whole input before it replaces a field, so a refused call leaves the old data
 * whole and the lookups can rely on array lengths that match the stored sides. Heights stay
 * fractions in the grid; interpolatedHeight is where they are multiplied by the size's y.
 */
#include "platform/physics/TerrainData.h"

#include <algorithm>
#include <cmath>

namespace sky {

namespace {
// Returns false so that a setter can report and leave in one statement; with a null error the text
// is dropped.
bool fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}
}  // namespace

bool TerrainData::setHeights(int resolution, std::vector<float> heights, std::string* error) {
    if (resolution < 2)
        return fail(error, "height grid resolution " + std::to_string(resolution) + " is below 2");
    // Widened before the multiplication, which could overflow an int for a large resolution.
    const std::size_t want = static_cast<std::size_t>(resolution) * resolution;
    if (heights.size() != want)
        return fail(error, "height grid of " + std::to_string(resolution) + " per side needs " +
                               std::to_string(want) + " heights, got " +
                               std::to_string(heights.size()));
    for (std::size_t i = 0; i < heights.size(); ++i)
        if (!std::isfinite(heights[i]))
            return fail(error, "height " + std::to_string(i) + " is not a finite number");
    resolution_ = resolution;
    heights_ = std::move(heights);
    return true;
}

// The clamp lets interpolatedHeight ask for x0 + 1 at the far edge, where it gets the last sample
// again.
float TerrainData::height(int x, int z) const {
    x = std::clamp(x, 0, resolution_ - 1);
    z = std::clamp(z, 0, resolution_ - 1);
    return heights_[static_cast<std::size_t>(z) * resolution_ + x];
}

float TerrainData::interpolatedHeight(float localX, float localZ) const {
    const float cells = static_cast<float>(resolution_ - 1);
    // A side that is not above zero reads as position 0 and avoids the division. With 3 samples
    // over 100 m, localX 75 gives fx 1.5, so x0 is 1 and tx is 0.5, halfway between samples 1 and
    // 2.
    const float fx = std::clamp(size_.x > 0 ? localX / size_.x : 0.0f, 0.0f, 1.0f) * cells;
    const float fz = std::clamp(size_.z > 0 ? localZ / size_.z : 0.0f, 0.0f, 1.0f) * cells;
    const int x0 = static_cast<int>(std::floor(fx));
    const int z0 = static_cast<int>(std::floor(fz));
    const float tx = fx - x0, tz = fz - z0;
    const float h = (height(x0, z0) * (1 - tx) + height(x0 + 1, z0) * tx) * (1 - tz) +
                    (height(x0, z0 + 1) * (1 - tx) + height(x0 + 1, z0 + 1) * tx) * tz;
    return h * size_.y;
}

bool TerrainData::setAlphamaps(int width, int height, int layers, std::vector<float> weights,
                               std::string* error) {
    if (width < 1 || height < 1 || layers < 1)
        return fail(error, "texture weight map " + std::to_string(width) + " x " +
                               std::to_string(height) + " x " + std::to_string(layers) +
                               " has an empty side");
    const std::size_t want = static_cast<std::size_t>(width) * height * layers;
    if (weights.size() != want)
        return fail(error, "texture weight map needs " + std::to_string(want) + " weights, got " +
                               std::to_string(weights.size()));
    for (std::size_t i = 0; i < weights.size(); ++i)
        if (!std::isfinite(weights[i]))
            return fail(error, "texture weight " + std::to_string(i) + " is not a finite number");
    alphaWidth_ = width;
    alphaHeight_ = height;
    alphaLayers_ = layers;
    weights_ = std::move(weights);
    return true;
}

std::vector<float> TerrainData::alphamapWeights(int x, int z) const {
    // Before any map is set both sides are 0, so every cell counts as outside.
    if (x < 0 || z < 0 || x >= alphaWidth_ || z >= alphaHeight_) return {};
    // A cell's layers lie side by side: in a map 4 wide with 3 layers, cell (1, 2) starts at (2 *
    // 4 + 1) * 3 = 27.
    const std::size_t at = (static_cast<std::size_t>(z) * alphaWidth_ + x) * alphaLayers_;
    return std::vector<float>(weights_.begin() + static_cast<std::ptrdiff_t>(at),
                              weights_.begin() + static_cast<std::ptrdiff_t>(at + alphaLayers_));
}

}  // namespace sky
