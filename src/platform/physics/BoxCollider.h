#pragma once
#include "platform/physics/Collider.h"

namespace sky {

class BoxCollider : public Collider {
public:
    /// Full edge lengths in the object's local space.
    const Vec3& size() const { return size_; }
    void setSize(const Vec3& s);

protected:
    std::unique_ptr<btCollisionShape> createShape(const Vec3& scale) override;

private:
    Vec3 size_{1.0f};
};

}  // namespace sky
