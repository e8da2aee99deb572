/*
 * Builds an instance of a prefab file and takes it down again if anything went wrong.
 * Prefab::instantiate picks the registry and hands over to instantiatePrefab, which checks the
 * path, reads the file and then applies the overrides. Problems from these steps collect in one
 * session, and a single entry in its error list makes the whole call return null.
 */
#include "platform/core/Prefab.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneFileInternal.h"

namespace sky {

namespace scenefile {

GameObject* instantiatePrefab(Engine& engine, const std::string& path, Transform* parent,
                              const Json& overrides, const ComponentRegistry& registry, bool log,
                              std::vector<std::string>* errorsOut) {
    SceneLoadOptions options;
    options.parent = parent;
    // Declared before the session and open until return, so a failed instance is destroyed while
    // the build is still under way and its components have not woken.
    Engine::BuildScope scope(engine);
    Session session(engine, registry, options);
    GameObject* root = nullptr;
    std::string why;
    if (!validAssetPath(path, &why)) {
        session.errors.push_back(path + ": cannot instantiate: " + why);
    } else if (const PrefabSource& source = session.prefab(path); !source.ok) {
        session.errors.push_back(path + ": cannot instantiate: " + source.failure);
    } else {
        session.prefabChain.push_back(path);
        FileReader prefab(session, path);
        root = prefab.readPrefab(source.json, parent);
        prefab.finish();
        // Null and an empty object both mean no overrides; any other value, even one of the wrong
        // type, goes on to applyOverrides.
        if (root && session.errors.empty() && !overrides.is_null() &&
            !(overrides.is_object() && overrides.empty())) {
            // The overrides come from code, not from a file: their references name objects
            // of the live scene by path, or objects of the prefab by its ids.
            FileReader extra(session, "overrides of " + path);
            extra.ctx.resolveObject = [&engine, &prefab](std::string_view ref) -> GameObject* {
                // Without a leading slash the reference is left to the prefab's reader.
                // "/Canvas/Panel" splits into the root name "Canvas" and the rest "Panel".
                if (ref.empty() || ref.front() != '/') return prefab.resolve(ref);
                ref.remove_prefix(1);
                std::size_t slash = ref.find('/');
                std::string_view first = ref.substr(0, slash);
                std::string_view rest =
                    slash == std::string_view::npos ? std::string_view{} : ref.substr(slash + 1);
                for (GameObject* r : engine.rootObjects()) {
                    if (r->isDestroyed() || r->name() != first) continue;
                    if (rest.empty()) return r;
                    Transform* t = r->transform().find(rest);
                    // The first live root of that name decides; a later root with the same name is
                    // not tried.
                    return t ? &t->gameObject() : nullptr;
                }
                return nullptr;
            };
            extra.applyOverrides(overrides, *root, path);
            extra.finish();
        }
        if (root) setOriginPrefab(*root, path);
    }
    // Errors can appear after the root exists, for instance from the overrides, so a partly built
    // instance is removed here.
    if (!session.errors.empty() && root) {
        engine.destroyImmediate(*root);
        root = nullptr;
    }
    if (log) {
        for (const auto& w : session.warnings) Log::warning(w);
        if (!session.errors.empty()) {
            Log::error("prefab " + inQuotes(path) + " not instantiated (" +
                       std::to_string(session.errors.size()) + " errors):");
            for (const auto& e : session.errors) Log::error(e);
        }
    }
    // Moved out last because the logging above still reads the list. On success this empties the
    // caller's vector.
    if (errorsOut) *errorsOut = std::move(session.errors);
    return root;
}

}  // namespace scenefile

GameObject* Prefab::instantiate(Engine& engine, const std::string& path, Transform* parent,
                                const Json& overrides, std::vector<std::string>* errors,
                                const ComponentRegistry* registry) {
    return scenefile::instantiatePrefab(engine, path, parent, overrides,
                                        registry ? *registry : ComponentRegistry::global(), true,
                                        errors);
}

}  // namespace sky
