#pragma once
// Small components for the scene file tests: one with a field of every kind the field lists
// know, one without fields, and one that looks at its references when it wakes.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Curve.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"

namespace sky::test {

enum class Mode { Idle, Cruise, Boost };
constexpr std::array<std::string_view, 3> enumNames(Mode) { return {"Idle", "Cruise", "Boost"}; }
enum class Gear : int { Reverse = -1, Neutral = 0, First = 1 };  // stored as its number

struct Spring {
    float stiffness = 1.0f;  ///< N/m
    float damper = 0.1f;     ///< N s/m
    template <class V>
    void fields(V& v) {
        v("stiffness", stiffness);
        v("damper", damper);
    }
};

struct Waypoint {
    std::string label;
    Vec3 at{0.0f};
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
    Ref<GameObject> target;
    Ref<Probe> peer;
    Ref<Transform> anchor;
    Quat turn{1.0f, 0.0f, 0.0f, 0.0f};
    std::vector<int> list;
    std::uint8_t small = 0;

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
    static inline int awakes = 0;
    static inline int destroys = 0;

    template <class V>
    void fields(V& v) {
        v("other", other);
    }
    void onAwake() override {
        ++awakes;
        sawOther = other.get() != nullptr;
        if (GameObject* o = other.get())
            if (Probe* p = o->getComponent<Probe>()) sawOtherProbeWired = p->target.get() != nullptr;
    }
    void onDestroy() override { ++destroys; }
};

inline void registerSceneTestComponents(ComponentRegistry& r) {
    r.add<Probe>("Probe");
    r.add<Marker>("Marker");
    r.add<WakeCheck>("WakeCheck");
}

}  // namespace sky::test
