#pragma once
// The engine core: owns the scene objects, runs the frame, keeps the clocks and the timed
// sequences, and loads scenes by name or build index.
//
// One frame (runFrame):
//   input -> UI events -> 0..n physics steps (each: every component's physics step, then the
//   systems' physics step, which integrates and reports contacts) -> every frame update ->
//   timed sequences resume -> every after-frame update -> render -> deferred destruction ->
//   pending scene load -> end of frame.
// Physics steps are counted from scaled game time with the fixed step; at most
// maximumDeltaTime of game time is simulated per frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/EngineSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneRegistry.h"
#include "platform/core/Time.h"

namespace sky {

class PrefsStore;

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // ---- Objects -------------------------------------------------------------------
    /// Creates an object (active, at the origin) under `parent` or at the root. Outside a
    /// scene build it is live at once; its components wake as they are added.
    GameObject& createObject(std::string name, Transform* parent = nullptr);
    /// Destruction at the end of the frame, with its descendants.
    void destroy(GameObject& object);
    void destroy(Component& component);
    /// Destroys now (tests, tear-down). Never call it on an object whose hook is running.
    void destroyImmediate(GameObject& object);
    /// Destroys several objects now, last first, tidying the engine's lists once for all of
    /// them: throwing away a large half-built scene costs time in proportion to its size.
    void destroyImmediate(std::span<GameObject* const> objects);
    /// Entries the clean-up after destruction has gone through so far (lists compacted,
    /// sibling lists searched, subtrees walked): a count of work, so tests can hold the cost
    /// of a clean-up to the number of objects it removes without timing anything.
    std::uint64_t cleanupSteps() const { return cleanupSteps_; }
    /// Keeps the object's root (and so the object) through scene loads.
    void keepAcrossLoads(GameObject& object);

    /// Root objects in creation order.
    std::vector<GameObject*> rootObjects() const;
    const std::vector<std::unique_ptr<GameObject>>& allObjects() const { return objects_; }

    // Lookups. Only objects active in the scene are found unless includeInactive.
    GameObject* find(std::string_view name) const;
    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> findObjectsWithTag(std::string_view tag) const;
    template <class T>
    T* findObjectOfType(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const;

    /// While a build scope is open, new objects are created dormant; when the outermost scope
    /// closes they come to life together (awake and enable, object by object in creation
    /// order), so a scene or prefab is wired completely before any component wakes.
    class BuildScope {
    public:
        explicit BuildScope(Engine& e) : e_(e) { ++e_.buildDepth_; }
        ~BuildScope();
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;

    private:
        Engine& e_;
    };
    bool building() const { return buildDepth_ > 0; }

    // ---- Frame ---------------------------------------------------------------------
    /// Runs one frame with `realDeltaSeconds` of real time elapsed since the previous one.
    void runFrame(float realDeltaSeconds);
    /// Runs only the physics side of a frame worth of game time (benchmarks).
    void runPhysicsSteps(int steps);

    Time& time() { return time_; }
    const Time& time() const { return time_; }
    void setTimeScale(float s);
    /// A quit was requested (by the game or the window); the frame loop ends.
    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    Random& random() { return random_; }

    // ---- Scenes --------------------------------------------------------------------
    SceneRegistry& scenes() { return scenes_; }
    /// Loads at the end of the current frame; false (and an error) for an unknown scene.
    bool loadScene(std::string_view name);
    bool loadScene(int buildIndex);
    /// Loads at once (start-up, tests). Not from inside a hook.
    bool loadSceneNow(std::string_view name);
    bool loadSceneNow(int buildIndex);
    const std::string& activeSceneName() const { return activeScene_.name; }
    int activeSceneIndex() const { return activeScene_.buildIndex; }

    // ---- Systems and services -------------------------------------------------------
    template <class T, class... Args>
    T& addSystem(Args&&... args) {
        auto s = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *s;
        systemIndex_[std::type_index(typeid(T))] = s.get();
        systems_.push_back(std::move(s));
        ++systemsAdded_;
        return ref;
    }
    /// How many systems have been added so far: a component that keeps what it looked up
    /// among the systems asks again only when this has moved.
    std::uint64_t systemsAdded() const { return systemsAdded_; }
    template <class T>
    T* system() const {
        // Components ask every frame; the answer for each class is kept until a system is
        // added, per engine (each has a serial number of its own) and per thread.
        struct Kept {
            std::uint64_t engine = 0, added = 0;
            T* found = nullptr;
        };
        static thread_local Kept kept;
        if (kept.engine == serial_ && kept.added == systemsAdded_) return kept.found;
        T* found = nullptr;
        if (auto it = systemIndex_.find(std::type_index(typeid(T))); it != systemIndex_.end()) {
            found = static_cast<T*>(it->second);
        } else {
            for (const auto& s : systems_)
                if (auto* p = dynamic_cast<T*>(s.get())) {
                    found = p;
                    break;
                }
        }
        kept = {serial_, systemsAdded_, found};
        return found;
    }
    /// Tells every component and system that the app goes to the background or returns.
    void notifyApplicationPause(bool paused);

    /// The player's stored preferences (null until the app sets one).
    PrefsStore* prefs() const { return prefs_; }
    void setPrefs(PrefsStore* p) { prefs_ = p; }

    /// Every component in the order it was added (destroyed ones drop out at frame end).
    const std::vector<Component*>& components() const { return components_; }

private:
    friend class GameObject;
    friend class Component;
    friend struct Routine::promise_type;

    struct RunningRoutine {
        Routine::Handle handle;
        Component* owner;
        bool finished = false;
        bool stop = false;  // stop requested while it was running
    };
    struct SceneRef {
        std::string name;
        int buildIndex = -1;
    };

    void registerComponent(Component& c);
    void bringToLife(GameObject& o);
    void birthPending();
    void deliverActivation(GameObject& o, bool nowActive);
    void setComponentLive(Component& c, bool live);
    void runPendingStarts();
    void fixedStep(float step);
    void resumeRoutines();
    bool routineReady(Routine::promise_type& p) const;
    void stopRoutines(Component& owner);
    void startRoutine(Component& owner, Routine r);
    void driveRoutine(std::size_t index);
    void destroyRoutine(RunningRoutine& r);
    void processDestroyQueue();
    void destroyNow(GameObject& o);
    void compact();
    bool doLoadScene(const SceneEntry& entry);

    /// The components whose class has its own version of one per-frame hook, in the order
    /// of components_; made again after components come or go or one turns out to have none.
    struct HookCallers {
        std::vector<Component*> list;
        bool stale = true;
    };
    void callHook(HookCallers& callers, bool Component::*hasNone, void (Component::*hook)());
    HookCallers updateCallers_, fixedUpdateCallers_, lateUpdateCallers_;
    bool cameToLifeInPass_ = false;  // a component came to life during the current hook pass
    void hookCallersStale() {
        updateCallers_.stale = fixedUpdateCallers_.stale = lateUpdateCallers_.stale = true;
    }

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> components_;
    std::vector<Component*> startQueue_;
    std::vector<GameObject*> unborn_;
    std::vector<GameObject*> destroyQueue_;
    std::vector<Component*> componentDestroyQueue_;
    std::vector<RunningRoutine> routines_;
    std::vector<std::unique_ptr<EngineSystem>> systems_;
    std::unordered_map<std::type_index, EngineSystem*> systemIndex_;
    std::uint64_t systemsAdded_ = 0;
    std::uint64_t serial_;  // never 0, never shared with another engine of the process
    SceneRegistry scenes_;
    SceneRef activeScene_;
    std::optional<SceneEntry> pendingScene_;
    Time time_;
    Random random_;
    PrefsStore* prefs_ = nullptr;
    std::uint64_t nextObjectId_ = 1;
    int buildDepth_ = 0;
    int hookDepth_ = 0;
    bool needsCompact_ = false;      // components or objects were destroyed
    bool routinesFinished_ = false;  // only timed sequences ended
    std::uint64_t cleanupSteps_ = 0;
    bool quitRequested_ = false;
    std::vector<std::size_t> runningRoutines_;  // indices of sequences on the call stack
};

template <class T>
T* Engine::findObjectOfType(bool includeInactive) const {
    for (Component* c : components_)
        if (!c->destroyed_ && (includeInactive || c->live_))
            if (auto* p = dynamic_cast<T*>(c)) return p;
    return nullptr;
}

template <class T>
std::vector<T*> Engine::findObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    for (Component* c : components_)
        if (!c->destroyed_ && (includeInactive || c->live_))
            if (auto* p = dynamic_cast<T*>(c)) out.push_back(p);
    return out;
}

}  // namespace sky
