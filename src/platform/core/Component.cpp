/*
 * Switches a component on or off and starts its timed sequences: the owner's state is checked
 * here, then the Engine delivers the hooks and keeps the list of running sequences.
 */
#include "platform/core/Component.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace sky {

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Until the object is born and active and this component has been woken, only the flag
    // changes; deliverActivation() reads it later and decides then about onEnable.
    if (!owner_ || !owner_->born_ || !owner_->activeInHierarchy_ || !awoken_ || destroyed_) return;
    if (enabled && !live_)
        engine().setComponentLive(*this, true);
    else if (!enabled && live_)
        engine().setComponentLive(*this, false);
}

void Component::startRoutine(Routine routine) {
    if (!routine.valid()) return;
    if (!owner_ || !owner_->activeInHierarchy_ || destroyed_) {
        Log::error("cannot start a timed sequence on \"" + (owner_ ? owner_->name() : "?") +
                   "\": the object is not active");
        return;
    }
    engine().startRoutine(*this, std::move(routine));
}

bool Component::startRoutine(std::string_view name, const Value& arg) {
    auto it = namedRoutines_.find(std::string(name));
    if (it == namedRoutines_.end()) {
        Log::error("no timed sequence named \"" + std::string(name) + "\" on \"" +
                   (owner_ ? owner_->name() : "?") + "\"");
        return false;
    }
    // Each start calls the factory for a new sequence. The result is true even when the overload
    // above refuses an inactive owner: it only says that the name was found.
    startRoutine(it->second(arg));
    return true;
}

bool Component::hasRoutine(std::string_view name) const {
    return namedRoutines_.count(std::string(name)) > 0;
}

int Component::runningRoutines() const {
    int n = 0;
    for (const auto& r : engine().routines_)
        if (r.owner == this && !r.finished) ++n;
    return n;
}

// Registering a name again replaces its factory; sequences already running go on unchanged.
void Component::registerRoutine(std::string name, RoutineFactory factory) {
    namedRoutines_[std::move(name)] = std::move(factory);
}

}  // namespace sky
