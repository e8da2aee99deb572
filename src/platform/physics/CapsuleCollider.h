/*
 * Describes a capsule by its radius, full height and axis, from which createShape makes the Bullet
 * shape.
 */
#pragma once
#include "platform/physics/Collider.h"

namespace sky {

class CapsuleCollider : public Collider {
public:
    enum class Direction { X = 0, Y = 1, Z = 2 };

    float radius() const { return radius_; }
    void setRadius(float r);
    /// Full height, the caps included.
    float height() const { return height_; }
    void setHeight(float h);
    Direction direction() const { return direction_; }
    void setDirection(Direction d);

protected:
    std::unique_ptr<btCollisionShape> createShape(const Vec3& scale) override;

private:
    float radius_ = 0.5f;
    // With the 0.5 radius, the straight part is 2 - 2 * 0.5 = 1 long.
    float height_ = 2.0f;
    Direction direction_ = Direction::Y;
};

}  // namespace sky
