#pragma once
// A collision shape on a scene object. A collider on an object with a rigid body above it in
// the hierarchy (itself included) moves with that body; any other collider is static ground
// that follows its object when the object is moved. A trigger collider never pushes anything:
// it reports bodies and colliders entering and leaving it.
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/MathUtil.h"
#include "platform/physics/PhysicMaterial.h"

class btCollisionShape;
class btCollisionObject;

namespace sky {

class PhysicsWorld;
class Rigidbody;

class Collider : public Component {
public:
    Collider();
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void setIsTrigger(bool trigger);
    /// The shared physics material (null = the world's default surface).
    const PhysicMaterialRef& sharedMaterial() const { return material_; }
    void setSharedMaterial(PhysicMaterialRef material);
    /// Offset of the shape in the object's local space.
    const Vec3& center() const { return center_; }
    void setCenter(const Vec3& c);

    /// The body this collider moves with (null for static ground and triggers without one).
    Rigidbody* attachedRigidbody() const { return body_; }
    /// World-space axis-aligned bounds of the shape as last placed in the world.
    void bounds(Vec3& min, Vec3& max) const;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

protected:
    /// Builds the shape at the object's scale; null (with an error in the log) when the
    /// collider's data cannot make a shape.
    virtual std::unique_ptr<btCollisionShape> createShape(const Vec3& scale) = 0;
    /// Where the shape's own origin sits in the object's local frame (unscaled), beyond
    /// center(): heightfields are centred on their bounds.
    virtual Vec3 shapeOffset(const Vec3& /*scale*/) const { return Vec3(0.0f); }
    /// Triangle meshes cannot move with a body.
    virtual bool canBeDynamic() const { return true; }
    /// Size or data changed: the shape is rebuilt before the next physics step.
    void markShapeDirty();
    /// Trigger flag, material or placement changed: the collider is placed in the world
    /// again before the next step, keeping its shape (a big ground mesh is costly to build).
    void markBindingDirty();

private:
    friend class PhysicsWorld;
    friend class Rigidbody;

    PhysicsWorld* world_ = nullptr;
    Rigidbody* body_ = nullptr;                  // body it is bound to
    std::unique_ptr<btCollisionShape> shape_;    // built at bind time
    std::unique_ptr<btCollisionObject> object_;  // own object when static or a trigger
    PhysicMaterialRef material_;
    Vec3 center_{0.0f};
    Vec3 builtScale_{1.0f};
    unsigned syncedVersion_ = ~0u;  // transform version last written to object_
    int childIndex_ = -1;           // index in the body's compound shape
    bool isTrigger_ = false;
    bool registered_ = false;
    bool dirty_ = true;       // to be bound again
    bool shapeStale_ = true;  // shape to be rebuilt
};

}  // namespace sky
