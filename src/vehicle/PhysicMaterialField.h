#pragma once
// How a ground entry's physics material is stored. Materials are shared objects compared by
// identity, made by the level builder and handed to the colliders and the car's ground
// entries in code; a stored entry records the material's name for the reader, and a file
// keeps the link the builder made (a name alone cannot be turned back into the very same
// object) and can only clear it with null.
#include <string>

#include "platform/core/Fields.h"
#include "platform/physics/PhysicMaterial.h"

namespace sky {

inline void jsonRead(const Json& j, PhysicMaterialRef& v, ReadContext& ctx) {
    if (j.is_null())
        v.reset();
    else if (!j.is_string())
        ctx.error("expected a material name or null, found " + std::string(j.type_name()));
}

inline Json jsonWrite(const PhysicMaterialRef& v, WriteContext&) {
    if (!v) return nullptr;
    return v->name;
}

}  // namespace sky
