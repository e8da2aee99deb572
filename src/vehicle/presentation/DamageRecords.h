#pragma once
// Collision damage and denting.
#include <vector>

#include "platform/core/Fields.h"
#include "vehicle/presentation/AssetRefs.h"

namespace sky {

struct DeformMeshClass {
    std::vector<SceneRef> meshes;    ///< body mesh holders that dent; empty = no denting
    float hitDamage = 0.6f;          ///< depth factor of a dent
    float areaOfDeformation = 0.5f;  ///< m, size of a dent
    float maxDistortion = 1.0f;      ///< limit of a vertex's displacement, with hitDamage

    template <class V>
    void fields(V& v) {
        v("meshes", meshes);
        v("hitDamage", hitDamage, Range{0.1, 100});
        v("areaOfDeformation", areaOfDeformation, Range{0.2, 5});
        v("maxDistortion", maxDistortion, Range{0.2, 2});
    }
};

struct VehicleDamageClass {
    bool enableDamage = true;        ///< collisions cost life and dent the body
    float damageSupported = 350.0f;  ///< life at start; the scale of all life ratios
    bool affectTorque = false;       ///< engine torque scales with the life ratio
    bool affectVolant = false;       ///< steering drifts below 0.7 of life
    DeformMeshClass deformMesh;

    template <class V>
    void fields(V& v) {
        v("enableDamage", enableDamage);
        v("damageSupported", damageSupported, Range{50, 2000});
        v("affectTorque", affectTorque);
        v("affectVolant", affectVolant);
        v("deformMesh", deformMesh);
    }
};

}  // namespace sky
