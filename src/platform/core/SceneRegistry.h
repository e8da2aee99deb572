#pragma once
// Scenes by name and build index. A scene is built by a function that creates its objects
// (usually by reading a scene file); loading one replaces every object except those kept
// across loads.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sky {

class Engine;

struct SceneEntry {
    std::string name;
    int buildIndex = -1;
    /// Creates the scene's objects; returns false when the scene could not be built (the
    /// reason is logged), which leaves an empty scene.
    std::function<bool(Engine&)> build;
};

class SceneRegistry {
public:
    /// Registers a scene; a second registration of a name or index replaces the first.
    void add(std::string name, int buildIndex, std::function<bool(Engine&)> build);
    const SceneEntry* find(std::string_view name) const;
    const SceneEntry* find(int buildIndex) const;
    const std::vector<SceneEntry>& all() const { return scenes_; }
    int count() const { return static_cast<int>(scenes_.size()); }

private:
    std::vector<SceneEntry> scenes_;
};

}  // namespace sky
