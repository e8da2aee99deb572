/*
 * Holds a terrain's height data, replacing null with a fresh TerrainData, and samples ground
 * heights in world space.
 */
#include "platform/physics/Terrain.h"

#include "platform/core/GameObject.h"
#include "platform/physics/TerrainCollider.h"

namespace sky {

Terrain::Terrain() : data_(std::make_shared<TerrainData>()) {}

void Terrain::setTerrainData(std::shared_ptr<TerrainData> data) {
    data_ = data ? std::move(data) : std::make_shared<TerrainData>();
    if (auto* c = getComponent<TerrainCollider>()) c->refresh();
}

float Terrain::sampleHeight(const Vec3& worldPosition) const {
    const Vec3 origin = transform().position();
    // With the object at x = 100, world x = 130 is looked up at 30.
    return origin.y +
           data_->interpolatedHeight(worldPosition.x - origin.x, worldPosition.z - origin.z);
}

}  // namespace sky
