// Writing live objects back to the scene format of SceneFile.h.
//
// Objects made from a prefab are written as an instance of it while they still have its
// shape (the same children by name and the same component types); what differs from a fresh
// copy of the prefab becomes the instance's overrides. Anything else is written in full.
//
// References are written as the target's id when it has one (from its file, or made up
// here when its path would be ambiguous), else as its path from the saved roots.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>

#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/SceneFile.h"
#include "platform/core/SceneFileInternal.h"

namespace sky {

namespace {

// Numbers are tested before the types, because an integer and a floating number have different
// JSON types yet may hold the same value. The tolerance is absolute up to 1 and relative above:
// 1000 and 1000.005 are equal (0.005 is within 0.01), 0 and 0.00002 are not.
bool nearlyEqual(const Json& a, const Json& b) {
    if (a.is_number() && b.is_number()) {
        double x = a.get<double>(), y = b.get<double>();
        double scale = std::max({1.0, std::fabs(x), std::fabs(y)});
        return x == y || std::fabs(x - y) <= 1e-5 * scale;
    }
    if (a.type() != b.type()) return false;
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!nearlyEqual(a[i], b[i])) return false;
        return true;
    }
    if (a.is_object()) {
        if (a.size() != b.size()) return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            auto other = b.find(it.key());
            if (other == b.end() || !nearlyEqual(*it, *other)) return false;
        }
        return true;
    }
    return a == b;
}

bool nearlyEqual(const Vec3& a, const Vec3& b) {
    for (int i = 0; i < 3; ++i)
        if (std::fabs(a[i] - b[i]) > 1e-5f * std::max({1.0f, std::fabs(a[i]), std::fabs(b[i])}))
            return false;
    return true;
}

// q and -q are the same rotation, hence the absolute value. For unit quaternions the dot product
// is the cosine of half the angle between them, so the limit lets through about 0.16 degrees.
bool nearlyEqual(const Quat& a, const Quat& b) {
    return std::fabs(glm::dot(a, b)) > 1.0f - 1e-6f;
}

// Keeps the sibling order, which sameShape() and diff() need to pair children by index.
std::vector<const GameObject*> liveChildren(const GameObject& o) {
    std::vector<const GameObject*> out;
    for (const Transform* c : o.transform().children())
        if (!c->gameObject().isDestroyed()) out.push_back(&c->gameObject());
    return out;
}

/// A prefab instantiated untouched in an engine of its own, kept unborn: its components
/// never wake, so nothing of the game runs for it.
struct Pristine {
    std::unique_ptr<Engine> engine;
    std::unique_ptr<Engine::BuildScope> scope;
    GameObject* root = nullptr;

    Pristine() = default;
    Pristine(const Pristine&) = delete;
    Pristine& operator=(const Pristine&) = delete;
    // The root has to go while the engine and its build scope still exist. The scope is released
    // next, and the engine goes last, as a member destroyed after this body.
    ~Pristine() {
        if (root) engine->destroyImmediate(*root);
        scope.reset();
    }
};

// Turns a set of live roots into one JSON document. A writer serves a single save: write() fills
// the sets and maps below in passes, and later passes rely on the earlier ones being complete.
class SceneWriter {
public:
    SceneWriter(const ComponentRegistry& registry, bool keepPrefabLinks)
        : registry_(registry), keepPrefabLinks_(keepPrefabLinks) {}

    // collect() and plan() go over all roots before any object is written, since a field may refer
    // to an object that comes later. Ids from files are claimed next, so that a made-up id cannot
    // take one of them. Ids made up during the writing are patched in at the end through where_.
    Json write(const std::vector<const GameObject*>& roots) {
        for (const GameObject* r : roots)
            if (!r->isDestroyed() && rootSet_.insert(r).second) roots_.push_back(r);
        for (const GameObject* r : roots_) collect(*r);
        for (const GameObject* r : roots_) plan(*r);
        // Ids from the files stay, unless two saved objects claim the same one.
        for (const GameObject* o : explicit_)
            if (const auto* origin = scenefile::findOrigin(*o); origin && !origin->id.empty())
                if (used_.insert(origin->id).second) id_[o] = origin->id;

        Json doc = Json::object();
        // Positions in this array are part of each object's JSON pointer: the second child of the
        // first root is /objects/0/children/1.
        Json& objects = doc["objects"] = Json::array();
        for (std::size_t i = 0; i < roots_.size(); ++i)
            objects.push_back(writeObject(*roots_[i], "/objects/" + std::to_string(i)));
        // Ids made up for references to objects written before anyone referred to them.
        for (const auto& [o, id] : madeUp_) doc[Json::json_pointer(where_[o])]["id"] = id;
        return doc;
    }

private:
    void collect(const GameObject& o) {
        saved_.insert(&o);
        for (const GameObject* c : liveChildren(o)) collect(*c);
    }

    // Decides which objects are written as prefab instances.
    void plan(const GameObject& o) {
        // An instance root counts as explicit, having a JSON object of its own; the objects below
        // it do not, as the return after a match skips them. The order matters too: the first
        // object in explicit_ keeps an id that two of them claim.
        explicit_.push_back(&o);
        explicitSet_.insert(&o);
        if (keepPrefabLinks_)
            if (const auto* origin = scenefile::findOrigin(o); origin && !origin->prefab.empty())
                if (const Pristine* p = pristine(origin->prefab);
                    p && sameShape(o, *p->root, true) && namesUnique(o)) {
                    instances_[&o] = p;
                    return;
                }
        for (const GameObject* c : liveChildren(o)) plan(*c);
    }

    // Overrides name objects by their path below the instance root, and the reader takes
    // the first child of each name, so an instance with namesakes side by side is written
    // in full; so is one with a child renamed in play to a name no path can hold (empty, or
    // with a '/').
    static bool namesUnique(const GameObject& o) {
        // Names are checked at every level below o, but not the name of o itself, which
        // writeInstance() stores as a plain value.
        auto children = liveChildren(o);
        std::unordered_set<std::string> names;
        for (const GameObject* c : children) {
            const std::string& n = c->name();
            if (n.empty() || n.find('/') != std::string::npos || !names.insert(n).second ||
                !namesUnique(*c))
                return false;
        }
        return true;
    }

    const Pristine* pristine(const std::string& path) {
        // The slot is made before the prefab is read, so each path is tried once per save: later
        // calls get the same copy or, after a failure, null without a second warning.
        auto [it, fresh] = pristine_.try_emplace(path);
        if (!fresh) return it->second.get();
        auto p = std::make_unique<Pristine>();
        p->engine = std::make_unique<Engine>();
        p->scope = std::make_unique<Engine::BuildScope>(*p->engine);
        std::vector<std::string> errors;
        p->root = scenefile::instantiatePrefab(*p->engine, path, nullptr, Json::object(), registry_,
                                               false, &errors);
        if (!p->root) {
            Log::warning("prefab " + scenefile::inQuotes(path) +
                         " cannot be read now; its instances are saved in full");
            return nullptr;  // the empty slot remembers the failure
        }
        it->second = std::move(p);
        return it->second.get();
    }

    std::vector<const Component*> savedComponents(const GameObject& o) const {
        // Unregistered components do not count here, so they neither break the match with the
        // prefab nor appear in the overrides.
        std::vector<const Component*> out;
        for (const auto& c : o.components())
            if (!c->isDestroyed() && registry_.typeOf(*c)) out.push_back(c.get());
        return out;
    }

    // Same children by name and the same component types, enabled alike: the differences
    // can then be written as overrides.
    bool sameShape(const GameObject& a, const GameObject& b, bool root) const {
        // The root may have been renamed, because an instance stores its own name; below it the
        // names make up the keys of the overrides.
        if (!root && a.name() != b.name()) return false;
        auto ca = savedComponents(a), cb = savedComponents(b);
        if (ca.size() != cb.size()) return false;
        // Pairs are taken by position, so the same types in another order do not match. A
        // differing enabled flag also rules the instance out, as diff() writes no such flag.
        for (std::size_t i = 0; i < ca.size(); ++i)
            if (typeid(*ca[i]) != typeid(*cb[i]) || ca[i]->enabled() != cb[i]->enabled())
                return false;
        auto ka = liveChildren(a), kb = liveChildren(b);
        if (ka.size() != kb.size()) return false;
        for (std::size_t i = 0; i < ka.size(); ++i)
            if (!sameShape(*ka[i], *kb[i], false)) return false;
        return true;
    }

    // ---- references ------------------------------------------------------------------

    std::string pathOf(const GameObject& o) const {
        // Built from the object upwards and ended at the nearest saved root: a Wheel in a Car
        // below the saved root World gives /World/Car/Wheel. Empty when no saved root lies at or
        // above the object.
        std::string p;
        for (const Transform* t = &o.transform(); t; t = t->parent()) {
            p = "/" + t->gameObject().name() + p;
            if (rootSet_.count(&t->gameObject())) return p;
        }
        return {};
    }

    // The reader takes the first root, then the first child, of each name.
    bool pathFinds(const std::string& path, const GameObject& o) const {
        // Looks the path up and checks that it ends at o. A root named a/b gives the path /a/b,
        // whose first part is only a, so the lookup misses that root and sceneRef() turns to an
        // id. The path must not be empty; sceneRef() passes only saved objects, which have a saved
        // root at or above them.
        std::string_view ref(path);
        ref.remove_prefix(1);
        std::size_t slash = ref.find('/');
        std::string_view first = ref.substr(0, slash);
        for (const GameObject* r : roots_) {
            if (r->name() != first) continue;
            if (slash == std::string_view::npos) return r == &o;
            const Transform* t = r->transform().find(ref.substr(slash + 1));
            return t && &t->gameObject() == &o;
        }
        return false;
    }

    // This can change the writer: an id made up here goes into id_, where later references and a
    // later writeObject() find it, and into madeUp_ for an object that is written already.
    Json sceneRef(const GameObject* o) {
        if (!o) return nullptr;
        if (auto it = id_.find(o); it != id_.end()) return it->second;
        if (!saved_.count(o)) {
            Log::warning("a reference to " + scenefile::inQuotes(o->name()) +
                         ", which is not among the saved objects, is saved as null");
            return nullptr;
        }
        std::string path = pathOf(*o);
        if (pathFinds(path, *o)) return path;
        // Only an explicit object has a JSON object that can carry an id. One inside an instance
        // keeps its ambiguous path.
        if (explicitSet_.count(o)) {
            std::string id;
            // The search starts after the number of ids made up so far and steps over taken ones:
            // with ref1 in use from a file, the first made-up id is ref2, and the next search
            // starts at 2 and ends at ref3.
            for (int n = static_cast<int>(madeUp_.size()) + 1;; ++n)
                if (id = "ref" + std::to_string(n); !used_.count(id)) break;
            used_.insert(id);
            id_[o] = id;
            madeUp_.emplace_back(o, id);
            return id;
        }
        Log::warning("the path " + scenefile::inQuotes(path) +
                     " of a referenced object inside a prefab instance is ambiguous");
        return path;
    }

    WriteContext sceneContext() {
        WriteContext w;
        w.objectId = [this](const GameObject* o) { return sceneRef(o); };
        return w;
    }

    // For comparing an instance with its prefab: targets inside the instance by their path
    // below its root, anything else as the scene sees it.
    WriteContext instanceContext(const GameObject& root) {
        // Lets the same link compare equal on both sides: a field pointing to the instance's own
        // Wheel under Body becomes @/Body/Wheel, and so does the matching field in the prefab's
        // copy. The root itself is a bare @. A null target skips the loop and stays null.
        WriteContext w;
        w.objectId = [this, &root](const GameObject* o) -> Json {
            std::string rel;
            for (const Transform* t = o ? &o->transform() : nullptr; t; t = t->parent()) {
                if (&t->gameObject() == &root) return "@" + rel;
                rel = "/" + t->gameObject().name() + rel;
            }
            return sceneRef(o);
        };
        return w;
    }

    // ---- objects ----------------------------------------------------------------------

    void writePose(Json& j, const Transform& t) const {
        // Positions, rotations and scales hold no references, so an empty context will do. The
        // tests against the defaults are exact: even a tiny offset is kept.
        WriteContext none;
        if (t.localPosition() != Vec3(0.0f)) j["position"] = jsonWrite(t.localPosition(), none);
        if (t.localRotation() != Quat(1.0f, 0.0f, 0.0f, 0.0f))
            j["rotation"] = jsonWrite(t.localRotation(), none);
        if (t.localScale() != Vec3(1.0f)) j["scale"] = jsonWrite(t.localScale(), none);
    }

    Json writeObject(const GameObject& o, const std::string& where) {
        where_[&o] = where;
        if (auto it = instances_.find(&o); it != instances_.end())
            return writeInstance(o, *it->second);
        Json j = Json::object();
        j["name"] = o.name();
        if (auto it = id_.find(&o); it != id_.end()) j["id"] = it->second;
        if (o.tag() != "Untagged") j["tag"] = o.tag();
        if (!o.activeSelf()) j["active"] = false;
        writePose(j, o.transform());
        Json components = Json::array();
        for (const auto& c : o.components()) {
            if (c->isDestroyed()) continue;
            const ComponentType* type = registry_.typeOf(*c);
            if (!type) {
                Log::warning(pathOf(o) + ": a component of unregistered type " + typeid(*c).name() +
                             " is not saved");
                continue;
            }
            Json cj = Json::object();
            cj["type"] = type->name;
            if (!c->enabled()) cj["enabled"] = false;
            if (type->hasFields()) {
                WriteContext w = sceneContext();
                cj["fields"] = type->write(*c, w);
            }
            components.push_back(std::move(cj));
        }
        if (!components.empty()) j["components"] = std::move(components);
        // The array's size before the push is the index the child will get, so the pointers stay
        // right even when destroyed children were passed over.
        Json children = Json::array();
        for (const GameObject* c : liveChildren(o))
            children.push_back(
                writeObject(*c, where + "/children/" + std::to_string(children.size())));
        if (!children.empty()) j["children"] = std::move(children);
        return j;
    }

    Json writeInstance(const GameObject& o, const Pristine& p) {
        const auto* origin = scenefile::findOrigin(o);
        Json j = Json::object();
        j["prefab"] = origin->prefab;
        j["name"] = o.name();
        if (auto it = id_.find(&o); it != id_.end()) j["id"] = it->second;
        WriteContext none;
        // The root's pose is written even at its defaults, because diff() leaves the root's pose,
        // tag and active flag to this method.
        j["position"] = jsonWrite(o.transform().localPosition(), none);
        j["rotation"] = jsonWrite(o.transform().localRotation(), none);
        j["scale"] = jsonWrite(o.transform().localScale(), none);
        // Compared with the prefab, not with the general default: an instance set to Untagged must
        // say so when its prefab has another tag.
        if (o.tag() != p.root->tag()) j["tag"] = o.tag();
        if (o.activeSelf() != p.root->activeSelf()) j["active"] = o.activeSelf();
        Json overrides = Json::object();
        diff(o, *p.root, o, *p.root, "", overrides);
        if (!overrides.empty()) j["overrides"] = std::move(overrides);
        return j;
    }

    // What the instance `a` (below instance root `ra`) changed against the prefab's `b`.
    void diff(const GameObject& a, const GameObject& b, const GameObject& ra, const GameObject& rb,
              const std::string& rel, Json& overrides) {
        // Walks both trees in step. Using positions from a to index the components and children of
        // b is valid only because plan() required sameShape() first.
        Json entry = Json::object();
        WriteContext none;
        if (&a != &ra) {
            if (a.tag() != b.tag()) entry["tag"] = a.tag();
            if (a.activeSelf() != b.activeSelf()) entry["active"] = a.activeSelf();
            const Transform& ta = a.transform();
            const Transform& tb = b.transform();
            if (!nearlyEqual(ta.localPosition(), tb.localPosition()))
                entry["position"] = jsonWrite(ta.localPosition(), none);
            if (!nearlyEqual(ta.localRotation(), tb.localRotation()))
                entry["rotation"] = jsonWrite(ta.localRotation(), none);
            if (!nearlyEqual(ta.localScale(), tb.localScale()))
                entry["scale"] = jsonWrite(ta.localScale(), none);
        }
        auto ca = savedComponents(a), cb = savedComponents(b);
        std::unordered_map<std::type_index, int> seen;
        for (std::size_t i = 0; i < ca.size(); ++i) {
            const ComponentType* type = registry_.typeOf(*ca[i]);
            // Counts components of one type, not positions in the list: the first of a type is
            // keyed by the type name alone, the second by the name with [1] after it.
            int index = seen[std::type_index(typeid(*ca[i]))]++;
            if (!type->hasFields()) continue;
            WriteContext wa = instanceContext(ra), wb = instanceContext(rb);
            Json ja = type->write(*ca[i], wa), jb = type->write(*cb[i], wb);
            Json changed = Json::object();
            // ja serves only for comparing, as its inner references start with @. What gets saved
            // comes from a second write with scene references, done at most once per component and
            // only if some field differs.
            Json asScene;
            for (auto it = ja.begin(); it != ja.end(); ++it) {
                auto other = jb.find(it.key());
                if (other != jb.end() && nearlyEqual(*it, *other)) continue;
                if (asScene.is_null()) {
                    WriteContext ws = sceneContext();
                    asScene = type->write(*ca[i], ws);
                }
                changed[it.key()] = asScene[it.key()];
            }
            if (!changed.empty())
                entry[index == 0 ? type->name : type->name + "[" + std::to_string(index) + "]"] =
                    std::move(changed);
        }
        // The instance root's component changes go under the empty key; deeper objects use names
        // joined with slashes, such as Body/Wheel.
        if (!entry.empty()) overrides[rel] = std::move(entry);
        auto ka = liveChildren(a), kb = liveChildren(b);
        for (std::size_t i = 0; i < ka.size(); ++i)
            diff(*ka[i], *kb[i], ra, rb, rel.empty() ? ka[i]->name() : rel + "/" + ka[i]->name(),
                 overrides);
    }

    const ComponentRegistry& registry_;
    bool keepPrefabLinks_;
    std::vector<const GameObject*> roots_;
    std::unordered_set<const GameObject*> rootSet_;
    // Unlike explicitSet_, this includes the objects inside prefab instances.
    std::unordered_set<const GameObject*> saved_;
    std::vector<const GameObject*> explicit_;  // written as objects of their own
    std::unordered_set<const GameObject*> explicitSet_;
    // The pointers lead into pristine_, which keeps the copies as long as the writer lives.
    std::unordered_map<const GameObject*, const Pristine*> instances_;
    std::map<std::string, std::unique_ptr<Pristine>> pristine_;
    std::unordered_map<const GameObject*, std::string> id_;
    std::unordered_set<std::string> used_;
    std::vector<std::pair<const GameObject*, std::string>> madeUp_;
    std::unordered_map<const GameObject*, std::string> where_;  // JSON pointer of each object
};

const ComponentRegistry& registryOf(const SceneSaveOptions& o) {
    return o.registry ? *o.registry : ComponentRegistry::global();
}

}  // namespace

Json SceneFile::save(const std::vector<const GameObject*>& roots, const SceneSaveOptions& options) {
    SceneWriter writer(registryOf(options), options.keepPrefabLinks);
    return writer.write(roots);
}

// The object becomes the only root, even if it has a parent: paths start at its name, and
// references to anything outside it are saved as null.
Json SceneFile::save(const GameObject& root, const SceneSaveOptions& options) {
    return save(std::vector<const GameObject*>{&root}, options);
}

Json SceneFile::save(const Engine& engine, const SceneSaveOptions& options) {
    std::vector<const GameObject*> roots;
    for (const GameObject* r : engine.rootObjects()) roots.push_back(r);
    return save(roots, options);
}

// Writes a temporary file next to the target and renames it over the old one, so a failure before
// the rename leaves the old file as it was.
bool SceneFile::writeFile(const Json& scene, const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = path + ": " + why;
        return false;
    };
    std::string full = assetPath(path);
    // With the replace handler, bytes that are not valid UTF-8 become the replacement character;
    // the default handler would throw.
    std::string text = scene.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
    std::string temp = full + ".tmp";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return fail(std::string("cannot create: ") + std::strerror(errno));
    // ok stands on the right of each later && so that every call is made even after a failure;
    // above all the file must be closed.
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = std::fflush(f) == 0 && ok;
    // The data has to reach the disk before the rename, or a crash could leave the final name on
    // an incomplete file.
    ok = ::fsync(::fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        std::remove(temp.c_str());
        return fail("write error");
    }
    if (std::rename(temp.c_str(), full.c_str()) != 0) {
        // Copied first, because std::remove() may change errno.
        std::string why = std::strerror(errno);
        std::remove(temp.c_str());
        return fail("cannot replace: " + why);
    }
    // The rename is only durable once the folder itself is on disk.
    std::string dir = full.substr(0, full.find_last_of('/') + 1);
    // Without a slash find_last_of() gives npos, and npos + 1 wraps to 0, so dir comes out empty
    // and stands for the current folder.
    if (dir.empty()) dir = ".";
    // The new file is already in place, so failing to open or sync the folder does not change the
    // result.
    if (int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY); fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    return true;
}

}  // namespace sky
