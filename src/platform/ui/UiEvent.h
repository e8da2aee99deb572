#pragma once
// A list of listeners that a widget calls when something happens (a click, a new value).
// Screens wire their handlers in code; replacing an event with a fresh one
// (`button.onClick = {}`) drops every listener the scene had put there.
#include <functional>
#include <utility>
#include <vector>

namespace sky {

template <class... Args>
class UiEvent {
public:
    using Listener = std::function<void(Args...)>;

    /// Returns an id for removeListener.
    int addListener(Listener listener) {
        if (!listener) return 0;
        int id = ++lastId_;
        listeners_.push_back({id, std::move(listener)});
        return id;
    }
    bool removeListener(int id) {
        for (auto it = listeners_.begin(); it != listeners_.end(); ++it)
            if (it->id == id) {
                listeners_.erase(it);
                return true;
            }
        return false;
    }
    void removeAllListeners() { listeners_.clear(); }
    int listenerCount() const { return static_cast<int>(listeners_.size()); }

    /// Calls every listener in the order added. A listener may add or remove listeners, or
    /// replace the event itself: this call works on the list as it was when it began.
    void invoke(Args... args) const {
        if (listeners_.empty()) return;
        std::vector<Entry> snapshot = listeners_;
        for (const Entry& e : snapshot) e.fn(args...);
    }

private:
    struct Entry {
        int id;
        Listener fn;
    };
    std::vector<Entry> listeners_;
    int lastId_ = 0;
};

}  // namespace sky
