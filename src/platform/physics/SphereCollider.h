/*
 * A ball collider whose local radius is scaled by the object's largest absolute scale axis when
 * its shape is built.
 */
#pragma once
#include "platform/physics/Collider.h"

namespace sky {

class SphereCollider : public Collider {
public:
    float radius() const { return radius_; }
    void setRadius(float r);

protected:
    std::unique_ptr<btCollisionShape> createShape(const Vec3& scale) override;

private:
    float radius_ = 0.5f;
};

}  // namespace sky
