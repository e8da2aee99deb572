#pragma once
// A scene object: a name, a tag, an active flag, a transform and components.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

namespace sky {

class Engine;

class GameObject {
public:
    GameObject(Engine& engine, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    Engine& engine() const { return *engine_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }

    /// The object's own flag.
    bool activeSelf() const { return activeSelf_; }
    /// Active in the scene: its own flag and every ancestor's are set.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    /// Adds a component. On an object already live in the scene the component wakes (and
    /// is enabled) at once; inside a scene build it wakes when the build completes.
    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    template <class T>
    T* getComponent() const {
        for (const auto& c : components_) {
            Component* raw = c.get();
            if (raw->dead_) continue;
            // Most lookups name the component's own class, which needs no walk of its bases;
            // a class nothing derives from needs none at all.
            const std::type_info& type = typeid(*raw);
            if (&type == &typeid(T)) return static_cast<T*>(raw);
            if constexpr (std::is_final_v<T>) {
                if (type == typeid(T)) return static_cast<T*>(raw);
            } else if (auto* p = dynamic_cast<T*>(raw)) {
                return p;
            }
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* p = dynamic_cast<T*>(c.get()); p && !c->dead_) out.push_back(p);
        return out;
    }
    /// Depth first from this object; inactive descendants only when asked.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    /// This object, then its ancestors.
    template <class T>
    T* getComponentInParent() const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    /// Destruction has been requested (it takes effect at the end of the frame).
    bool isDestroyed() const { return destroyRequested_; }
    bool keptAcrossLoads() const { return keepAcrossLoads_; }

    std::shared_ptr<LifeToken> lifeToken() const { return token_; }
    /// Creation order; stable for the object's life.
    std::uint64_t id() const { return id_; }

private:
    friend class Engine;
    friend class Transform;
    friend class Component;
    void attach(std::unique_ptr<Component> c);
    void refreshActive();  // recompute activeInHierarchy for this subtree

    Engine* engine_;
    Transform transform_;
    std::string name_;
    std::string tag_ = "Untagged";
    std::vector<std::unique_ptr<Component>> components_;
    std::shared_ptr<LifeToken> token_ = std::make_shared<LifeToken>();
    std::uint64_t id_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // becomes true when the engine brings it to life
    bool born_ = false;               // lifecycle delivered (false inside a scene build)
    bool destroyRequested_ = false;
    bool keepAcrossLoads_ = false;
    bool dead_ = false;  // destroyed; removed from the engine at the next compaction
};

inline Transform& Component::transform() const {
    return owner_->transform();
}
inline Engine& Component::engine() const {
    return owner_->engine();
}

template <class T>
T* Component::getComponent() const {
    return owner_->getComponent<T>();
}

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* p = getComponent<T>()) return p;
    for (Transform* child : transform_.children())
        if (auto* p = child->gameObject().getComponentInChildren<T>(includeInactive)) return p;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy_) return out;
    for (T* p : getComponents<T>()) out.push_back(p);
    for (Transform* child : transform_.children())
        for (T* p : child->gameObject().getComponentsInChildren<T>(includeInactive))
            out.push_back(p);
    return out;
}

template <class T>
T* GameObject::getComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (auto* p = t->gameObject().getComponent<T>()) return p;
    return nullptr;
}

}  // namespace sky
