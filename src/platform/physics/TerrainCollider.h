#pragma once
// Makes the Terrain on the same object solid. After changing the terrain's heights call
// refresh() so the shape is rebuilt.
#include <vector>

#include "platform/physics/Collider.h"

namespace sky {

class Terrain;

class TerrainCollider : public Collider {
public:
    void refresh() { markShapeDirty(); }

protected:
    std::unique_ptr<btCollisionShape> createShape(const Vec3& scale) override;
    Vec3 shapeOffset(const Vec3& scale) const override;
    bool canBeDynamic() const override { return false; }

private:
    std::vector<float> metres_;  // heights as the shape reads them, kept alive with it
    float minHeight_ = 0.0f;
    float maxHeight_ = 0.0f;
};

}  // namespace sky
