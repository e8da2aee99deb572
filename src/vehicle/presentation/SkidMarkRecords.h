/*
 * Holds the settings for skid-mark trails: a standard look, a list of grounds that have their own,
 * and material values shared by the trails. The trail length is kept as a choice from a fixed set
 * and converted to a vertex count on request. Both records pass their members by name to a
 * visitor. The two slip settings also steer the tyre skid sounds, so changing them alters what is
 * heard as well.
 */
#pragma once
// Skid-mark trails.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Fields.h"
#include "platform/core/MathUtil.h"
#include "vehicle/WheelRecords.h"
#include "vehicle/presentation/AssetRefs.h"

namespace sky {

/// One ground kind with marks of its own.
struct OtherGroundClass {
    std::string name;  ///< label only
    std::string groundTag;
    PhysicMaterialRef physicMaterial;
    std::vector<int> terrainTextureIndices;
    bool continuousMarking = false;  ///< mark whenever the wheels roll
    Color color{0.5f, 0.2f, 0, 0};
    float opacity = 0.3f;

    template <class V>
    void fields(V& v) {
        v("name", name);
        v("groundTag", groundTag);
        v("physicMaterial", physicMaterial);
        v("terrainTextureIndices", terrainTextureIndices);
        v("continuousMarking", continuousMarking);
        v("color", color);
        v("opacity", opacity, Range{0.1, 1});
    }
};

struct VehicleSkidMarksClass {
    /// Vertices per wheel's ring buffer.
    enum class SizeEnum : int { _600 = 0, _1200 = 1, _2400 = 2, _4800 = 3, _7200 = 4, _9600 = 5 };
    // The enum stores a position, not a count: _4800 has the value 3, and casting it to int would
    // give 3 instead of 4800.
    static int cacheSizeOf(SizeEnum s) {
        switch (s) {
            case SizeEnum::_600:
                return 600;
            case SizeEnum::_1200:
                return 1200;
            case SizeEnum::_2400:
                return 2400;
            case SizeEnum::_4800:
                return 4800;
            case SizeEnum::_7200:
                return 7200;
            case SizeEnum::_9600:
                return 9600;
        }
        // Reached only by a value outside the six named ones, such as a cast integer; it gives the
        // same count as the default trail length.
        return 2400;
    }

    bool enableSkidMarks = true;
    SizeEnum maxTrailLength = SizeEnum::_2400;
    float standardBrandWidth = 0.3f;  ///< m, before the car's scale
    // Has to stay above zero, because the skid sounds divide by it: their slip limit is 1 /
    // sensibility, 0.5 at the default 2 and 0.1 at 10.
    float sensibility = 2.0f;         ///< higher = marks start more easily
    // The skid sounds multiply forward slip by this before comparing: at 0.5 a forward slip of 0.8
    // counts as 0.4.
    float forwordSensibility = 1.0f;  ///< weight of forward slip against sideways
    float standardOpacity = 0.9f;
    float groundDistance = 0.04f;  ///< m above the surface
    Color standardColor{0.15f, 0.15f, 0.15f, 0};
    std::vector<OtherGroundClass> otherGround;
    float normalMapIntensity = 0.7f;
    float smoothness = 0.0f;
    float metallic = 0.0f;
    MaterialRef customMaterial;

    template <class V>
    void fields(V& v) {
        v("enableSkidMarks", enableSkidMarks);
        v("maxTrailLength", maxTrailLength);
        v("standardBrandWidth", standardBrandWidth, Range{0.1, 6});
        v("sensibility", sensibility, Range{1, 10});
        v("forwordSensibility", forwordSensibility, Range{0.1, 2});
        v("standardOpacity", standardOpacity, Range{0.1, 1});
        v("groundDistance", groundDistance, Range{0.001, 0.2});
        v("standardColor", standardColor);
        v("otherGround", otherGround);
        v("normalMapIntensity", normalMapIntensity, Range{0, 1});
        v("smoothness", smoothness, Range{0, 1});
        v("metallic", metallic, Range{0, 1});
        v("customMaterial", customMaterial);
    }
};
// Entries follow the enum values from 0 to 5, so a new size needs a text here and a case in
// cacheSizeOf.
constexpr std::array<std::string_view, 6> enumNames(VehicleSkidMarksClass::SizeEnum) {
    return {"_600", "_1200", "_2400", "_4800", "_7200", "_9600"};
}

}  // namespace sky
