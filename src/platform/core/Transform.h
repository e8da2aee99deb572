#pragma once
// Position, rotation and scale of a scene object relative to its parent, with cached world
// matrices (a change marks the object and its descendants stale).
#include <memory>
#include <string_view>
#include <vector>

#include "platform/core/MathUtil.h"

namespace sky {

class GameObject;
struct LifeToken;

enum class Space { Self, World };

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *owner_; }
    std::shared_ptr<LifeToken> lifeToken() const;

    // Hierarchy.
    Transform* parent() const { return parent_; }
    /// Re-parents; with worldPositionStays the world pose is kept, else the local one.
    void setParent(Transform* newParent, bool worldPositionStays = true);
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* child(int index) const;
    int siblingIndex() const;
    void setSiblingIndex(int index);
    Transform& root();
    bool isChildOf(const Transform& other) const;
    /// Finds a descendant by a path of names separated by '/' ("Canvas/PausedUI/resume"),
    /// inactive objects included; null when any step is missing.
    Transform* find(std::string_view path) const;

    // Local pose.
    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    void setLocalPosition(const Vec3& p);
    void setLocalRotation(const Quat& q);
    void setLocalScale(const Vec3& s);
    Vec3 localEulerAngles() const { return EulerFromQuat(localRotation_); }
    void setLocalEulerAngles(const Vec3& degrees) { setLocalRotation(QuatFromEuler(degrees)); }

    // World pose.
    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    void setPosition(const Vec3& p);
    void setRotation(const Quat& q);
    void setPositionAndRotation(const Vec3& p, const Quat& q);
    Vec3 eulerAngles() const { return EulerFromQuat(rotation()); }
    void setEulerAngles(const Vec3& degrees) { setRotation(QuatFromEuler(degrees)); }

    Vec3 forward() const { return rotation() * kWorldForward; }
    Vec3 right() const { return rotation() * kWorldRight; }
    Vec3 up() const { return rotation() * kWorldUp; }
    void setForward(const Vec3& f) { setRotation(LookRotation(f)); }

    const Mat4& localToWorldMatrix() const;
    Mat4 worldToLocalMatrix() const;

    // Conversions. Points take position, rotation and scale; directions only rotation;
    // vectors rotation and scale.
    Vec3 transformPoint(const Vec3& p) const;
    Vec3 inverseTransformPoint(const Vec3& p) const;
    Vec3 transformDirection(const Vec3& d) const { return rotation() * d; }
    Vec3 inverseTransformDirection(const Vec3& d) const;
    Vec3 transformVector(const Vec3& v) const;
    Vec3 inverseTransformVector(const Vec3& v) const;

    // Motion helpers.
    void translate(const Vec3& delta, Space space = Space::Self);
    void rotate(const Vec3& eulerDegrees, Space space = Space::Self);
    void rotateAround(const Vec3& point, const Vec3& axis, float degrees);
    /// Turns the forward axis to the target with `up` (world up unless given) as up.
    void lookAt(const Vec3& target, const Vec3& up = kWorldUp);

    /// Grows on every change of this transform's world pose (its own changes and its
    /// ancestors' alike); renderers and physics use it to skip unchanged objects.
    unsigned version() const {
        unsigned v = 0;
        for (const Transform* t = this; t; t = t->parent_) v += t->version_;
        return v;
    }

private:
    friend class GameObject;
    friend class Engine;
    void markDirty();
    void markStale();
    void updateWorld() const;
    /// Returns how many siblings it looked at.
    std::size_t detachFromParent();

    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{0.0f};
    Quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 localScale_{1.0f};

    /// The cached world pose is stale. A stale transform's descendants are all stale too
    /// (a child reads its parent's pose to refresh its own), so marking stops at them.
    mutable bool dirty_ = true;
    mutable Mat4 world_{1.0f};
    mutable Quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    unsigned version_ = 0;  ///< this transform's own changes; version() adds the ancestors'
};

}  // namespace sky
