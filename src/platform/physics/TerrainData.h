#pragma once
// A terrain's data: a square grid of heights over its size and a texture-weight map of
// several layers over the same area.
#include <string>
#include <vector>

#include "platform/core/MathUtil.h"

namespace sky {

class TerrainData {
public:
    /// Width (x), height range (y) and length (z) in metres.
    const Vec3& size() const { return size_; }
    void setSize(const Vec3& s) { size_ = s; }

    /// Samples per side of the height grid (at least 2).
    int heightmapResolution() const { return resolution_; }
    /// Heights 0..1 of the size's y, row by row along z, `resolution`² values. False (and
    /// nothing changed) when the count does not match or a value is not finite.
    bool setHeights(int resolution, std::vector<float> heights, std::string* error = nullptr);
    const std::vector<float>& heights() const { return heights_; }
    /// Height 0..1 at grid point (x, z), clamped to the grid.
    float height(int x, int z) const;
    /// Height in metres above the terrain's origin at a local (x, z) position, bilinear
    /// between grid points, clamped to the terrain.
    float interpolatedHeight(float localX, float localZ) const;

    int alphamapWidth() const { return alphaWidth_; }
    int alphamapHeight() const { return alphaHeight_; }
    int alphamapLayers() const { return alphaLayers_; }
    /// Weights row by row along z, then cell by cell along x, `layers` values per cell.
    bool setAlphamaps(int width, int height, int layers, std::vector<float> weights,
                      std::string* error = nullptr);
    /// The weights of one cell, one per layer; empty outside the map.
    std::vector<float> alphamapWeights(int x, int z) const;

private:
    Vec3 size_{100.0f, 10.0f, 100.0f};
    int resolution_ = 2;
    std::vector<float> heights_ = std::vector<float>(4, 0.0f);
    int alphaWidth_ = 0;
    int alphaHeight_ = 0;
    int alphaLayers_ = 0;
    std::vector<float> weights_;
};

}  // namespace sky
