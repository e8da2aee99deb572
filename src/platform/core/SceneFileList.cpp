// Scene files as scenes of the engine: by name and build index, one at a time or from a list.
#include <set>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneFile.h"
#include "platform/core/SceneFileInternal.h"
#include "platform/core/SceneRegistry.h"

namespace sky {

namespace {

// Shared by sceneBuilder and addScene. The returned function owns its copies of the name and path
// but holds only the registry pointer, and it does no loading until it is called with an engine.
std::function<bool(Engine&)> builder(std::string name, std::string path,
                                     const ComponentRegistry* registry) {
    return [name = std::move(name), path = std::move(path), registry](Engine& engine) {
        SceneLoadOptions options;
        options.registry = registry;
        SceneLoadResult r = SceneFile::load(engine, path, options);
        // An empty name, which is what sceneBuilder passes, turns off this success message; the
        // load itself runs the same way.
        if (r.ok() && !name.empty())
            Log::info("scene " + scenefile::inQuotes(name) + " loaded from " +
                      scenefile::inQuotes(path) + " (" + std::to_string(r.roots.size()) +
                      " top-level objects)");
        return r.ok();
    };
}

struct SceneListEntry {
    std::string name;
    std::string file;
    int index = -1;  ///< build index; -1: the entry's position in the list
    // The strings given to the visitor are the JSON keys of a list entry.
    template <class V>
    void fields(V& v) {
        v("name", name);
        v("file", file);
        v("index", index);
    }
};

}  // namespace

std::function<bool(Engine&)> SceneFile::sceneBuilder(std::string path,
                                                     const ComponentRegistry* registry) {
    return builder({}, std::move(path), registry);
}

void SceneFile::addScene(SceneRegistry& scenes, std::string name, int buildIndex, std::string path,
                         const ComponentRegistry* registry) {
    // The name is copied here, not moved, because the next statement still needs it for the
    // registry; the closure keeps its own for the log message.
    auto build = builder(name, std::move(path), registry);
    scenes.add(std::move(name), buildIndex, std::move(build));
}

// Reading and parsing problems end the work early, while a problem in one entry costs only that
// entry. Either way control reaches the end, where the collected errors are logged and returned.
std::vector<std::string> SceneFile::addScenes(SceneRegistry& scenes, const std::string& listPath,
                                              const ComponentRegistry* registry) {
    std::vector<std::string> errors;
    std::string text, why;
    Json doc;
    if (!scenefile::readSceneFile(listPath, kMaxDataFileBytes, text, why)) {
        errors.push_back(listPath + ": cannot read the scene list: " + why);
    } else if (scenefile::parseJson(text, listPath, kMaxJsonDepth, doc, errors)) {
        ReadContext ctx;
        ctx.file = listPath;
        // Points into doc, so doc must stay alive and unchanged while the entries are read.
        const Json* list = nullptr;
        if (doc.is_object())
            if (auto it = doc.find("scenes"); it != doc.end()) list = &*it;
        if (!list || !list->is_array()) {
            ctx.error("expected an object holding \"scenes\", an array");
        } else if (list->size() > ctx.maxArrayLength) {
            ctx.error("more than " + std::to_string(ctx.maxArrayLength) + " scenes");
        } else {
            ctx.push("scenes");
            std::set<std::string, std::less<>> names;
            // Both sets last for this call only: they catch repeats within the list, not clashes
            // with scenes registered before.
            std::set<int> indices;
            for (std::size_t i = 0; i < list->size(); ++i) {
                ctx.push(i);
                SceneListEntry e;
                if (loadRecord((*list)[i], e, ctx)) {
                    // Any negative index means the position, and skipped entries still count. With
                    // no index given, the third entry gets 2; if an earlier entry claimed 2
                    // explicitly, the third is refused as a duplicate.
                    if (e.index < 0) e.index = static_cast<int>(i);
                    std::string file;
                    AssetLookup found = AssetLookup::Missing;
                    // The checks run in order and stop at the first failure, so an entry reports
                    // at most one error here and the disk is searched only once name and index are
                    // accepted. A name stays taken even if its entry is refused by a later check.
                    if (e.name.empty())
                        ctx.error("a scene needs a \"name\"");
                    else if (!names.insert(e.name).second)
                        ctx.error("scene " + scenefile::inQuotes(e.name) + " is listed twice");
                    else if (!indices.insert(e.index).second)
                        ctx.error("build index " + std::to_string(e.index) + " is used twice");
                    else if (found = findAssetFile(assetRoots(), e.file, file, &why);
                             found == AssetLookup::Missing)
                        ctx.error("scene file " + scenefile::inQuotes(e.file) + " is not there");
                    else if (found == AssetLookup::Refused)
                        ctx.error("scene file " + scenefile::inQuotes(e.file) + ": " + why);
                    else
                        addScene(scenes, e.name, e.index, e.file, registry);
                }
                // Outside the if, so the path is restored for a record that failed to load too;
                // otherwise later messages would name the wrong entry.
                ctx.pop();
            }
            ctx.pop();
        }
        // Warnings go to the log alone; the caller receives just the errors.
        for (auto& w : ctx.warnings) Log::warning(w);
        for (auto& e : ctx.errors) errors.push_back(std::move(e));
    }
    for (const auto& e : errors) Log::error(e);
    return errors;
}

}  // namespace sky
