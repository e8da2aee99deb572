#pragma once
// The terrain of a scene: its object's position is the terrain's south-west corner, its data
// the heights and texture weights. A TerrainCollider on the same object makes it solid.
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/physics/TerrainData.h"

namespace sky {

class Terrain : public Component {
public:
    Terrain();

    const std::shared_ptr<TerrainData>& terrainData() const { return data_; }
    void setTerrainData(std::shared_ptr<TerrainData> data);

    // Shorthands for the data the car reads.
    const Vec3& size() const { return data_->size(); }
    int alphamapWidth() const { return data_->alphamapWidth(); }
    int alphamapHeight() const { return data_->alphamapHeight(); }
    int alphamapLayers() const { return data_->alphamapLayers(); }
    std::vector<float> alphamapWeights(int x, int z) const { return data_->alphamapWeights(x, z); }
    /// Ground height in world metres under a world position (the object's rotation is not
    /// applied: terrains lie flat).
    float sampleHeight(const Vec3& worldPosition) const;

private:
    std::shared_ptr<TerrainData> data_;
};

}  // namespace sky
