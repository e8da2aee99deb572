#pragma once
// The reading machinery shared by SceneFile (whole scenes), Prefab (run-time instances) and
// the writer (which instantiates a prefab untouched to see what an instance changed).
// Not for use outside these files.
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Fields.h"
#include "platform/core/FileRead.h"
#include "platform/core/SceneFile.h"

namespace sky {

class ComponentRegistry;
class Engine;
class GameObject;
class Transform;

namespace scenefile {

/// Where a live object came from, kept so that saving can write back its id and its prefab.
/// Objects have no slot for this, so it lives beside them, keyed by the object and checked
/// against its life token (an address can be reused once the object is gone).
struct Origin {
    std::string id;      ///< the "id" it had in its file
    std::string prefab;  ///< set on the root of a prefab instance
};
void setOriginId(const GameObject& o, std::string id);
void setOriginPrefab(const GameObject& o, std::string prefab);
const Origin* findOrigin(const GameObject& o);

/// Reads a scene, prefab or scene list of at most maxBytes: one named relative to the assets
/// root under the rules for asset names (FileRead.h), one with an absolute path (given by
/// code or the command line) as it is; false with the reason.
bool readSceneFile(const std::string& path, std::size_t maxBytes, std::string& text,
                   std::string& why);

/// Parses JSON text, refusing nesting deeper than maxDepth and duplicate keys; errors are
/// appended as "name: line L, column C: message" or "name: /json/path: message".
bool parseJson(std::string_view text, const std::string& name, int maxDepth, Json& out,
               std::vector<std::string>& errors);

/// A prefab file read and parsed once per load.
struct PrefabSource {
    bool ok = false;
    std::string failure;  ///< why it could not be read (missing file, too large)
    Json json;
};

/// One load: the engine, the limits, the messages of every file involved and the budget.
struct Session {
    Session(Engine& e, const ComponentRegistry& r, const SceneLoadOptions& o)
        : engine(e), registry(r), options(o) {}
    Engine& engine;
    const ComponentRegistry& registry;
    const SceneLoadOptions& options;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    std::size_t objects = 0;
    std::size_t components = 0;
    bool stop = false;                     ///< a limit was hit: create nothing more
    std::vector<std::string> prefabChain;  ///< prefab files being read, outermost first
    std::map<std::string, std::unique_ptr<PrefabSource>> prefabs;

    /// The parsed prefab (parse errors are reported into `errors` once).
    const PrefabSource& prefab(const std::string& path);
};

/// Reads one file's objects with the file's own id namespace and references.
class FileReader {
public:
    FileReader(Session& session, std::string file);
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    ReadContext ctx;
    std::unordered_map<std::string, GameObject*> ids;
    std::vector<GameObject*> roots;  ///< the file's top-level objects, in file order

    /// {"objects": [...]}: every object below `parent`.
    void readScene(const Json& doc, Transform* parent);
    /// A prefab document (exactly one object) below `parent`; null when none was made.
    GameObject* readPrefab(const Json& doc, Transform* parent);
    /// Applies an instance's overrides (at the current path of ctx) to `root`'s subtree.
    void applyOverrides(const Json& overrides, GameObject& root, const std::string& prefab);
    /// Resolves the references, then moves this file's messages into the session.
    void finish();

    /// Looks a reference up in this file: "/Root/Child" paths from its roots, else an id.
    GameObject* resolve(std::string_view ref) const;

private:
    GameObject* readObject(const Json& j, Transform* parent);
    GameObject* readInstance(const Json& j, Transform* parent);
    void readComponent(const Json& j, GameObject& o);
    void readId(const Json& j, GameObject& o);
    /// tag, active, position, rotation, scale; false when `key` is none of them.
    bool readProperty(std::string_view key, const Json& value, GameObject& o);
    bool stopped();

    Session& s_;
};

/// Instantiates a prefab with overrides inside a build scope of its own; the shared body of
/// Prefab::instantiate and of the writer's untouched copies.
GameObject* instantiatePrefab(Engine& engine, const std::string& path, Transform* parent,
                              const Json& overrides, const ComponentRegistry& registry, bool log,
                              std::vector<std::string>* errors);

/// A string from a file, shortened for a message.
std::string inQuotes(std::string_view s);

}  // namespace scenefile
}  // namespace sky
