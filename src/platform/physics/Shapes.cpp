// Shape builders of the simple colliders.
#include <btBulletCollisionCommon.h>

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/SphereCollider.h"

namespace sky {

namespace {
float positive(float v, float fallback) {
    return std::isfinite(v) && v > 0.0f ? v : fallback;
}
Vec3 absScale(const Vec3& s) {
    return Vec3(std::fabs(s.x), std::fabs(s.y), std::fabs(s.z));
}
}  // namespace

void BoxCollider::setSize(const Vec3& s) {
    size_ = Vec3(positive(s.x, 0.0f), positive(s.y, 0.0f), positive(s.z, 0.0f));
    markShapeDirty();
}

std::unique_ptr<btCollisionShape> BoxCollider::createShape(const Vec3& scale) {
    const Vec3 half = size_ * absScale(scale) * 0.5f;
    // A box with no extent would give Bullet a degenerate shape; keep a sliver.
    const float minHalf = 0.0005f;
    auto box = std::make_unique<btBoxShape>(
        btVector3(std::max(half.x, minHalf), std::max(half.y, minHalf), std::max(half.z, minHalf)));
    // Bullet's default 4 cm collision margin is inside the box for btBoxShape; keep it small
    // for thin walls.
    box->setMargin(std::min(0.04f, std::max(minHalf, std::min({half.x, half.y, half.z}) * 0.5f)));
    return box;
}

void SphereCollider::setRadius(float r) {
    radius_ = positive(r, 0.0f);
    markShapeDirty();
}

std::unique_ptr<btCollisionShape> SphereCollider::createShape(const Vec3& scale) {
    const Vec3 s = absScale(scale);
    const float r = radius_ * std::max({s.x, s.y, s.z});
    return std::make_unique<btSphereShape>(std::max(r, 0.0005f));
}

void CapsuleCollider::setRadius(float r) {
    radius_ = positive(r, 0.0f);
    markShapeDirty();
}

void CapsuleCollider::setHeight(float h) {
    height_ = positive(h, 0.0f);
    markShapeDirty();
}

void CapsuleCollider::setDirection(Direction d) {
    direction_ = d;
    markShapeDirty();
}

std::unique_ptr<btCollisionShape> CapsuleCollider::createShape(const Vec3& scale) {
    const Vec3 s = absScale(scale);
    const int axis = static_cast<int>(direction_);
    const float along = s[axis];
    const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    const float r = std::max(radius_ * across, 0.0005f);
    // The cylinder part; a capsule shorter than its caps is a sphere.
    const float cyl = std::max(height_ * along - 2.0f * r, 0.0f);
    switch (direction_) {
        case Direction::X:
            return std::make_unique<btCapsuleShapeX>(r, cyl);
        case Direction::Z:
            return std::make_unique<btCapsuleShapeZ>(r, cyl);
        case Direction::Y:
            break;
    }
    return std::make_unique<btCapsuleShape>(r, cyl);
}

}  // namespace sky
