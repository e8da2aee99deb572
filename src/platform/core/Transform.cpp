/*
 * Keeps a tree of local poses and works out world poses from them on demand. Setters change the
 * local values and mark the transform and its descendants stale; the first read that needs the
 * world matrix then rebuilds it, ancestors first, and caches it. World-space setters convert
 * through the parent into local values, so the local pose remains the single source. Transforms
 * without a parent skip the cache for position, rotation and scale. Reparenting goes through the
 * same marking and also keeps the version number growing, so that readers can notice a change.
 */
#include "platform/core/Transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/GameObject.h"

namespace sky {

std::shared_ptr<LifeToken> Transform::lifeToken() const {
    return owner_->lifeToken();
}

Transform* Transform::child(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

int Transform::siblingIndex() const {
    if (!parent_) return 0;
    auto& sib = parent_->children_;
    return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::setSiblingIndex(int index) {
    if (!parent_) return;
    auto& sib = parent_->children_;
    sib.erase(std::find(sib.begin(), sib.end(), this));
    // Clamped after the removal, so the upper limit is the number of the other siblings: among
    // three children, index 5 becomes 2, the last place.
    index = Clamp(index, 0, static_cast<int>(sib.size()));
    sib.insert(sib.begin() + index, this);
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

// A transform counts as a child of itself, which is how setParent() also refuses to make one its
// own parent.
bool Transform::isChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

// Returns how many siblings were looked at: 1 for the last child, 0 without a parent. Nothing is
// marked stale here; setParent() does that once the new parent is in place.
std::size_t Transform::detachFromParent() {
    if (!parent_) return 0;
    // From the back: a child that goes soon after it came (a failed load undone last first)
    // is found at once. A child is in the list once.
    auto& sib = parent_->children_;
    auto it = std::find(sib.rbegin(), sib.rend(), this);
    const auto looked = static_cast<std::size_t>(it - sib.rbegin()) + 1;
    if (it != sib.rend()) sib.erase(std::next(it).base());
    parent_ = nullptr;
    return looked;
}

void Transform::setParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    if (newParent && newParent->isChildOf(*this)) return;  // would make a loop
    const unsigned versionBefore = version();
    // The world pose must be read before the detach, while the old parent still counts.
    Vec3 p = position();
    Quat q = rotation();
    Vec3 s = lossyScale();
    detachFromParent();
    parent_ = newParent;
    if (newParent) newParent->children_.push_back(this);
    if (worldPositionStays) {
        if (parent_) {
            Vec3 ps = parent_->lossyScale();
            // An axis on which the parent's scale is 0 has no inverse, so the local scale becomes
            // 0 there instead of a division by zero.
            localScale_ = Vec3(ps.x != 0 ? s.x / ps.x : 0, ps.y != 0 ? s.y / ps.y : 0,
                               ps.z != 0 ? s.z / ps.z : 0);
            localRotation_ = glm::normalize(glm::inverse(parent_->rotation()) * q);
            localPosition_ = parent_->inverseTransformPoint(p);
        } else {
            localScale_ = s;
            localRotation_ = q;
            localPosition_ = p;
        }
    }
    // Under its new ancestors the sum could be smaller than one a reader already holds.
    const unsigned versionNow = version();
    // If the version was 12 and the new ancestors make it 9, 3 is added here, and markDirty() then
    // takes it to 13.
    if (versionNow <= versionBefore) version_ += versionBefore - versionNow;
    markDirty();
    owner_->refreshActive();
}

// Empty parts are skipped, so a leading slash changes nothing and an empty path gives this
// transform itself. The first child of a name is final: if it lacks the rest of the path, the
// result is null even when a later namesake has it.
Transform* Transform::find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->owner_->name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<Transform*>(cur);
}

void Transform::markDirty() {
    ++version_;  // the descendants' versions grow with it
    markStale();
}

void Transform::markStale() {
    // A moving car marks its many parts several times a frame, and nobody reads most of them
    // in between: a subtree that is stale already stays as it is.
    dirty_ = true;
    // Stopping at a stale child is right only while everything below it is stale too.
    // updateWorld() keeps that rule by refreshing the ancestors before it clears its own flag.
    for (Transform* c : children_)
        if (!c->dirty_) c->markStale();
}

void Transform::updateWorld() const {
    if (!dirty_) return;
    // Translation * rotation * scale, written out: the rotation's columns scaled, then the
    // translation as the last column.
    Mat4 local = glm::mat4_cast(localRotation_);
    local[0] *= localScale_.x;
    local[1] *= localScale_.y;
    local[2] *= localScale_.z;
    local[3] = Vec4(localPosition_, 1.0f);
    if (parent_) {
        world_ = parent_->localToWorldMatrix() * local;
        // Kept apart from the matrix, whose columns also carry the scale.
        worldRotation_ = glm::normalize(parent_->rotation() * localRotation_);
    } else {
        world_ = local;
        worldRotation_ = localRotation_;
    }
    dirty_ = false;
}

void Transform::setLocalPosition(const Vec3& p) {
    localPosition_ = p;
    markDirty();
}
void Transform::setLocalRotation(const Quat& q) {
    localRotation_ = glm::normalize(q);
    markDirty();
}
void Transform::setLocalScale(const Vec3& s) {
    localScale_ = s;
    markDirty();
}

const Mat4& Transform::localToWorldMatrix() const {
    updateWorld();
    return world_;
}
Mat4 Transform::worldToLocalMatrix() const {
    return glm::inverse(localToWorldMatrix());
}

Vec3 Transform::position() const {
    if (!parent_) return localPosition_;
    updateWorld();
    return Vec3(world_[3]);
}

Quat Transform::rotation() const {
    if (!parent_) return localRotation_;
    updateWorld();
    return worldRotation_;
}

// Multiplies the scales axis by axis and takes no account of rotations in between: under a parent
// scaled (2, 1, 1), an unscaled child turned 90 degrees about z still reports (2, 1, 1).
Vec3 Transform::lossyScale() const {
    if (!parent_) return localScale_;
    Vec3 ps = parent_->lossyScale();
    return ps * localScale_;
}

void Transform::setPosition(const Vec3& p) {
    localPosition_ = parent_ ? parent_->inverseTransformPoint(p) : p;
    markDirty();
}

void Transform::setRotation(const Quat& q) {
    localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
    markDirty();
}

void Transform::setPositionAndRotation(const Vec3& p, const Quat& q) {
    if (parent_) {
        localPosition_ = parent_->inverseTransformPoint(p);
        localRotation_ = glm::normalize(glm::inverse(parent_->rotation()) * q);
    } else {
        localPosition_ = p;
        localRotation_ = glm::normalize(q);
    }
    markDirty();
}

Vec3 Transform::transformPoint(const Vec3& p) const {
    return Vec3(localToWorldMatrix() * Vec4(p, 1.0f));
}

Vec3 Transform::inverseTransformPoint(const Vec3& p) const {
    // Undo translation, rotation, then scale; cheaper and steadier than inverting a matrix.
    Vec3 local = glm::inverse(rotation()) * (p - position());
    Vec3 s = lossyScale();
    return Vec3(s.x != 0 ? local.x / s.x : 0, s.y != 0 ? local.y / s.y : 0,
                s.z != 0 ? local.z / s.z : 0);
}

Vec3 Transform::inverseTransformDirection(const Vec3& d) const {
    return glm::inverse(rotation()) * d;
}

Vec3 Transform::transformVector(const Vec3& v) const {
    // With 0 as the fourth component the translation drops out, while rotation and scale still
    // apply.
    return Vec3(localToWorldMatrix() * Vec4(v, 0.0f));
}

Vec3 Transform::inverseTransformVector(const Vec3& v) const {
    Vec3 local = glm::inverse(rotation()) * v;
    Vec3 s = lossyScale();
    return Vec3(s.x != 0 ? local.x / s.x : 0, s.y != 0 ? local.y / s.y : 0,
                s.z != 0 ? local.z / s.z : 0);
}

void Transform::translate(const Vec3& delta, Space space) {
    setPosition(position() + (space == Space::Self ? transformDirection(delta) : delta));
}

void Transform::rotate(const Vec3& euler, Space space) {
    // Multiplying on the right turns about the transform's own axes, on the left about the
    // world's.
    Quat r = QuatFromEuler(euler);
    if (space == Space::Self)
        setLocalRotation(localRotation_ * r);
    else
        setRotation(r * rotation());
}

void Transform::rotateAround(const Vec3& point, const Vec3& axis, float degrees) {
    Quat r = AngleAxis(degrees, axis);
    // The offset from the point is turned and added back: from (3, 0, 0), 180 degrees about y
    // around (1, 0, 0) leads to (-1, 0, 0).
    setPositionAndRotation(point + r * (position() - point), r * rotation());
}

void Transform::lookAt(const Vec3& target, const Vec3& up) {
    Vec3 d = target - position();
    // A target closer than about 1e-6 gives no usable direction, so the rotation stays as it is.
    if (glm::dot(d, d) < 1e-12f) return;
    setRotation(LookRotation(d, up));
}

}  // namespace sky
