/*
 * Turns a terrain's heights into a Bullet height field and tells where the centre of that shape
 * lies from the object's origin. createShape fills metres_ and the two height bounds, and
 * shapeOffset reads those bounds, so its vertical part fits only once a shape has been built.
 */
#include "platform/physics/TerrainCollider.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/Terrain.h"

namespace sky {

std::unique_ptr<btCollisionShape> TerrainCollider::createShape(const Vec3& /*scale*/) {
    const Terrain* terrain = getComponent<Terrain>();
    if (!terrain) {
        Log::error("Terrain collider on '" + gameObject().name() + "' has no terrain beside it");
        return nullptr;
    }
    const TerrainData& d = *terrain->terrainData();
    const Vec3& size = d.size();
    // Written as !(x > 0) so that a NaN width or length is refused too. A zero height range passes
    // and gives a flat field.
    if (!(size.x > 0.0f) || !(size.z > 0.0f) || !std::isfinite(size.x) || !std::isfinite(size.y) ||
        !std::isfinite(size.z) || size.y < 0.0f) {
        Log::error("Terrain on '" + gameObject().name() + "' has an unusable size (" +
                   std::to_string(size.x) + ", " + std::to_string(size.y) + ", " +
                   std::to_string(size.z) + "); it stays without collision");
        return nullptr;
    }
    const int n = d.heightmapResolution();
    // Bullet keeps a pointer to these samples instead of copying them, so the buffer has to live
    // as long as the shape.
    metres_.resize(d.heights().size());
    for (std::size_t i = 0; i < metres_.size(); ++i) metres_[i] = d.heights()[i] * d.size().y;
    const auto [lo, hi] = std::minmax_element(metres_.begin(), metres_.end());
    minHeight_ = *lo;
    // Flat ground would give two equal bounds; heights that are all 0 give 0 and 0.001 instead.
    maxHeight_ = std::max(*hi, *lo + 0.001f);
    auto shape = std::make_unique<btHeightfieldTerrainShape>(n, n, metres_.data(), 1.0f, minHeight_,
                                                             maxHeight_, 1, PHY_FLOAT, false);
    // n samples span n - 1 cells: 3 samples over 100 m make cells of 50 m. The samples are metres
    // already, so y keeps a scale of 1.
    const float cells = static_cast<float>(n - 1);
    shape->setLocalScaling(btVector3(d.size().x / cells, 1.0f, d.size().z / cells));
    shape->setUseDiamondSubdivision(false);
    return shape;
}

Vec3 TerrainCollider::shapeOffset(const Vec3& /*scale*/) const {
    // Bullet centres a height field on its bounds; the terrain's origin is its corner.
    const Terrain* terrain = getComponent<Terrain>();
    if (!terrain) return Vec3(0.0f);
    const Vec3& s = terrain->size();
    return Vec3(s.x * 0.5f, (minHeight_ + maxHeight_) * 0.5f, s.z * 0.5f);
}

}  // namespace sky
