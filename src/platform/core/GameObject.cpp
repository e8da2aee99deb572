/*
 * Ties a scene object's components and active state to the engine, which delivers the changes.
 * Both attach and refreshActive hold back until born_ is set.
 */
#include "platform/core/GameObject.h"

#include "platform/core/Engine.h"

namespace sky {

GameObject::GameObject(Engine& engine, std::string name)
    : engine_(&engine), transform_(*this), name_(std::move(name)) {}

GameObject::~GameObject() {
    // Tokens are shared and may outlive the object, so holders can see alive turn false.
    token_->alive = false;
    for (auto& c : components_) c->token_->alive = false;
}

void GameObject::attach(std::unique_ptr<Component> c) {
    Component& ref = *c;
    ref.owner_ = this;
    components_.push_back(std::move(c));
    engine_->registerComponent(ref);
    if (born_ && activeInHierarchy_ && !dead_) {
        ref.awoken_ = true;
        ref.onAwake();
        // onAwake may have changed any of these flags, so they are read again after it.
        if (ref.enabled_ && !ref.live_ && !ref.destroyed_ && activeInHierarchy_)
            engine_->setComponentLive(ref, true);
    }
}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    refreshActive();
}

void GameObject::refreshActive() {
    if (!born_ || dead_) return;
    Transform* p = transform_.parent();
    bool now = activeSelf_ && (p ? p->gameObject().activeInHierarchy_ : true);
    // An unchanged result ends the walk, as children depend on their ancestors only through this
    // flag.
    if (now == activeInHierarchy_) return;
    engine_->deliverActivation(*this, now);
    // Children follow in order; a child re-parented during a hook is simply seen or not.
    for (std::size_t i = 0; i < transform_.children().size(); ++i)
        transform_.children()[i]->gameObject().refreshActive();
}

}  // namespace sky
