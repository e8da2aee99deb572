#pragma once
// The car's engine, horn, body and ground sounds. A clip left empty means that sound is
// absent: no source is made for it and its rules are skipped.
#include <string>
#include <vector>

#include "platform/core/Fields.h"
#include "vehicle/WheelRecords.h"
#include "vehicle/presentation/AssetRefs.h"

namespace sky {

struct VehicleSoundsClass {
    float speedOfEngineSound = 3.5f;  ///< highest engine pitch; top of the engine-speed scale
    float volumeOfTheEngineSound = 1.0f;
    AudioClipRef engineSound;
    AudioClipRef blinkingSound;
    AudioClipRef hornSound;
    AudioClipRef reverseSirenSound;
    AudioClipRef handBrakeSound;
    std::vector<AudioClipRef> collisionSounds;  ///< one is picked per collision
    float volumeCollisionSounds = 0.5f;
    AudioClipRef wheelImpactSound;
    float sensibilityWheelImpact = 0.175f;  ///< higher = more wheel knocks
    float volumeWheelImpact = 0.25f;
    AudioClipRef windSound;
    float sensibilityWindSound = 0.007f;  ///< wind volume per m/s
    AudioClipRef airBrakeSound;
    float volumeAirBrakeSound = 0.75f;

    template <class V>
    void fields(V& v) {
        v("speedOfEngineSound", speedOfEngineSound, Range{1.5, 6});
        v("volumeOfTheEngineSound", volumeOfTheEngineSound, Range{0.1, 1});
        v("engineSound", engineSound);
        v("blinkingSound", blinkingSound);
        v("hornSound", hornSound);
        v("reverseSirenSound", reverseSirenSound);
        v("handBrakeSound", handBrakeSound);
        v("collisionSounds", collisionSounds);
        v("volumeCollisionSounds", volumeCollisionSounds, Range{0.1, 1});
        v("wheelImpactSound", wheelImpactSound);
        v("sensibilityWheelImpact", sensibilityWheelImpact, Range{0.05, 0.3});
        v("volumeWheelImpact", volumeWheelImpact, Range{0.01, 0.7});
        v("windSound", windSound);
        v("sensibilityWindSound", sensibilityWindSound, Range{0.001, 0.05});
        v("airBrakeSound", airBrakeSound);
        v("volumeAirBrakeSound", volumeAirBrakeSound, Range{0.1, 3});
    }
};

/// One ground kind with its rolling and skid sounds.
struct GroundSoundsClass {
    std::string name;  ///< label only
    AudioClipRef skiddingSound;
    float volumeSkid = 0.8f;
    AudioClipRef groundSound;
    float volumeSound = 0.15f;
    std::string groundTag;
    PhysicMaterialRef physicMaterial;
    std::vector<int> terrainTextureIndices;

    template <class V>
    void fields(V& v) {
        v("name", name);
        v("skiddingSound", skiddingSound);
        v("volumeSkid", volumeSkid, Range{0.1, 1});
        v("groundSound", groundSound);
        v("volumeSound", volumeSound, Range{0.01, 1});
        v("groundTag", groundTag);
        v("physicMaterial", physicMaterial);
        v("terrainTextureIndices", terrainTextureIndices);
    }
};

struct VehicleGroundSoundsClass {
    AudioClipRef standardSkidSound;  ///< skid on grounds without their own clip
    float standardSkidVolume = 0.9f;
    std::vector<GroundSoundsClass> groundSounds;  ///< in priority order

    template <class V>
    void fields(V& v) {
        v("standardSkidSound", standardSkidSound);
        v("standardSkidVolume", standardSkidVolume, Range{0.05, 1});
        v("groundSounds", groundSounds);
    }
};

}  // namespace sky
