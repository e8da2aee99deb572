#pragma once
// Component types by name, for scene and prefab files. Each entry knows how to add a fresh
// component of its type to an object, how to read and write its fields through the type's
// own field list (the same list that drives the settings records), and the name the type
// is saved under.
//
// Registration is explicit: every subsystem offers a registerXxxComponents(registry) and the
// game calls them all once at start-up. (Registration from static initialisers would be
// dropped by the linker for types nothing else refers to.)
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"

namespace sky {

struct ComponentType {
    std::string name;
    std::type_index type = typeid(void);
    /// Adds a fresh, default-constructed component of this type to `object`.
    std::function<Component&(GameObject& object)> create;
    /// Applies the fields present in a JSON object; empty for a type without fields.
    std::function<void(const Json& fields, Component& c, ReadContext& ctx)> read;
    /// Writes every declared field; empty for a type without fields.
    std::function<Json(const Component& c, WriteContext& ctx)> write;
    /// The declared field names in declaration order (built on a temporary instance).
    std::function<std::vector<std::string>()> fieldNames;

    bool hasFields() const { return static_cast<bool>(read); }
};

class ComponentRegistry {
public:
    /// The registry scene files use unless given another one.
    static ComponentRegistry& global();

    /// Registers T under `typeName`. A type registered under several names loads from any
    /// of them and is saved under the first. Registering a name again replaces its type
    /// (with a logged warning). Names are refused (logged) when empty, when they clash with
    /// the object keys of an override ("active", "tag", "position", "rotation", "scale",
    /// "name") or contain '[' or ']' (the index of a component in an override).
    template <class T>
    void add(std::string typeName);

    const ComponentType* find(std::string_view typeName) const;
    /// The entry of a component's exact type; null when the type is not registered.
    const ComponentType* typeOf(const Component& c) const;
    /// The name a component is saved under; empty for an unregistered type.
    std::string typeNameOf(const Component& c) const;
    /// Every registered name, sorted.
    std::vector<std::string> names() const;
    bool empty() const { return byName_.empty(); }

    /// Whether a name can be registered (see add).
    static bool validTypeName(std::string_view typeName);

private:
    void insert(ComponentType type);

    std::map<std::string, ComponentType, std::less<>> byName_;
    std::unordered_map<std::type_index, std::string> savedName_;
};

template <class T>
void ComponentRegistry::add(std::string typeName) {
    static_assert(std::is_base_of_v<Component, T>, "only components can be registered");
    static_assert(std::is_default_constructible_v<T>,
                  "scene files create components with their default constructor");
    ComponentType t;
    t.name = std::move(typeName);
    t.type = typeid(T);
    t.create = [](GameObject& o) -> Component& { return o.addComponent<T>(); };
    if constexpr (HasFields<T>) {
        t.read = [](const Json& j, Component& c, ReadContext& ctx) {
            readFields(j, dynamic_cast<T&>(c), ctx);
        };
        t.write = [](const Component& c, WriteContext& ctx) {
            return writeFields(dynamic_cast<const T&>(c), ctx);
        };
        t.fieldNames = [] {
            T temporary;
            FieldNameCollector collector;
            temporary.fields(collector);
            return std::vector<std::string>(collector.names.begin(), collector.names.end());
        };
    } else {
        t.fieldNames = [] { return std::vector<std::string>{}; };
    }
    insert(std::move(t));
}

}  // namespace sky
