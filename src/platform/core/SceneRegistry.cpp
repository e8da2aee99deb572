/*
 * Keeps the scenes in one list that both lookups scan from the front. Adding removes clashing
 * entries before it appends, so a name or a non-negative index matches at most one scene.
 */
#include "platform/core/SceneRegistry.h"

#include <algorithm>

namespace sky {

void SceneRegistry::add(std::string name, int buildIndex, std::function<bool(Engine&)> build) {
    // One call can drop two entries, one for its name and another for its index. Negative indices
    // never clash.
    scenes_.erase(std::remove_if(scenes_.begin(), scenes_.end(),
                                 [&](const SceneEntry& e) {
                                     return e.name == name ||
                                            (buildIndex >= 0 && e.buildIndex == buildIndex);
                                 }),
                  scenes_.end());
    scenes_.push_back({std::move(name), buildIndex, std::move(build)});
}

const SceneEntry* SceneRegistry::find(std::string_view name) const {
    for (const auto& e : scenes_)
        if (e.name == name) return &e;
    return nullptr;
}

const SceneEntry* SceneRegistry::find(int buildIndex) const {
    if (buildIndex < 0) return nullptr;
    for (const auto& e : scenes_)
        if (e.buildIndex == buildIndex) return &e;
    return nullptr;
}

}  // namespace sky
