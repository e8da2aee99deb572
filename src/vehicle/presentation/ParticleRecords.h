#pragma once
// Exhaust, damage smoke and wheel dust.
#include <string>
#include <vector>

#include "platform/core/Fields.h"
#include "platform/core/MathUtil.h"
#include "vehicle/WheelRecords.h"
#include "vehicle/presentation/AssetRefs.h"

namespace sky {

struct ExhaustSmokeClass {
    SceneRef smoke;                  ///< particle system
    float criticalVelocity = 30.0f;  ///< km/h, the exhaust smokes only below it

    template <class V>
    void fields(V& v) {
        v("smoke", smoke);
        v("criticalVelocity", criticalVelocity, Range{5, 100});
    }
};

struct VehicleParticlesClass {
    bool enableParticles = true;        ///< exhaust and damage smoke are managed
    std::vector<SceneRef> damageSmoke;  ///< shown when badly damaged
    std::vector<ExhaustSmokeClass> exhaustSmoke;

    template <class V>
    void fields(V& v) {
        v("enableParticles", enableParticles);
        v("damageSmoke", damageSmoke);
        v("exhaustSmoke", exhaustSmoke);
    }
};

/// One dusty ground kind.
struct DustParticleClass {
    Color particleColor{0, 0, 0, 0};  ///< an alpha of 0 is raised to 1 at start
    float criticalVelocity = 10.0f;   ///< km/h above which the wheels throw dust
    std::string groundTag;
    PhysicMaterialRef physicMaterial;
    std::vector<int> terrainTextureIndices;
    std::vector<SceneRef> wheelDustList;  ///< one dust system per wheel, made at start

    template <class V>
    void fields(V& v) {
        v("particleColor", particleColor);
        v("criticalVelocity", criticalVelocity, Range{0.1, 200});
        v("groundTag", groundTag);
        v("physicMaterial", physicMaterial);
        v("terrainTextureIndices", terrainTextureIndices);
        v("wheelDustList", wheelDustList);
    }
};

}  // namespace sky
