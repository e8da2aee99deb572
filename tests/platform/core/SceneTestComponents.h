/*
 * Supplies components whose state can be written, loaded and compared, with the tools for
 * comparing it. A component lists its fields once in a template, and the visitor passed in decides
 * what happens to each name and reference. Once the types are registered, describe walks an
 * engine's objects from the roots down and turns them into JSON, with object references given as
 * index paths instead of addresses. sameJson then compares two such descriptions and names the
 * first place where they differ.
 */
#pragma once
// Small components for the scene file tests: one with a field of every kind the field lists
// know, one without fields, and one that looks at its references when it wakes. Also a
// description of everything an engine holds, to compare two loads of a scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Curve.h"
#include "platform/core/Engine.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneFile.h"

namespace sky::test {

enum class Mode { Idle, Cruise, Boost };
// The argument only selects the overload for this enum. Names stand in the order of the
// enumerators, so value 2 goes with "Boost"; a new mode needs its name at the same position and a
// larger array.
constexpr std::array<std::string_view, 3> enumNames(Mode) {
    return {"Idle", "Cruise", "Boost"};
}
enum class Gear : int { Reverse = -1, Neutral = 0, First = 1 };  // stored as its number

struct Spring {
    float stiffness = 1.0f;  ///< N/m
    float damper = 0.1f;     ///< N s/m
    // Members are passed by reference, so the same list can serve a visitor that reads them and
    // one that fills them in.
    template <class V>
    void fields(V& v) {
        v("stiffness", stiffness);
        v("damper", damper);
    }
};

struct Waypoint {
    std::string label;
    Vec3 at{0.0f};
    // Puts a reference inside a struct inside a list, so references have to be resolved below the
    // top level of a component as well.
    Ref<GameObject> marker;
    template <class V>
    void fields(V& v) {
        v("label", label);
        v("at", at);
        v("marker", marker);
    }
};

class Probe : public Component {
public:
    bool flag = false;
    int count = 0;
    float speed = 0.0f;  ///< m/s
    std::string label;
    Vec3 offset{0.0f};
    Color tint = colors::white;
    Mode mode = Mode::Idle;
    Gear gear = Gear::Neutral;
    std::vector<Waypoint> route;
    Spring spring;
    AnimationCurve curve;
    // The three references differ in what they point at: an object, a component of this same type,
    // and a Transform.
    Ref<GameObject> target;
    Ref<Probe> peer;
    Ref<Transform> anchor;
    Quat turn{1.0f, 0.0f, 0.0f, 0.0f};
    std::vector<int> list;
    std::uint8_t small = 0;
    std::uint64_t seed = 0;

    template <class V>
    void fields(V& v) {
        v("flag", flag);
        v("count", count);
        v("speed", speed);
        v("label", label);
        v("offset", offset);
        v("tint", tint);
        v("mode", mode);
        v("gear", gear);
        v("route", route);
        v("spring", spring);
        v("curve", curve);
        v("target", target);
        v("peer", peer);
        v("anchor", anchor);
        v("turn", turn);
        v("list", list);
        v("small", small);
        v("seed", seed);
    }
};

/// No fields at all.
class Marker : public Component {};

/// Records, when it wakes, what its reference shows; counts wakes and destroys.
class WakeCheck : public Component {
public:
    Ref<GameObject> other;
    bool sawOther = false;
    bool sawOtherProbeWired = false;
    // Static counts add up over all instances and engines, so a test has to reset them or compare
    // against an earlier value.
    static inline int awakes = 0;
    static inline int destroys = 0;

    template <class V>
    void fields(V& v) {
        v("other", other);
    }
    void onAwake() override {
        ++awakes;
        // Both flags stay false when the reference is empty. The second also needs a Probe on the
        // other object with its target set, so it shows whether another object's references were
        // already wired when this one woke.
        sawOther = other.get() != nullptr;
        if (GameObject* o = other.get())
            if (Probe* p = o->getComponent<Probe>())
                sawOtherProbeWired = p->target.get() != nullptr;
    }
    void onDestroy() override { ++destroys; }
};

inline void registerSceneTestComponents(ComponentRegistry& r) {
    r.add<Probe>("Probe");
    r.add<Marker>("Marker");
    r.add<WakeCheck>("WakeCheck");
}

// ---- helpers: a description of everything the engine holds, references as index paths ----

inline std::string indexPath(const GameObject* o) {
    // Walks from the object up to its root, putting each step in front, which gives a path such as
    // "/0:Car/2:Wheel". The sibling index keeps children of the same name apart. The object must
    // not be null.
    std::string p;
    for (const Transform* t = &o->transform(); t; t = t->parent())
        p = "/" + std::to_string(t->siblingIndex()) + ":" + t->gameObject().name() + p;
    return p;
}

inline Json describe(const GameObject& o, const ComponentRegistry& reg) {
    Json j;
    j["name"] = o.name();
    j["tag"] = o.tag();
    j["active"] = o.activeSelf();
    WriteContext w;
    // Addresses and ids may differ between two loads, while the place in the hierarchy stays
    // comparable.
    w.objectId = [](const GameObject* t) -> Json { return indexPath(t); };
    const Transform& t = o.transform();
    Quat q = t.localRotation();
    // Without one fixed sign, (1, 0, 0, 0) and (-1, 0, 0, 0) would be reported as a difference.
    if (q.w < 0) q = -q;  // the same rotation either way
    j["pose"] = {jsonWrite(t.localPosition(), w), Json::array({q.w, q.x, q.y, q.z}),
                 jsonWrite(t.localScale(), w)};
    j["components"] = Json::array();
    for (const auto& c : o.components()) {
        const ComponentType* type = reg.typeOf(*c);
        // A component whose type is not registered is still listed, as "?", so it counts in the
        // comparison although its fields cannot be written.
        Json cj = {{"type", type ? type->name : "?"}, {"enabled", c->enabled()}};
        if (type && type->hasFields()) cj["fields"] = type->write(*c, w);
        j["components"].push_back(cj);
    }
    j["children"] = Json::array();
    for (const Transform* c : t.children()) j["children"].push_back(describe(c->gameObject(), reg));
    return j;
}

inline Json describe(const Engine& e, const ComponentRegistry& reg) {
    Json j = Json::array();
    for (const GameObject* r : e.rootObjects()) j.push_back(describe(*r, reg));
    return j;
}

// Floats pass through Euler angles on the way; a few ulps are no difference.
inline ::testing::AssertionResult sameJson(const Json& a, const Json& b,
                                           const std::string& at = "") {
    // Numbers are handled before the type check, so an integer 1 equals a float 1.0. The tolerance
    // is absolute up to 1 and relative above: 0.5 may be off by 0.0001, 200 by 0.02. NaN matches
    // nothing, not even itself.
    if (a.is_number() && b.is_number()) {
        double x = a.get<double>(), y = b.get<double>();
        if (std::fabs(x - y) <= 1e-4 * std::max(1.0, std::fabs(x)))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << at << ": " << x << " != " << y;
    }
    if (a.type() != b.type())
        return ::testing::AssertionFailure() << at << ": " << a.dump() << " != " << b.dump();
    if (a.is_array()) {
        if (a.size() != b.size())
            return ::testing::AssertionFailure()
                   << at << ": sizes " << a.size() << " != " << b.size();
        // Elements are compared by position, so a changed order of components or children is a
        // difference. The path grows on the way down, as in "/0/pose/1/2", and the first failure
        // ends the search.
        for (std::size_t i = 0; i < a.size(); ++i)
            if (auto r = sameJson(a[i], b[i], at + "/" + std::to_string(i)); !r) return r;
        return ::testing::AssertionSuccess();
    }
    if (a.is_object()) {
        for (auto it = a.begin(); it != a.end(); ++it) {
            // This has to come before b is indexed, because looking up an absent key in a const
            // object is not allowed.
            if (!b.contains(it.key()))
                return ::testing::AssertionFailure() << at << "/" << it.key() << " missing";
            if (auto r = sameJson(*it, b[it.key()], at + "/" + it.key()); !r) return r;
        }
        // All keys of a were found in b by now, so unequal sizes can only mean that b has more.
        if (a.size() != b.size()) return ::testing::AssertionFailure() << at << ": extra keys";
        return ::testing::AssertionSuccess();
    }
    // Strings, booleans and nulls end up here and must match exactly.
    if (a == b) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << at << ": " << a.dump() << " != " << b.dump();
}

// Gives an empty string when there are no errors, otherwise each one on its own indented line,
// ready to append to an assertion message.
inline std::string errorsOf(const SceneLoadResult& r) {
    std::string s;
    for (const auto& e : r.errors) s += "\n  " + e;
    return s;
}

}  // namespace sky::test
