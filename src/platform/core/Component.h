#pragma once
// A behaviour attached to a scene object. The engine calls the hooks below in a fixed order
// (see Engine.h): awake once when its object is first active, enable and disable on every
// change of "active and enabled", start once before its first frame, then every frame,
// every physics step and after all frame updates, and destroy last.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace sky {

class Engine;
class GameObject;
class Transform;
class Collider;    // supplied by the physics layer
struct Collision;  // supplied by the physics layer

class Component {
public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& gameObject() const { return *owner_; }
    /// Defined in GameObject.h, which every user of a component's object includes.
    inline Transform& transform() const;
    inline Engine& engine() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    /// Enabled and its object active in the scene.
    bool isActiveAndEnabled() const { return live_; }
    bool isDestroyed() const { return destroyed_; }

    template <class T>
    T* getComponent() const;

    /// Starts a sequence owned by this component; it runs at once up to its first wait.
    void startRoutine(Routine routine);
    /// Starts a sequence registered under `name` with one generic argument; false (and an
    /// error in the log) when there is none by that name.
    bool startRoutine(std::string_view name, const Value& arg = {});
    bool hasRoutine(std::string_view name) const;
    /// Number of this component's sequences still under way.
    int runningRoutines() const;

    std::shared_ptr<LifeToken> lifeToken() const { return token_; }

    // Hooks. Every one is optional.
    virtual void onAwake() {}
    virtual void onEnable() {}
    virtual void onStart() {}
    // A component whose class leaves one of the three per-frame hooks to this base says so
    // the first time it is called, and the engine stops calling it: a scene holds hundreds
    // of components, most of them with no per-frame work.
    virtual void onUpdate() { noUpdate_ = true; }
    virtual void onFixedUpdate() { noFixedUpdate_ = true; }
    virtual void onLateUpdate() { noLateUpdate_ = true; }
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onCollisionEnter(const Collision&) {}
    virtual void onCollisionStay(const Collision&) {}
    virtual void onCollisionExit(const Collision&) {}
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerExit(Collider&) {}
    /// True when the app goes to the background (or loses focus), false when it returns.
    virtual void onApplicationPause(bool) {}

protected:
    using RoutineFactory = std::function<Routine(const Value&)>;
    /// Makes a sequence startable by name (the scene controller starts the car's gear
    /// changes and engine start this way).
    void registerRoutine(std::string name, RoutineFactory factory);

private:
    friend class GameObject;
    friend class Engine;

    GameObject* owner_ = nullptr;
    std::shared_ptr<LifeToken> token_ = std::make_shared<LifeToken>();
    std::unordered_map<std::string, RoutineFactory> namedRoutines_;
    bool enabled_ = true;
    bool live_ = false;  // active and enabled, with onEnable delivered
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyed_ = false;  // destruction requested; takes effect at the end of the frame
    bool dead_ = false;       // onDestroy delivered
    bool noUpdate_ = false;   // the class has no onUpdate of its own
    bool noFixedUpdate_ = false;
    bool noLateUpdate_ = false;
};

}  // namespace sky
