/*
 * Loads the front scenes in two passes: the JSON is parsed and stripped of components with unknown
 * types, then written back to text for SceneFile to build. One registry serves both passes, so
 * what the first keeps as known the second can look up. A failed read, parse or build returns
 * false.
 */
#include "content/menu/MenuScenes.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/FileRead.h"
#include "platform/core/Log.h"
#include "platform/core/SceneFile.h"

namespace sky {
namespace {

/// Removes, below `objects` (an "objects" or "children" array), every component whose type
/// the registry does not know, noting each one.
void leaveOutUnknown(Json& objects, const std::string& where, const ComponentRegistry& registry,
                     const std::string& file, std::vector<std::string>& notes) {
    if (!objects.is_array()) return;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        Json& o = objects[i];
        if (!o.is_object()) continue;
        const std::string at = where + "/" + std::to_string(i);
        if (auto comps = o.find("components"); comps != o.end() && comps->is_array()) {
            // Kept entries go to a new array, so `c` still counts as in the file and a note such
            // as "/objects/2/components/1" points at the right entry.
            Json kept = Json::array();
            for (std::size_t c = 0; c < comps->size(); ++c) {
                const Json& comp = (*comps)[c];
                const auto type = comp.is_object() ? comp.find("type") : comp.end();
                // Only an entry with a readable but unknown type is cut; a malformed one is kept
                // for the scene loader to judge.
                if (comp.is_object() && type != comp.end() && type->is_string() &&
                    !registry.find(type->get_ref<const std::string&>())) {
                    notes.push_back(file + ": " + at + "/components/" + std::to_string(c) +
                                    ": component type \"" + type->get<std::string>() +
                                    "\" is not in this build; left out");
                    continue;
                }
                kept.push_back(comp);
            }
            *comps = std::move(kept);
        }
        // A "children" value that is not an array is left as it is by the check at the top of the
        // recursive call.
        if (auto children = o.find("children"); children != o.end())
            leaveOutUnknown(*children, at + "/children", registry, file, notes);
    }
}

}  // namespace

bool loadMenuSceneFile(Engine& engine, const std::string& path, std::vector<std::string>* warnings,
                       const ComponentRegistry* registry) {
    const ComponentRegistry& types = registry ? *registry : ComponentRegistry::global();
    std::string text, why;
    if (!readDataFile(assetPath(path), SceneLoadOptions{}.maxFileBytes, text, &why)) {
        Log::error(path + ": " + why);
        return false;
    }
    Json doc;
    if (!parseJsonText(text, SceneLoadOptions{}.maxDepth, doc, &why)) {
        Log::error(path + ": " + why);
        return false;
    }
    std::vector<std::string> notes;
    if (doc.is_object())
        if (auto objects = doc.find("objects"); objects != doc.end())
            leaveOutUnknown(*objects, "/objects", types, path, notes);
    for (const auto& n : notes) Log::warning(n);
    // Notes are appended, so entries the caller already had in the list remain.
    if (warnings) warnings->insert(warnings->end(), notes.begin(), notes.end());
    SceneLoadOptions options;
    options.registry = &types;
    // The loader sees the trimmed text, so component positions after a cut are lower than in the
    // file.
    const SceneLoadResult result = SceneFile::loadText(engine, doc.dump(), path, options);
    if (warnings) warnings->insert(warnings->end(), result.warnings.begin(), result.warnings.end());
    return result.ok();
}

// With no list or registry passed, the global registry decides, and left-out components show only
// in the log.
bool BuildMainMenuScene(Engine& engine) {
    return loadMenuSceneFile(engine, kMainMenuSceneFile);
}

bool BuildRateScene(Engine& engine) {
    return loadMenuSceneFile(engine, kRateSceneFile);
}

bool BuildGameCompletedScene(Engine& engine) {
    return loadMenuSceneFile(engine, kGameCompletedSceneFile);
}

}  // namespace sky
