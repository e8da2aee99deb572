/*
 * Owns the scene's objects and drives them through time: runFrame() advances the clocks, delivers
 * the start, physics, update and late-update hooks, resumes timed sequences, and then carries out
 * queued destruction and scene changes. Objects made inside a BuildScope wait in unborn_ until the
 * outermost scope ends; others come to life in createObject(). Removal has two stages:
 * destroyNow() delivers the hooks and sets dead_, and compact() later frees the memory. compact()
 * does nothing while hookDepth_ is above zero, which keeps the pointers and indices held by a
 * running pass valid.
 */
#include "platform/core/Engine.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/core/Log.h"

namespace sky {

namespace {
// Incremented before use, so the first engine gets serial 1. Being atomic, it gives engines built
// on different threads different serials.
std::atomic<std::uint64_t> gEngineSerials{0};
}  // namespace

Engine::Engine() : serial_(++gEngineSerials) {}

Engine::~Engine() {
    // Tear the scene down in order so that every component sees its disable and destroy.
    for (auto* root : rootObjects()) destroyNow(*root);
    // Slots that finished earlier hold an empty handle, for which destroyRoutine() has nothing to
    // destroy.
    for (auto& r : routines_) destroyRoutine(r);
    routines_.clear();
    compact();
    // Objects are freed before systems_, so the systems still exist while component destructors
    // run.
    objects_.clear();
    systems_.clear();
}

Engine::BuildScope::~BuildScope() {
    // Scopes nest, and only the end of the outermost one releases the waiting objects. The depth
    // drops before their hooks run.
    if (--e_.buildDepth_ == 0) e_.birthPending();
}

// ---- objects ---------------------------------------------------------------------------

GameObject& Engine::createObject(std::string name, Transform* parent) {
    auto obj = std::make_unique<GameObject>(*this, std::move(name));
    GameObject& o = *obj;
    o.id_ = nextObjectId_++;
    objects_.push_back(std::move(obj));
    // The parent is set first because both paths below derive the object's active state from its
    // ancestors.
    if (parent) o.transform().setParent(parent, false);
    if (building())
        unborn_.push_back(&o);
    else
        bringToLife(o);
    return o;
}

void Engine::bringToLife(GameObject& o) {
    o.born_ = true;
    Transform* p = o.transform().parent();
    // The direct parent is enough here, since its activeInHierarchy_ already takes its own
    // ancestors into account. An object that comes out inactive is born all the same, but gets no
    // hooks yet.
    bool active = o.activeSelf_ && (p ? p->gameObject().activeInHierarchy_ : true);
    if (active) deliverActivation(o, true);
}

void Engine::birthPending() {
    // Everything built together comes to life together: flags first, then the hooks in
    // creation order, so a component waking up can already find every object of its scene.
    while (!unborn_.empty()) {
        // Swapping the list out lets hooks add to unborn_ without disturbing the loops below; the
        // outer loop picks up such objects as a further batch.
        std::vector<GameObject*> batch;
        batch.swap(unborn_);
        for (GameObject* o : batch) o->born_ = true;
        for (GameObject* o : batch) {
            if (o->dead_ || o->activeInHierarchy_) continue;
            bool active = true;
            // The whole chain is walked instead of asking the parent's activeInHierarchy_, which
            // is still false if the parent comes later in this batch. One switched-off or unborn
            // ancestor is enough to keep the object inactive.
            for (Transform* t = &o->transform(); t; t = t->parent())
                if (!t->gameObject().activeSelf_ || !t->gameObject().born_) active = false;
            if (active) deliverActivation(*o, true);
        }
    }
}

void Engine::registerComponent(Component& c) {
    components_.push_back(&c);
    hookCallersStale();
}

void Engine::callHook(HookCallers& callers, bool Component::*hasNone, void (Component::*hook)()) {
    // The list holds only the components that would be called, so a scene with many dormant
    // ones (screens not shown, touch controls on a desktop) costs nothing for them; it is
    // made again whenever a component comes to life, goes or starts.
    if (callers.stale) {
        callers.list.clear();
        for (Component* c : components_)
            if (!(c->*hasNone) && c->live_ && c->started_) callers.list.push_back(c);
        callers.stale = false;
    }
    // Components added by a hook wait for the next pass, as they always have; none goes away
    // before the frame ends.
    const std::size_t registered = components_.size();
    // Passes can nest when a hook runs physics steps. Saving the flag here and restoring it at the
    // end stops the inner pass from wiping what the outer one has already noted.
    const bool outerCameToLife = cameToLifeInPass_;
    cameToLifeInPass_ = false;
    const std::size_t n = callers.list.size();
    Component* last = nullptr;
    for (std::size_t i = 0; i < n && !cameToLifeInPass_; ++i) {
        Component* c = callers.list[i];
        // The list was made before the pass, so an earlier hook may have switched this component
        // off since.
        if (!c->live_ || !c->started_) continue;
        last = c;
        (c->*hook)();
        // The base hook has just marked itself as empty. The list is left alone during the loop
        // and made without this component next time.
        if (c->*hasNone) callers.stale = true;
    }
    if (cameToLifeInPass_) {
        // A hook brought a started component back to life (it was switched off and on
        // again): it is not on the list, yet it is called in this pass if it comes later,
        // so the rest of the pass goes through every component in order.
        std::size_t from = 0;
        if (last) {
            from = static_cast<std::size_t>(
                std::find(components_.begin(), components_.begin() + registered, last) -
                components_.begin());
            ++from;
        }
        // Example: of A, B, C, D in order, A and D are listed, B is off, and A's hook re-enables
        // C, which had already started. The first loop ends after A, so from is 1: B is skipped,
        // then C and D are called. Starting after the last one called keeps A from running twice.
        for (std::size_t j = from; j < registered; ++j) {
            Component* c = components_[j];
            if (c->*hasNone || !c->live_ || !c->started_) continue;
            (c->*hook)();
            if (c->*hasNone) callers.stale = true;
        }
    }
    cameToLifeInPass_ = outerCameToLife;
}

// Handles this object only, not its children. Going active, each component gets onAwake and then
// onEnable before the next one is looked at; a disabled component is still woken. Going inactive,
// its sequences are stopped after onDisable.
void Engine::deliverActivation(GameObject& o, bool nowActive) {
    o.activeInHierarchy_ = nowActive;
    // Index loop: a hook may add components to this object.
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        if (c.destroyed_ || c.dead_) continue;
        if (nowActive) {
            if (!o.activeInHierarchy_) break;  // a hook deactivated the object again
            if (!c.awoken_) {
                c.awoken_ = true;
                c.onAwake();
            }
            // All conditions are read again because onAwake may have disabled or destroyed the
            // component, switched the object off, or already made the component live.
            if (c.enabled_ && !c.live_ && !c.destroyed_ && o.activeInHierarchy_)
                setComponentLive(c, true);
        } else {
            if (c.live_) setComponentLive(c, false);
            stopRoutines(c);
        }
    }
}

// live_ changes before the hook runs, so a hook that calls setEnabled() sees the new state. The
// started_ and startQueued_ flags keep a component switched on and off repeatedly from being
// queued twice or started again.
void Engine::setComponentLive(Component& c, bool live) {
    c.live_ = live;
    hookCallersStale();
    if (live) cameToLifeInPass_ = true;
    if (live) {
        c.onEnable();
        if (!c.started_ && !c.startQueued_) {
            c.startQueued_ = true;
            startQueue_.push_back(&c);
        }
    } else {
        c.onDisable();
    }
}

// Marks the whole subtree but queues only its top object, since destroyNow() collects the
// descendants itself. A later request for a marked child returns at once. Until the queue is
// processed the objects stay active.
void Engine::destroy(GameObject& o) {
    if (o.destroyRequested_ || o.dead_) return;
    std::vector<Transform*> stack{&o.transform()};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        t->gameObject().destroyRequested_ = true;
        for (Transform* c : t->children()) stack.push_back(c);
    }
    destroyQueue_.push_back(&o);
}

// The component keeps receiving frame hooks until the queue is processed, but setEnabled() no
// longer changes whether it is live.
void Engine::destroy(Component& c) {
    if (c.destroyed_ || c.dead_) return;
    c.destroyed_ = true;
    componentDestroyQueue_.push_back(&c);
}

// The disable and destroy hooks have run by the time this returns. If hookDepth_ is above zero,
// the memory stays allocated, marked dead, until a later compact().
void Engine::destroyImmediate(GameObject& o) {
    if (o.dead_) return;
    destroyNow(o);
    if (hookDepth_ == 0) compact();
}

void Engine::destroyImmediate(std::span<GameObject* const> objects) {
    // Last first: objects made together sit at the end of their parent's child list in the
    // order they were made, so each one comes off that list at once. No compaction (which
    // frees objects still in `objects`) until all are gone, even if a hook asks for one.
    ++hookDepth_;
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        if (*it && !(*it)->dead_) destroyNow(**it);
    --hookDepth_;
    if (hookDepth_ == 0) compact();
}

// Works in three passes over the subtree: everything is disabled before the first onDestroy, and
// all components are destroyed before the systems are told. A component's onDestroy can therefore
// still reach the other objects of the subtree.
void Engine::destroyNow(GameObject& o) {
    if (o.dead_) return;
    // Collect the subtree first: hooks below may re-parent or create objects.
    std::vector<GameObject*> subtree;
    std::vector<Transform*> stack{&o.transform()};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        subtree.push_back(&t->gameObject());
        // Pushing the children in reverse makes them come off the stack in order, parents first: R
        // with children A and B, where A has child C, gives R, A, C, B.
        for (auto it = t->children().rbegin(); it != t->children().rend(); ++it)
            stack.push_back(*it);
    }
    for (GameObject* g : subtree) {
        g->destroyRequested_ = true;
        if (g->activeInHierarchy_) deliverActivation(*g, false);
        g->activeInHierarchy_ = false;
    }
    for (GameObject* g : subtree) {
        for (std::size_t i = 0; i < g->components_.size(); ++i) {
            Component& c = *g->components_[i];
            if (c.dead_) continue;
            stopRoutines(c);
            // A component whose object was never active had no onAwake, so it gets no onDestroy
            // either.
            if (c.awoken_) c.onDestroy();
            c.dead_ = true;
            c.destroyed_ = true;
            c.live_ = false;
            c.token_->alive = false;
        }
    }
    for (GameObject* g : subtree) {
        for (auto& s : systems_) s->onObjectDestroyed(*this, *g);
        g->dead_ = true;
        g->token_->alive = false;
    }
    // Only the top object is taken off its parent's child list. cleanupSteps_ adds up the work
    // done, here the objects handled plus what detachFromParent() reports.
    cleanupSteps_ += subtree.size() + o.transform().detachFromParent();
    needsCompact_ = true;
}

void Engine::keepAcrossLoads(GameObject& o) {
    // The mark goes on the root because doLoadScene() looks at root objects only; the entire tree
    // around the object survives with it.
    o.transform().root().gameObject().keepAcrossLoads_ = true;
}

// Returns a separate list in creation order, inactive objects included, so callers can destroy
// objects while going through it.
std::vector<GameObject*> Engine::rootObjects() const {
    std::vector<GameObject*> out;
    for (const auto& o : objects_)
        if (!o->dead_ && !o->transform().parent()) out.push_back(o.get());
    return out;
}

// Searches in creation order and returns the first match; inactive objects are not found.
GameObject* Engine::find(std::string_view name) const {
    for (const auto& o : objects_)
        if (!o->dead_ && o->activeInHierarchy_ && o->name_ == name) return o.get();
    return nullptr;
}

GameObject* Engine::findWithTag(std::string_view tag) const {
    for (const auto& o : objects_)
        if (!o->dead_ && o->activeInHierarchy_ && o->tag_ == tag) return o.get();
    return nullptr;
}

std::vector<GameObject*> Engine::findObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (const auto& o : objects_)
        if (!o->dead_ && o->activeInHierarchy_ && o->tag_ == tag) out.push_back(o.get());
    return out;
}

// Hooks may ask for more destruction, so both queues are swapped out and the loop repeats until
// they stay empty. In each round single components go before whole objects.
void Engine::processDestroyQueue() {
    while (!componentDestroyQueue_.empty() || !destroyQueue_.empty()) {
        std::vector<Component*> comps;
        comps.swap(componentDestroyQueue_);
        for (Component* c : comps) {
            if (c->dead_) continue;
            if (c->live_) setComponentLive(*c, false);
            stopRoutines(*c);
            if (c->awoken_) c->onDestroy();
            c->dead_ = true;
            c->live_ = false;
            c->token_->alive = false;
            needsCompact_ = true;
        }
        std::vector<GameObject*> objs;
        objs.swap(destroyQueue_);
        for (GameObject* o : objs) destroyNow(*o);
    }
}

// Erasing shifts positions in components_ and routines_, which callHook() and driveRoutine()
// address by index, hence the refusal while a pass is running.
void Engine::compact() {
    if (hookDepth_ > 0) return;
    if (!needsCompact_) {
        // Only timed sequences ended (a gear change, a horn's timer): their list alone is
        // tidied, not every object's component list.
        if (!routinesFinished_) return;
        routinesFinished_ = false;
        cleanupSteps_ += routines_.size();
        routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                       [](const RunningRoutine& r) { return r.finished; }),
                        routines_.end());
        return;
    }
    needsCompact_ = false;
    routinesFinished_ = false;
    cleanupSteps_ += components_.size() + startQueue_.size() + routines_.size() + unborn_.size() +
                     objects_.size();
    auto deadComp = [](Component* c) { return c->dead_; };
    const std::size_t componentsBefore = components_.size();
    // The raw pointer lists are cleaned first: the test reads dead_ from the component itself,
    // which is freed further down together with its object or its object's list.
    components_.erase(std::remove_if(components_.begin(), components_.end(), deadComp),
                      components_.end());
    if (components_.size() != componentsBefore) hookCallersStale();
    startQueue_.erase(std::remove_if(startQueue_.begin(), startQueue_.end(), deadComp),
                      startQueue_.end());
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [](const RunningRoutine& r) { return r.finished; }),
                    routines_.end());
    for (auto& o : objects_) {
        // A dead object takes its components with it when it is erased below, so its list needs no
        // tidying.
        if (o->dead_) continue;
        auto& cs = o->components_;
        cleanupSteps_ += cs.size();
        cs.erase(std::remove_if(cs.begin(), cs.end(),
                                [](const std::unique_ptr<Component>& c) { return c->dead_; }),
                 cs.end());
    }
    unborn_.erase(
        std::remove_if(unborn_.begin(), unborn_.end(), [](GameObject* o) { return o->dead_; }),
        unborn_.end());
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                  [](const std::unique_ptr<GameObject>& o) { return o->dead_; }),
                   objects_.end());
}

// ---- frame -----------------------------------------------------------------------------

void Engine::setTimeScale(float s) {
    // Negative, infinite and NaN scales become 0, which stops game time while the real-time clock
    // runs on.
    if (!std::isfinite(s) || s < 0.0f) s = 0.0f;
    time_.timeScale = s;
}

// An onStart may enable further components; they form the next batch and start within this same
// call.
void Engine::runPendingStarts() {
    while (!startQueue_.empty()) {
        std::vector<Component*> batch;
        batch.swap(startQueue_);
        for (Component* c : batch) {
            c->startQueued_ = false;
            // A component switched off before its turn is dropped here. With startQueued_ cleared
            // and started_ still false, enabling it again puts it back in the queue.
            if (c->dead_ || c->destroyed_ || c->started_ || !c->live_) continue;
            c->started_ = true;
            hookCallersStale();
            c->onStart();
        }
    }
}

// During a step, time and deltaTime show the fixed clock, so the same component code works in both
// kinds of update; the frame's values come back afterwards. Components run before the systems'
// physics. A negative step reaches deltaTime as it is, but does not turn the fixed clock back.
void Engine::fixedStep(float step) {
    const double savedTime = time_.time;
    const float savedDelta = time_.deltaTime;
    time_.inFixedStep = true;
    time_.fixedTime += static_cast<double>(std::max(step, 0.0f));
    time_.time = time_.fixedTime;
    time_.deltaTime = step;
    callHook(fixedUpdateCallers_, &Component::noFixedUpdate_, &Component::onFixedUpdate);
    for (auto& s : systems_) s->onPhysicsStep(*this, step);
    time_.inFixedStep = false;
    time_.time = savedTime;
    time_.deltaTime = savedDelta;
}

void Engine::runFrame(float realDelta) {
    if (!std::isfinite(realDelta) || realDelta < 0.0f) realDelta = 0.0f;
    // Holds off compact() until the hooks, sequences and rendering of this frame are done.
    ++hookDepth_;
    ++time_.frameCount;
    time_.unscaledDeltaTime = realDelta;
    time_.realtimeSinceStartup += static_cast<double>(realDelta);
    // Only game time is scaled and capped. With a cap of 0.1 and a scale of 1, a real delta of 0.5
    // moves game time by 0.1 and realtimeSinceStartup by 0.5.
    const float dt = std::min(realDelta * time_.timeScale, time_.maximumDeltaTime);
    time_.deltaTime = dt;
    time_.time += static_cast<double>(dt);

    for (auto& s : systems_) s->onInput(*this);
    for (auto& s : systems_) s->onUiEvents(*this);
    runPendingStarts();

    // Physics steps catch the fixed clock up with game time. A step length of zero or less
    // would never catch up: then one step runs per frame that advances game time, and the
    // components see the raw length (the car substitutes its own).
    const float step = time_.fixedDeltaTime;
    if (std::isfinite(step) && step > 1e-6f) {
        int guard = 0;
        // With a step of 0.25, game time 0.6 and the fixed clock at 0, two steps run and 0.1 is
        // left over for later frames. The small tolerance keeps rounding from putting off a step
        // that is due; guard bounds the loop.
        while (time_.time - time_.fixedTime >= static_cast<double>(step) - 1e-9 &&
               guard++ < 100000) {
            fixedStep(step);
            // Components enabled by a step get their onStart before the next step or update.
            runPendingStarts();
        }
    } else if (dt > 0.0f) {
        time_.fixedTime = time_.time - static_cast<double>(std::max(step, 0.0f));
        fixedStep(std::isfinite(step) ? step : 0.0f);
        runPendingStarts();
    }
    // The tolerance above can leave the fixed clock a hair ahead, so game time is raised to meet
    // it.
    time_.time = std::max(time_.time, time_.fixedTime);

    // Sequences resume between the two hooks, so onLateUpdate sees what both onUpdate and the
    // sequences changed.
    callHook(updateCallers_, &Component::noUpdate_, &Component::onUpdate);
    resumeRoutines();
    callHook(lateUpdateCallers_, &Component::noLateUpdate_, &Component::onLateUpdate);
    for (auto& s : systems_) s->onRender(*this);
    // The depth must drop before the cleanup below, or compact() would return without freeing
    // anything.
    --hookDepth_;

    processDestroyQueue();
    if (pendingScene_) {
        // The request is taken out before loading, so a loadScene() call made while the new scene
        // is built or woken is kept for the next frame.
        SceneEntry entry = std::move(*pendingScene_);
        pendingScene_.reset();
        doLoadScene(entry);
    }
    compact();
    for (auto& s : systems_) s->onEndOfFrame(*this);
}

// Advances game time and physics by whole steps without a frame: there are no updates, resumed
// sequences or rendering, and frameCount stays the same.
void Engine::runPhysicsSteps(int steps) {
    ++hookDepth_;
    for (int i = 0; i < steps; ++i) {
        time_.time += static_cast<double>(time_.fixedDeltaTime);
        fixedStep(time_.fixedDeltaTime);
        runPendingStarts();
    }
    --hookDepth_;
    processDestroyQueue();
    compact();
}

void Engine::notifyApplicationPause(bool paused) {
    // The count is taken first, so components added by one of these hooks are not told in this
    // round.
    const std::size_t n = components_.size();
    for (std::size_t i = 0; i < n; ++i)
        if (components_[i]->live_) components_[i]->onApplicationPause(paused);
    for (auto& s : systems_) s->onApplicationPause(*this, paused);
}

// ---- timed sequences -------------------------------------------------------------------

void Engine::startRoutine(Component& owner, Routine r) {
    // From here on the engine owns the coroutine and destroys its frame when it ends or is
    // stopped.
    Routine::Handle h = r.release();
    h.promise().engine = this;
    routines_.push_back({h, &owner});
    driveRoutine(routines_.size() - 1);
}

// Compares the wait with the clock it was made for. GameSeconds follows the time scale and stands
// still at scale 0, while RealSeconds keeps running.
bool Engine::routineReady(Routine::promise_type& p) const {
    switch (p.wait) {
        case WaitKind::None:
            return true;
        case WaitKind::Frame:
            return static_cast<double>(time_.frameCount) >= p.waitTarget;
        case WaitKind::GameSeconds:
            return time_.time >= p.waitTarget;
        case WaitKind::RealSeconds:
            return time_.realtimeSinceStartup >= p.waitTarget;
        case WaitKind::Until:
            // Without a predicate there is nothing to wait for, so the sequence is ready at once.
            return !p.predicate || p.predicate();
        case WaitKind::Child:
            // A parent is not resumed by this test: driveRoutine() clears its wait when the child
            // ends.
            return false;
    }
    return false;
}

// Resumes the innermost sequence of a chain and keeps going until something has to wait. Slots are
// addressed by index because a resumed sequence can start others and make routines_ reallocate.
void Engine::driveRoutine(std::size_t index) {
    for (;;) {
        if (routines_[index].finished) return;
        Routine::Handle leaf = routines_[index].handle;
        while (leaf.promise().child) leaf = leaf.promise().child;
        auto& p = leaf.promise();
        // A sequence that has not begun runs at once, whatever its wait says.
        if (p.begun && !routineReady(p)) return;
        p.begun = true;
        p.wait = WaitKind::None;
        p.predicate = nullptr;
        // Marks the slot as executing, so that stopRoutines() does not destroy it from inside. It
        // is a stack because one sequence can start another.
        runningRoutines_.push_back(index);
        leaf.resume();
        runningRoutines_.pop_back();
        // routines_ may have grown (and moved) while the sequence ran.
        RunningRoutine& r = routines_[index];
        if (r.stop) {
            destroyRoutine(r);
            return;
        }
        // A finished child is destroyed and its parent resumed in the same call, so awaiting a
        // sequence costs no extra frame when it ends.
        if (leaf.done()) {
            Routine::Handle parent = leaf.promise().parent;
            leaf.destroy();
            if (!parent) {
                r.handle = {};
                r.finished = true;
                routinesFinished_ = true;
                return;
            }
            parent.promise().child = {};
            parent.promise().wait = WaitKind::None;
            continue;  // the awaiting sequence carries on at once
        }
        // The sequence has just awaited a new child. Going round again makes that child the
        // innermost one and runs it to its first wait at once.
        if (leaf.promise().child && !leaf.promise().child.promise().begun) continue;
        return;
    }
}

void Engine::resumeRoutines() {
    // Sequences started during this pass have already run to their first wait.
    const std::size_t n = routines_.size();
    for (std::size_t i = 0; i < n; ++i)
        if (!routines_[i].finished) driveRoutine(i);
}

void Engine::destroyRoutine(RunningRoutine& r) {
    // Innermost first: each frame owns nothing of its child's.
    Routine::Handle h = r.handle;
    std::vector<Routine::Handle> chain;
    while (h) {
        chain.push_back(h);
        h = h.promise().child;
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) it->destroy();
    // The slot itself stays until compact(), so the indices of the other sequences do not change.
    r.handle = {};
    r.finished = true;
    r.stop = false;
    routinesFinished_ = true;
}

void Engine::stopRoutines(Component& owner) {
    for (std::size_t i = 0; i < routines_.size(); ++i) {
        RunningRoutine& r = routines_[i];
        if (r.owner != &owner || r.finished) continue;
        // A coroutine may only be destroyed while suspended, so one that is stopping its own
        // owner's sequences is just marked; driveRoutine() destroys it after resume() returns.
        bool running = std::find(runningRoutines_.begin(), runningRoutines_.end(), i) !=
                       runningRoutines_.end();
        if (running)
            r.stop = true;  // ended as soon as it next suspends
        else
            destroyRoutine(r);
    }
}

// ---- scenes ----------------------------------------------------------------------------

bool Engine::loadScene(std::string_view name) {
    const SceneEntry* e = scenes_.find(name);
    if (!e) {
        Log::error("scene \"" + std::string(name) + "\" is not registered");
        return false;
    }
    pendingScene_ = *e;
    return true;
}

bool Engine::loadScene(int buildIndex) {
    const SceneEntry* e = scenes_.find(buildIndex);
    if (!e) {
        Log::error("no scene at build index " + std::to_string(buildIndex));
        return false;
    }
    pendingScene_ = *e;
    return true;
}

bool Engine::loadSceneNow(std::string_view name) {
    const SceneEntry* e = scenes_.find(name);
    if (!e) {
        Log::error("scene \"" + std::string(name) + "\" is not registered");
        return false;
    }
    // The load works on a copy, so it does not depend on the entry in scenes_ staying where it is
    // while hooks and the build function run.
    SceneEntry copy = *e;
    return doLoadScene(copy);
}

bool Engine::loadSceneNow(int buildIndex) {
    const SceneEntry* e = scenes_.find(buildIndex);
    if (!e) {
        Log::error("no scene at build index " + std::to_string(buildIndex));
        return false;
    }
    SceneEntry copy = *e;
    return doLoadScene(copy);
}

// Clears the old scene completely before building the new one: surviving roots are kept, queued
// destruction is carried out, and the systems hear of the unload before any new object exists.
bool Engine::doLoadScene(const SceneEntry& entry) {
    for (GameObject* root : rootObjects())
        if (!root->keepAcrossLoads_) destroyNow(*root);
    processDestroyQueue();
    compact();
    for (auto& s : systems_) s->onSceneUnloaded(*this);
    // Set before the build, so components waking up already see the new scene as the active one.
    activeScene_ = {entry.name, entry.buildIndex};
    bool ok = true;
    {
        // The scope's end brings the built objects to life, before the result is checked. A failed
        // build therefore still wakes what it made, and onSceneLoaded follows; only the log and
        // the return value tell of the failure.
        BuildScope scope(*this);
        // An entry without a build function counts as a successful load and adds no objects.
        if (entry.build) ok = entry.build(*this);
    }
    if (!ok) Log::error("scene \"" + entry.name + "\" could not be built");
    // Objects that removed themselves while waking (duplicates of survivors) go before the
    // scene's first frame.
    processDestroyQueue();
    compact();
    for (auto& s : systems_) s->onSceneLoaded(*this);
    return ok;
}

}  // namespace sky
