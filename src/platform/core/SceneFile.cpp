/*
 * Builds game objects from a JSON scene document and hands back the whole set of roots or, after
 * an error, none. The text is size-checked and parsed, then a FileReader walks it inside a build
 * scope. Each prefab instance gets a reader of its own, with separate ids and roots, while one
 * Session carries the limits, the collected messages and the chain of open prefabs through them
 * all. References are resolved in finish(), once the objects of that document exist, so it must
 * follow the reading. A side table remembers the id and prefab an object came from.
 */
#include "platform/core/SceneFile.h"

#include <algorithm>
#include <unordered_set>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneFileInternal.h"

namespace sky {

namespace scenefile {

// ---- origins ---------------------------------------------------------------------------

namespace {

// The table is keyed by address, and an address can be reused after an object dies. The token
// tells whose entry this is, and holding it weakly does not keep it in memory.
struct OriginEntry {
    std::weak_ptr<LifeToken> token;
    Origin origin;
};

// Single-threaded like the rest of the scene.
std::unordered_map<const GameObject*, OriginEntry>& origins() {
    static std::unordered_map<const GameObject*, OriginEntry> table;
    return table;
}

// True only for the very object the entry was made for: a later object at the same address has a
// different token.
bool current(const OriginEntry& e, const GameObject& o) {
    auto t = e.token.lock();
    return t && t->alive && t == o.lifeToken();
}

Origin& originFor(const GameObject& o) {
    auto& table = origins();
    static std::size_t pruneAt = 1024;
    // Nothing removes an entry when its object dies, so dead ones are swept out here once the
    // table has grown to the threshold.
    if (table.size() >= pruneAt) {
        for (auto it = table.begin(); it != table.end();) {
            auto t = it->second.token.lock();
            if (!t || !t->alive)
                it = table.erase(it);
            else
                ++it;
        }
        // The next sweep waits until the survivors could have doubled, which keeps the cost per
        // insertion low: 900 survivors set it to 1800, 300 leave it at 1024.
        pruneAt = std::max<std::size_t>(1024, table.size() * 2);
    }
    OriginEntry& e = table[&o];
    // Covers both a fresh entry, whose token is empty, and one left by a dead object at this
    // address, whose id and prefab must not pass to the new object.
    if (!current(e, o)) e = OriginEntry{o.lifeToken(), {}};
    return e.origin;
}

}  // namespace

void setOriginId(const GameObject& o, std::string id) {
    originFor(o).id = std::move(id);
}
void setOriginPrefab(const GameObject& o, std::string prefab) {
    originFor(o).prefab = std::move(prefab);
}

// Looks up without adding an entry. A stale entry counts as absent, so the result is null for an
// object that merely reuses the address.
const Origin* findOrigin(const GameObject& o) {
    auto& table = origins();
    auto it = table.find(&o);
    if (it == table.end() || !current(it->second, o)) return nullptr;
    return &it->second.origin;
}

// ---- reading objects -------------------------------------------------------------------

namespace {

// True only when the key is present and reading it added no error. An absent key and a bad value
// both give false; the bad one has left its message in ctx. Callers use the result to decide
// whether to apply the value.
template <class T>
bool readKey(const Json& j, const char* key, T& value, ReadContext& ctx) {
    auto it = j.find(key);
    if (it == j.end()) return false;
    std::size_t before = ctx.errorCount();
    ctx.push(key);
    jsonRead(*it, value, ctx);
    ctx.pop();
    return ctx.errorCount() == before;
}

// An unknown key is a warning and not an error, so a misspelt "postion" is reported but the file
// still loads. The key is pushed first so that it is part of the message's location.
void warnUnknownKeys(const Json& j, std::initializer_list<std::string_view> known,
                     ReadContext& ctx) {
    for (const auto& [key, value] : j.items()) {
        bool found = false;
        for (std::string_view k : known) found = found || key == k;
        if (!found) {
            ctx.push(key);
            ctx.warning("unknown key " + inQuotes(key) + " ignored");
            ctx.pop();
        }
    }
}

}  // namespace

FileReader::FileReader(Session& session, std::string file) : s_(session) {
    // The name may come from a damaged file (a prefab path); messages start with it.
    ctx.file = printableText(file, 1100);
    // The callback captures this, so the reader must stay at one address for as long as ctx may
    // call it. It searches this reader's own ids and roots, which keeps the ids of different files
    // apart.
    ctx.resolveObject = [this](std::string_view ref) { return resolve(ref); };
}

// Adds the errors still held by this reader to those already handed to the session. The stop flag
// is shared, so once it is set the loops of the enclosing readers end as well, and the closing
// message is not added again.
bool FileReader::stopped() {
    if (s_.stop) return true;
    if (ctx.errorCount() + s_.errors.size() >= ctx.maxMessages) {
        ctx.error("too many errors; reading stopped");
        s_.stop = true;
    }
    return s_.stop;
}

void FileReader::readScene(const Json& doc, Transform* parent) {
    if (!doc.is_object()) {
        ctx.error("expected an object holding \"objects\", found " + std::string(doc.type_name()));
        return;
    }
    warnUnknownKeys(doc, {"objects"}, ctx);
    auto it = doc.find("objects");
    if (it == doc.end()) {
        ctx.error("missing \"objects\"");
        return;
    }
    ctx.push("objects");
    if (!it->is_array()) {
        ctx.error("expected an array of objects, found " + std::string(it->type_name()));
    } else {
        for (std::size_t i = 0; i < it->size() && !stopped(); ++i) {
            ctx.push(i);
            // An object that was created but has errors is collected too, because loadDocument
            // destroys a failed load through this list.
            if (GameObject* o = readObject((*it)[i], parent)) roots.push_back(o);
            ctx.pop();
        }
    }
    ctx.pop();
}

GameObject* FileReader::readPrefab(const Json& doc, Transform* parent) {
    if (!doc.is_object()) {
        ctx.error("expected an object holding \"objects\", found " + std::string(doc.type_name()));
        return nullptr;
    }
    warnUnknownKeys(doc, {"objects"}, ctx);
    auto it = doc.find("objects");
    if (it == doc.end()) {
        ctx.error("missing \"objects\"");
        return nullptr;
    }
    ctx.push("objects");
    GameObject* root = nullptr;
    // An instance's name, transform and overrides apply to one root, so an empty array is refused
    // just like one with two objects.
    if (!it->is_array() || it->size() != 1) {
        ctx.error("a prefab holds exactly one object, found " +
                  (it->is_array() ? std::to_string(it->size()) : std::string(it->type_name())));
    } else {
        ctx.push(std::size_t{0});
        root = readObject((*it)[0], parent);
        // Needed although the root is also returned: resolve() looks through roots for references
        // that begin with '/'.
        if (root) roots.push_back(root);
        ctx.pop();
    }
    ctx.pop();
    return root;
}

// Null means that nothing was created. Once the object exists it is returned even if its
// components or children fail, so that the caller can still reach it for clean-up.
GameObject* FileReader::readObject(const Json& j, Transform* parent) {
    if (stopped()) return nullptr;
    if (!j.is_object()) {
        ctx.error("expected an object, found " + std::string(j.type_name()));
        return nullptr;
    }
    // The instance itself is not counted below; its prefab's root is counted when the nested
    // reader comes through this method.
    if (j.contains("prefab")) return readInstance(j, parent);
    // Counted before creation, so the limit is never exceeded: with a limit of 3, the fourth
    // object stops the whole load, nested prefabs included.
    if (++s_.objects > s_.options.maxObjects) {
        ctx.error("more than " + std::to_string(s_.options.maxObjects) + " objects");
        s_.stop = true;
        return nullptr;
    }
    warnUnknownKeys(
        j,
        {"name", "id", "tag", "active", "position", "rotation", "scale", "components", "children"},
        ctx);
    std::string name = "GameObject";
    readKey(j, "name", name, ctx);
    GameObject& o = s_.engine.createObject(std::move(name), parent);
    readId(j, o);
    for (const char* key : {"tag", "active", "position", "rotation", "scale"})
        if (auto it = j.find(key); it != j.end()) readProperty(key, *it, o);

    if (auto it = j.find("components"); it != j.end()) {
        ctx.push("components");
        if (!it->is_array()) {
            ctx.error("expected an array of components, found " + std::string(it->type_name()));
        } else if (it->size() > ctx.maxArrayLength) {
            // An oversized list is refused as a whole; none of its components is created.
            ctx.error("more than " + std::to_string(ctx.maxArrayLength) + " components");
        } else {
            for (std::size_t i = 0; i < it->size() && !stopped(); ++i) {
                ctx.push(i);
                readComponent((*it)[i], o);
                ctx.pop();
            }
        }
        ctx.pop();
    }
    if (auto it = j.find("children"); it != j.end()) {
        ctx.push("children");
        if (!it->is_array()) {
            ctx.error("expected an array of objects, found " + std::string(it->type_name()));
        } else {
            for (std::size_t i = 0; i < it->size() && !stopped(); ++i) {
                ctx.push(i);
                // The result is not added to roots: the child hangs under o, and paths in
                // resolve() start at top-level objects.
                readObject((*it)[i], &o.transform());
                ctx.pop();
            }
        }
        ctx.pop();
    }
    return &o;
}

void FileReader::readId(const Json& j, GameObject& o) {
    auto it = j.find("id");
    if (it == j.end()) return;
    ctx.push("id");
    if (!it->is_string()) {
        ctx.error("expected an id (a string), found " + std::string(it->type_name()));
    } else {
        const std::string& id = it->get_ref<const std::string&>();
        // The leading '/' is how resolve() tells a path from an id. With a duplicate, emplace
        // keeps the first object, and the second gets an error and no recorded id.
        if (id.empty() || id.front() == '/')
            ctx.error("an id may be neither empty nor start with '/' (that is a path)");
        else if (!ids.emplace(id, &o).second)
            ctx.error("id " + inQuotes(id) + " is used twice in this file");
        else
            setOriginId(o, id);
    }
    ctx.pop();
}

// Returns whether the key names an object property, even when its value was bad; applyOverrides
// relies on this to tell properties from component types. Each setter runs only if the error count
// did not change, so a bad value leaves the property as it was.
bool FileReader::readProperty(std::string_view key, const Json& value, GameObject& o) {
    std::string k(key);
    ctx.push(k);
    std::size_t before = ctx.errorCount();
    bool known = true;
    if (key == "tag") {
        std::string tag = o.tag();
        jsonRead(value, tag, ctx);
        if (ctx.errorCount() == before) o.setTag(std::move(tag));
    } else if (key == "active") {
        bool active = o.activeSelf();
        jsonRead(value, active, ctx);
        if (ctx.errorCount() == before) o.setActive(active);
    } else if (key == "position") {
        Vec3 p = o.transform().localPosition();
        jsonRead(value, p, ctx);
        if (ctx.errorCount() == before) o.transform().setLocalPosition(p);
    } else if (key == "rotation") {
        Quat q = o.transform().localRotation();
        jsonRead(value, q, ctx);
        if (ctx.errorCount() == before) o.transform().setLocalRotation(q);
    } else if (key == "scale") {
        Vec3 s = o.transform().localScale();
        jsonRead(value, s, ctx);
        if (ctx.errorCount() == before) o.transform().setLocalScale(s);
    } else {
        known = false;
    }
    ctx.pop();
    return known;
}

void FileReader::readComponent(const Json& j, GameObject& o) {
    if (!j.is_object()) {
        ctx.error("expected a component object, found " + std::string(j.type_name()));
        return;
    }
    warnUnknownKeys(j, {"type", "enabled", "fields"}, ctx);
    auto typeIt = j.find("type");
    if (typeIt == j.end()) {
        ctx.error("missing \"type\"");
        return;
    }
    ctx.push("type");
    const ComponentType* type = nullptr;
    if (!typeIt->is_string()) {
        ctx.error("expected a component type name, found " + std::string(typeIt->type_name()));
    } else {
        const std::string& name = typeIt->get_ref<const std::string&>();
        type = s_.registry.find(name);
        if (!type) ctx.error("unknown component type " + inQuotes(name));
    }
    ctx.pop();
    if (!type) return;
    // Reached only with a known type, so entries with an unknown one do not use up the limit.
    if (++s_.components > s_.options.maxComponents) {
        ctx.error("more than " + std::to_string(s_.options.maxComponents) + " components");
        s_.stop = true;
        return;
    }

    Component& c = type->create(o);
    bool enabled = true;
    if (readKey(j, "enabled", enabled, ctx)) c.setEnabled(enabled);
    auto fieldsIt = j.find("fields");
    // Without "fields" the component keeps the values that create() gave it.
    if (fieldsIt == j.end()) return;
    ctx.push("fields");
    // A type without fields accepts an empty object silently, warns about a filled one and reports
    // an error for anything that is not an object.
    if (type->hasFields()) {
        type->read(*fieldsIt, c, ctx);
    } else if (!fieldsIt->is_object()) {
        ctx.error("expected an object, found " + std::string(fieldsIt->type_name()));
    } else if (!fieldsIt->empty()) {
        ctx.warning("component type " + inQuotes(type->name) + " has no fields; ignored");
    }
    ctx.pop();
}

// Checks the path, nesting depth, cycles and the loaded source before anything is created. Then
// the prefab is built by a nested reader, and only after it has finished cleanly are this
// instance's name, id, properties and overrides laid on top.
GameObject* FileReader::readInstance(const Json& j, Transform* parent) {
    warnUnknownKeys(
        j, {"prefab", "name", "id", "tag", "active", "position", "rotation", "scale", "overrides"},
        ctx);
    const Json& pj = j["prefab"];
    // Stays pushed through all the checks, so each early return has to pop it to keep the location
    // of later messages right.
    ctx.push("prefab");
    std::string why;
    if (!pj.is_string()) {
        ctx.error("expected a prefab file path, found " + std::string(pj.type_name()));
        ctx.pop();
        return nullptr;
    }
    const std::string& path = pj.get_ref<const std::string&>();
    if (!validAssetPath(path, &why)) {
        ctx.error("prefab " + inQuotes(path) + ": " + why);
        ctx.pop();
        return nullptr;
    }
    // The chain holds the prefabs now being read. With a limit of 2, a prefab inside a prefab
    // still loads, and a third level finds size 2 and is refused.
    if (static_cast<int>(s_.prefabChain.size()) >= s_.options.maxPrefabNesting) {
        ctx.error("prefabs nested deeper than " + std::to_string(s_.options.maxPrefabNesting) +
                  " levels");
        ctx.pop();
        return nullptr;
    }
    // Only prefabs still open are compared, so the same one may appear many times side by side. If
    // a holds b and b holds a, the message shows a -> b -> a.
    for (const std::string& outer : s_.prefabChain)
        if (outer == path) {
            std::string chain;
            for (const std::string& p : s_.prefabChain) chain += printableText(p) + " -> ";
            ctx.error("prefab " + inQuotes(path) + " contains itself (" + chain +
                      printableText(path) + ")");
            ctx.pop();
            return nullptr;
        }
    const PrefabSource& source = s_.prefab(path);
    if (!source.ok) {
        ctx.error("cannot instantiate prefab " + inQuotes(path) + ": " + source.failure);
        ctx.pop();
        return nullptr;
    }

    s_.prefabChain.push_back(path);
    FileReader sub(s_, path);
    GameObject* root = sub.readPrefab(source.json, parent);
    // Sub's own errors reach the session only in finish(), so they fall after this count. A deeper
    // instance that failed has handed over its errors already, but it also left one in sub's ctx,
    // which finish() then adds.
    std::size_t before = s_.errors.size();
    sub.finish();  // the prefab's own references resolve before any override touches them
    bool subOk = s_.errors.size() == before;
    s_.prefabChain.pop_back();
    if (!root || !subOk) {
        ctx.error("prefab " + inQuotes(path) + " has errors");
        ctx.pop();
        return root;  // whatever was made goes with the rest of the file
    }
    ctx.pop();

    if (auto it = j.find("name"); it != j.end()) {
        std::string name = root->name();
        if (readKey(j, "name", name, ctx)) root->setName(std::move(name));
    }
    // Registers the root in the ids of this file, not those of the prefab. A valid id here also
    // replaces the one the prefab recorded for its root.
    readId(j, *root);
    for (const char* key : {"tag", "active", "position", "rotation", "scale"})
        if (auto it = j.find(key); it != j.end()) readProperty(key, *it, *root);
    if (auto it = j.find("overrides"); it != j.end()) {
        ctx.push("overrides");
        applyOverrides(*it, *root, path);
        ctx.pop();
    }
    // If the prefab's only object is itself an instance, the inner call has recorded the inner
    // path on this same root; the outer path replaces it.
    setOriginPrefab(*root, path);
    return root;
}

void FileReader::applyOverrides(const Json& overrides, GameObject& root,
                                const std::string& prefab) {
    if (!overrides.is_object()) {
        ctx.error("expected an object of child paths, found " + std::string(overrides.type_name()));
        return;
    }
    // A component read twice would leave the first read's references pointing into storage
    // the second read may replace, so each is overridden at most once.
    std::unordered_set<const Component*> touched;
    for (const auto& [path, spec] : overrides.items()) {
        if (stopped()) return;
        ctx.push(path);
        // An empty key stands for the instance's root; other keys are paths below it.
        Transform* t = path.empty() ? &root.transform() : root.transform().find(path);
        if (!t) {
            ctx.error("no object " + inQuotes(path) + " in the instance of " + inQuotes(prefab));
        } else if (!spec.is_object()) {
            ctx.error("expected an object of component types, found " +
                      std::string(spec.type_name()));
        } else {
            GameObject& o = t->gameObject();
            for (const auto& [key, value] : spec.items()) {
                // Properties and component types share one set of keys, and property names are
                // tried first.
                if (readProperty(key, value, o)) continue;
                ctx.push(key);
                // "Type" or "Type[i]": the i-th component of that type on the object.
                std::string name = key;
                std::size_t index = 0;
                bool keyOk = true;
                if (auto open = key.find('['); open != std::string::npos) {
                    name = key.substr(0, open);
                    std::string digits = key.substr(open + 1);
                    // The text still includes the ']', so 2 to 7 characters mean one to six
                    // digits, and stoul below cannot overflow. "Gun[2]" leaves "2]" and gives
                    // index 2, while "Gun[]" leaves only "]" and fails.
                    keyOk = digits.size() >= 2 && digits.size() <= 7 && digits.back() == ']';
                    if (keyOk) {
                        digits.pop_back();
                        for (char c : digits) keyOk = keyOk && c >= '0' && c <= '9';
                        if (keyOk) index = std::stoul(digits);
                    }
                }
                const ComponentType* type = keyOk ? s_.registry.find(name) : nullptr;
                Component* target = nullptr;
                if (!keyOk) {
                    ctx.error("expected a component type or Type[index], found " + inQuotes(key));
                } else if (!type) {
                    ctx.error("unknown component type " + inQuotes(name));
                } else {
                    std::size_t seen = 0;
                    // Matches the exact type, so a component of a derived class does not count.
                    // seen advances only on a match: for index 1 the first match compares 0 and
                    // the second compares 1. If none fits, seen ends as the total for the message.
                    for (const auto& c : o.components())
                        if (!c->isDestroyed() && std::type_index(typeid(*c)) == type->type &&
                            seen++ == index) {
                            target = c.get();
                            break;
                        }
                    if (!target)
                        ctx.error("object " + inQuotes(o.name()) + " has " + std::to_string(seen) +
                                  " components of type " + inQuotes(name) + ", none at index " +
                                  std::to_string(index));
                }
                // Catches two spellings of one component, such as "Gun" and "Gun[0]", which are
                // different keys but lead to the same target.
                if (target && !touched.insert(target).second) {
                    ctx.error("component overridden twice");
                } else if (target && type->hasFields()) {
                    // Read through this reader's ctx, so object references in an override are
                    // looked up in the file that holds the instance, not in the prefab.
                    type->read(value, *target, ctx);
                } else if (target && (!value.is_object() || !value.empty())) {
                    ctx.warning("component type " + inQuotes(name) + " has no fields; ignored");
                }
                ctx.pop();
            }
        }
        ctx.pop();
    }
}

// Fixups run first because they can add errors of their own, which must reach the session with the
// rest. A nested reader finishes before its outer one, so its messages come earlier in the list.
void FileReader::finish() {
    ctx.runFixups();
    for (auto& e : ctx.errors) s_.errors.push_back(std::move(e));
    for (auto& w : ctx.warnings) s_.warnings.push_back(std::move(w));
    // Moving out leaves the emptied strings in place; stopped() would count them a second time if
    // they stayed.
    ctx.errors.clear();
    ctx.warnings.clear();
}

// Finds an object by id or by path; "/Car/Body" splits into the root name "Car" and the rest
// "Body". An empty reference and one without a match both give null.
GameObject* FileReader::resolve(std::string_view ref) const {
    if (ref.empty()) return nullptr;
    if (ref.front() != '/') {
        auto it = ids.find(std::string(ref));
        return it == ids.end() ? nullptr : it->second;
    }
    ref.remove_prefix(1);
    std::size_t slash = ref.find('/');
    std::string_view first = ref.substr(0, slash);
    std::string_view rest =
        slash == std::string_view::npos ? std::string_view{} : ref.substr(slash + 1);
    for (GameObject* root : roots) {
        if (root->name() != first) continue;
        if (rest.empty()) return root;
        Transform* t = root->transform().find(rest);
        // The first root with the right name decides: a second root of that name is not searched,
        // even if the path would fit there.
        return t ? &t->gameObject() : nullptr;
    }
    return nullptr;
}

}  // namespace scenefile

// ---- SceneFile -------------------------------------------------------------------------

namespace {

const ComponentRegistry& registryOf(const SceneLoadOptions& o) {
    return o.registry ? *o.registry : ComponentRegistry::global();
}

// Warnings are logged for a successful load too; the errors follow only when it failed.
void logResult(const SceneLoadResult& r, const std::string& name) {
    for (const auto& w : r.warnings) Log::warning(w);
    if (r.ok()) return;
    Log::error("scene file " + scenefile::inQuotes(name) + " not loaded (" +
               std::to_string(r.errors.size()) + " errors):");
    for (const auto& e : r.errors) Log::error(e);
}

SceneLoadResult loadDocument(Engine& engine, const Json& doc, const std::string& name,
                             const SceneLoadOptions& options) {
    SceneLoadResult result;
    // Declared first and therefore closed last, after the objects of a failed load have been
    // destroyed.
    Engine::BuildScope scope(engine);
    scenefile::Session session(engine, registryOf(options), options);
    scenefile::FileReader top(session, name);
    top.readScene(doc, options.parent);
    top.finish();
    // Taken only after finish(), which is what moves the top reader's messages into the session.
    result.errors = std::move(session.errors);
    result.warnings = std::move(session.warnings);
    if (result.ok()) {
        // Set only on success, so a caller never receives pointers to objects that were destroyed.
        result.roots = top.roots;
    } else {
        // Never woken, so this is unseen by the game: no hook has run on any of them. All at
        // once: one by one, each would tidy the engine's whole lists again.
        engine.destroyImmediate(top.roots);
    }
    return result;
}

}  // namespace

SceneLoadResult SceneFile::loadText(Engine& engine, std::string_view text,
                                    const std::string& fileName, const SceneLoadOptions& options) {
    SceneLoadResult result;
    Json doc;
    // Checked before parsing, so oversized text costs no parse, even when it did not come from a
    // file.
    if (text.size() > options.maxFileBytes) {
        result.errors.push_back(fileName + ": file of " + std::to_string(text.size()) +
                                " bytes is larger than the limit of " +
                                std::to_string(options.maxFileBytes));
    } else if (scenefile::parseJson(text, fileName, options.maxDepth, doc, result.errors)) {
        result = loadDocument(engine, doc, fileName, options);
    }
    if (options.log) logResult(result, fileName);
    return result;
}

SceneLoadResult SceneFile::load(Engine& engine, const std::string& path,
                                const SceneLoadOptions& options) {
    std::string text, why;
    if (!scenefile::readSceneFile(path, options.maxFileBytes, text, why)) {
        SceneLoadResult result;
        result.errors.push_back(path + ": cannot load: " + why);
        // Logged here only because loadText is not reached; otherwise it does the logging, so a
        // result is logged once.
        if (options.log) logResult(result, path);
        return result;
    }
    return loadText(engine, text, path, options);
}

}  // namespace sky
