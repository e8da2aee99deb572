/*
 * Keeps component types in two maps: byName_ leads from a name in a scene file to its entry, and
 * savedName_ from a C++ type to the one name it is written under. insert() updates both. typeOf()
 * goes through savedName_ and then byName_, so a savedName_ value must remain a key of byName_.
 */
#include "platform/core/ComponentRegistry.h"

#include "platform/core/Log.h"

namespace sky {

ComponentRegistry& ComponentRegistry::global() {
    static ComponentRegistry registry;
    return registry;
}

bool ComponentRegistry::validTypeName(std::string_view n) {
    if (n.empty()) return false;
    for (std::string_view reserved : {"active", "tag", "position", "rotation", "scale", "name"})
        if (n == reserved) return false;
    return n.find_first_of("[]") == std::string_view::npos;
}

void ComponentRegistry::insert(ComponentType t) {
    if (!validTypeName(t.name)) {
        Log::error("component type name \"" + t.name + "\" cannot be used in scene files");
        return;
    }
    auto it = byName_.find(t.name);
    if (it != byName_.end()) {
        if (it->second.type == t.type) return;  // registered twice by the same module
        Log::warning("component type \"" + t.name + "\" registered again; the new type wins");
        // The replaced type keeps saving under another of its names, if it has one.
        std::type_index old = it->second.type;
        auto saved = savedName_.find(old);
        if (saved != savedName_.end() && saved->second == t.name) {
            savedName_.erase(saved);
            for (const auto& [name, type] : byName_)
                if (type.type == old && name != t.name) {
                    // byName_ is sorted, so the alphabetically first remaining name is taken. A
                    // type saved as "A" and also known as "B" is saved as "B" once "A" goes to
                    // another type.
                    savedName_.emplace(old, name);
                    break;
                }
        }
    }
    // try_emplace leaves an existing name alone: a type added as "Door" and then "Gate" loads from
    // both and saves as "Door".
    savedName_.try_emplace(t.type, t.name);
    std::string name = t.name;
    byName_.insert_or_assign(std::move(name), std::move(t));
}

const ComponentType* ComponentRegistry::find(std::string_view typeName) const {
    auto it = byName_.find(typeName);
    return it == byName_.end() ? nullptr : &it->second;
}

const ComponentType* ComponentRegistry::typeOf(const Component& c) const {
    // typeid on a reference gives the dynamic type, so a class derived from a registered one is
    // not found through its base.
    auto it = savedName_.find(std::type_index(typeid(c)));
    return it == savedName_.end() ? nullptr : find(it->second);
}

std::string ComponentRegistry::typeNameOf(const Component& c) const {
    const ComponentType* t = typeOf(c);
    return t ? t->name : std::string();
}

std::vector<std::string> ComponentRegistry::names() const {
    std::vector<std::string> out;
    out.reserve(byName_.size());
    for (const auto& [name, type] : byName_) out.push_back(name);
    return out;
}

}  // namespace sky
