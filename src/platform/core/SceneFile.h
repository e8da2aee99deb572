#pragma once
// Scenes and prefabs as data. Levels, the car and the UI layouts are JSON files that a
// designer edits; this file reads them into live objects and writes live objects back.
//
// A scene file:
//
//   {"objects": [
//     {"name": "Ramp", "id": "ramp1", "tag": "Ground", "active": true,
//      "position": [0, 0, 10], "rotation": [-15, 0, 0], "scale": [4, 1, 8],
//      "components": [
//        {"type": "BoxCollider", "fields": {"size": [1, 1, 1]}},
//        {"type": "Spinner", "enabled": false, "fields": {"target": "ramp1"}}],
//      "children": [ ...objects... ]},
//     {"prefab": "prefabs/car.json", "name": "Car", "id": "car",
//      "position": [0, 1, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//      "tag": "Player", "active": true,
//      "overrides": {"": {"CarController": {"maxSpeed": 200}},
//                    "Body/WheelFL": {"active": false, "PhysicsWheel": {"radius": 0.4},
//                                     "Light[1]": {"range": 12}}}}
//   ]}
//
// Every key but "name" (default "GameObject") is optional; "rotation" is Euler angles in
// degrees; "enabled" of a component defaults to true; component fields are those of the
// type's field list (Fields.h), by their exact names, and absent fields keep their defaults.
//
// A prefab file has the same form with exactly one object. An instance places it: its "name",
// "position", "rotation", "scale", "tag" and "active" replace the prefab root's own when given.
// "overrides" maps a child path below the instance root ("" is the root itself) to component
// types and their fields; "Type[i]" picks the i-th component of that type (from 0), and the
// keys "active", "tag", "position", "rotation" and "scale" set the object's own properties.
//
// References. A field holding an object or component reference names the target by its
// "id" or by its path from the file's roots ("/Ramp/Sign"); a component reference finds the
// first component of its type on that object; null clears it. References resolve within the
// file that holds them: a prefab has its own ids, and the values in an instance's overrides
// belong to the file that writes them.
//
// Paths of files (prefabs, and the scenes loaded by name) are relative to the assets root;
// they may not be absolute, climb out of it with "..", or lead out of it through a symbolic
// link, and only regular files are read (FileRead.h).
//
// Loading checks everything before anything comes to life: the objects are created inside an
// Engine::BuildScope, so every component wakes only after all objects and references of the
// file exist, and on any error everything made so far is destroyed unseen. Errors read
// "file: /json/path: message" (syntax errors "file: line L, column C: message"). Sizes are
// bounded (file bytes, nesting, array lengths, objects and components per load; see
// SceneLoadOptions), so a bad file costs an error, never the game's memory.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Fields.h"

namespace sky {

class ComponentRegistry;
class Engine;
class GameObject;
class SceneRegistry;
class Transform;

/// The root of the game's data files: $SKYWAY_ASSETS, else an "assets" folder next to the
/// running program, else the source tree's assets folder.
std::string assetsRoot();
/// The full path of a file named relative to the assets root (absolute paths stay as they are).
std::string assetPath(std::string_view relative);
/// The folders a name relative to the assets root is looked up in, in the order assetPath
/// takes them: $SKYWAY_ASSETS alone when set, else the folder beside the program, then the
/// source tree's.
std::vector<std::string> assetRoots();

struct SceneLoadOptions {
    /// The new top-level objects go below this transform (null: at the scene root).
    Transform* parent = nullptr;
    /// Component types the file may name (null: ComponentRegistry::global()).
    const ComponentRegistry* registry = nullptr;
    std::size_t maxFileBytes = 16u << 20;
    /// Deepest nesting of JSON values in one file.
    int maxDepth = 64;
    /// Most objects one load may create, prefab instances included.
    std::size_t maxObjects = 100000;
    /// Most components one load may create; a prefab is counted once per instance, so a
    /// small file cannot multiply a big prefab into more than the memory holds.
    std::size_t maxComponents = 1000000;
    /// Deepest chain of prefabs inside prefabs.
    int maxPrefabNesting = 16;
    /// Errors and warnings also go to the developer log.
    bool log = true;
};

struct SceneLoadResult {
    /// The top-level objects made (empty when the load failed).
    std::vector<GameObject*> roots;
    std::vector<std::string> errors;    ///< "file: /json/path: message"
    std::vector<std::string> warnings;  ///< unknown keys and fields, fields of field-less types
    bool ok() const { return errors.empty(); }
    explicit operator bool() const { return ok(); }
};

struct SceneSaveOptions {
    const ComponentRegistry* registry = nullptr;  ///< null: ComponentRegistry::global()
    /// Objects made from a prefab are written as an instance with overrides while their
    /// structure still matches the prefab; false writes every object out in full.
    bool keepPrefabLinks = true;
};

class SceneFile {
public:
    /// Loads a scene file named relative to the assets root (or by an absolute path).
    static SceneLoadResult load(Engine& engine, const std::string& path,
                                const SceneLoadOptions& options = {});
    /// Loads scene text; `fileName` names it in messages and is not read.
    static SceneLoadResult loadText(Engine& engine, std::string_view text,
                                    const std::string& fileName,
                                    const SceneLoadOptions& options = {});

    /// Writes every object of the engine not yet destroyed, roots in creation order.
    static Json save(const Engine& engine, const SceneSaveOptions& options = {});
    /// Writes one object and its descendants as a scene of one root.
    static Json save(const GameObject& root, const SceneSaveOptions& options = {});
    static Json save(const std::vector<const GameObject*>& roots,
                     const SceneSaveOptions& options = {});
    /// Writes a scene to a file (relative to the assets root or absolute), replacing it
    /// atomically; false with the reason in `error` on failure.
    static bool writeFile(const Json& scene, const std::string& path, std::string* error = nullptr);

    /// A scene build function for engine.scenes().add(name, index, builder). The registry,
    /// when given, must outlive the engine's scene registry.
    static std::function<bool(Engine&)> sceneBuilder(std::string path,
                                                     const ComponentRegistry* registry = nullptr);
    /// Registers the scene file `path` as the scene `name` at `buildIndex`; the file is read
    /// each time the scene loads, so a designer's edit shows on the next load.
    static void addScene(SceneRegistry& scenes, std::string name, int buildIndex, std::string path,
                         const ComponentRegistry* registry = nullptr);
    /// Registers every scene of a scene list file (relative to the assets root):
    ///
    ///   {"scenes": [{"name": "Menu", "file": "scenes/menu.json"},
    ///               {"name": "Sandbox", "file": "scenes/sandbox.json", "index": 10}]}
    ///
    /// An entry's build index is its position in the list unless it gives "index". An entry
    /// with a missing name, a file that is not there, or a name or index used twice in the
    /// list is skipped; the others are registered. Returns the errors ("file: /path: message"),
    /// which also go to the log.
    static std::vector<std::string> addScenes(SceneRegistry& scenes, const std::string& listPath,
                                              const ComponentRegistry* registry = nullptr);
};

}  // namespace sky
