#include "content/course/LevelRecords.h"

namespace sky {

std::string_view groundName(GroundKind kind) {
    const auto names = enumNames(GroundKind{});
    const auto i = static_cast<std::size_t>(kind);
    return i < names.size() ? names[i] : std::string_view("Asphalt");
}

void jsonRead(const Json& j, ComponentFields& v, ReadContext& ctx) {
    // Read into the component once it exists, where its own field list checks them.
    if (j.is_object())
        v.value = j;
    else
        ctx.error("expected an object of component fields, found " + std::string(j.type_name()));
}

Json jsonWrite(const ComponentFields& v, WriteContext&) {
    return v.value;
}

}  // namespace sky
