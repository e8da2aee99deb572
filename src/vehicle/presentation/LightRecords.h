/*
 * Holds the settings of the car's lamp groups: how their sources shine, which scene objects are
 * the lamps, and which meshes stand for the lit and unlit states. It carries data and defaults
 * only. One outer record gathers the groups, and each record hands its members by name to a
 * visitor, so a single visitor can walk the whole tree by calling the same template on the nested
 * records. Numeric limits travel with the values as ranges; nothing here enforces them.
 */
#pragma once
// The car's lamp groups.
#include <array>
#include <string_view>
#include <vector>

#include "platform/core/Fields.h"
#include "platform/core/MathUtil.h"
#include "platform/render/Light.h"
#include "vehicle/presentation/AssetRefs.h"

namespace sky {

// How a light source is rendered: the renderer's own LightRenderMode.
/// Kind of a light source.
enum class LightKind : int { Spot = 0, Directional = 1, Point = 2 };
// The texts stand in the order of the enum values, so Point, with value 2, is the third entry.
// Reordering the enum means reordering this list. The unnamed parameter serves only to select the
// overload.
constexpr std::array<std::string_view, 3> enumNames(LightKind) {
    return {"Spot", "Directional", "Point"};
}

// Unlike the other groups, this one has two lit meshes, low and high, beside a single unlit one.
struct MainLightClass {
    LightRenderMode renderMode = LightRenderMode::ForcePixel;
    bool shadow = false;  ///< soft shadows at full strength
    Color color{1, 1, 1, 1};
    float intensity = 3.0f;
    std::vector<SceneRef> lights;
    SceneRef meshesLightOn_low;
    SceneRef meshesLightOn_high;
    SceneRef meshesLightOff;

    // Each key repeats its member's name, and a member added to the record is not visited until it
    // gets a line here. The range is only passed to the visitor: code assigning intensity directly
    // is not held to 0.1 to 5.
    template <class V>
    void fields(V& v) {
        v("renderMode", renderMode);
        v("shadow", shadow);
        v("color", color);
        v("intensity", intensity, Range{0.1, 5});
        v("lights", lights);
        v("meshesLightOn_low", meshesLightOn_low);
        v("meshesLightOn_high", meshesLightOn_high);
        v("meshesLightOff", meshesLightOff);
    }
};

// Red by default. The intensity range ends at 4 here, against 5 for the main lights.
struct BrakeLightClass {
    LightRenderMode renderMode = LightRenderMode::ForcePixel;
    bool shadow = false;
    Color color{1, 0, 0, 1};
    float intensity = 3.0f;
    std::vector<SceneRef> lights;
    SceneRef meshesLightOn;
    SceneRef meshesLightOff;

    template <class V>
    void fields(V& v) {
        v("renderMode", renderMode);
        v("shadow", shadow);
        v("color", color);
        v("intensity", intensity, Range{0.1, 4});
        v("lights", lights);
        v("meshesLightOn", meshesLightOn);
        v("meshesLightOff", meshesLightOff);
    }
};

// White by default, at 1.5, half the default intensity of the brake lights.
struct ReverseGearLightClass {
    LightRenderMode renderMode = LightRenderMode::ForcePixel;
    bool shadow = false;
    Color color{1, 1, 1, 1};
    float intensity = 1.5f;
    std::vector<SceneRef> lights;
    SceneRef meshesLightOn;
    SceneRef meshesLightOff;

    template <class V>
    void fields(V& v) {
        v("renderMode", renderMode);
        v("shadow", shadow);
        v("color", color);
        v("intensity", intensity, Range{0.1, 4});
        v("lights", lights);
        v("meshesLightOn", meshesLightOn);
        v("meshesLightOff", meshesLightOff);
    }
};

// A separate group from the main lights, with its own lamps and a single lit mesh. The default
// colour halves red and keeps green and blue full, giving a cyan tint.
struct HeadlightsClass {
    LightRenderMode renderMode = LightRenderMode::ForcePixel;
    bool shadow = false;
    Color color{0.5f, 1, 1, 1};
    float intensity = 3.0f;
    std::vector<SceneRef> lights;
    SceneRef meshesLightOn;
    SceneRef meshesLightOff;

    template <class V>
    void fields(V& v) {
        v("renderMode", renderMode);
        v("shadow", shadow);
        v("color", color);
        v("intensity", intensity, Range{0.1, 4});
        v("lights", lights);
        v("meshesLightOn", meshesLightOn);
        v("meshesLightOff", meshesLightOff);
    }
};

/// One side of the blinkers.
struct FlashingLightTypeClass {
    // The list and its key are both "light" in the singular, while the other groups use "lights";
    // a visitor that works by key has to tell them apart.
    std::vector<SceneRef> light;
    SceneRef meshesLightOn;
    SceneRef meshesLightOff;

    template <class V>
    void fields(V& v) {
        v("light", light);
        v("meshesLightOn", meshesLightOn);
        v("meshesLightOff", meshesLightOff);
    }
};

// Mode, shadow, colour, intensity and speed are held once for both sides, so left and right cannot
// be tuned apart. The two side records carry only lamps and meshes.
struct FlashingLightClass {
    LightRenderMode renderMode = LightRenderMode::ForcePixel;
    bool shadow = false;
    Color color{1, 0.5f, 0, 1};
    float intensity = 2.0f;  ///< blink amplitude
    float speed = 3.8f;      ///< blink rate
    FlashingLightTypeClass rightFlashingLight;
    FlashingLightTypeClass leftFlashingLight;

    template <class V>
    void fields(V& v) {
        v("renderMode", renderMode);
        v("shadow", shadow);
        v("color", color);
        v("intensity", intensity, Range{0.1, 4});
        v("speed", speed, Range{0.1, 7});
        v("rightFlashingLight", rightFlashingLight);
        v("leftFlashingLight", leftFlashingLight);
    }
};

// The only group that stores a kind of light source and a choice of effect. Its speed may go up to
// 15, about twice the blinkers' limit of 7.
struct ExtraLightsClass {
    /// Steady lamps or a pulsing beacon.
    enum class TipoLuz : int { Continnous = 0, Siren = 1 };

    LightRenderMode renderMode = LightRenderMode::ForcePixel;
    bool shadow = false;
    Color color{1, 1, 1, 1};
    float intensity = 3.0f;  ///< siren amplitude
    float speed = 4.0f;      ///< siren rate
    LightKind lightType = LightKind::Point;
    TipoLuz lightEffect = TipoLuz::Continnous;
    std::vector<SceneRef> lights;
    SceneRef meshesLightOn;
    SceneRef meshesLightOff;

    template <class V>
    void fields(V& v) {
        v("renderMode", renderMode);
        v("shadow", shadow);
        v("color", color);
        v("intensity", intensity, Range{0.1, 5});
        v("speed", speed, Range{0.1, 15});
        v("lightType", lightType);
        v("lightEffect", lightEffect);
        v("lights", lights);
        v("meshesLightOn", meshesLightOn);
        v("meshesLightOff", meshesLightOff);
    }
};
// Kept at namespace level, where argument-dependent lookup still finds it for the nested enum. The
// first text has the same spelling as its enumerator.
constexpr std::array<std::string_view, 2> enumNames(ExtraLightsClass::TipoLuz) {
    return {"Continnous", "Siren"};
}

struct VehicleLightsClass {
    bool enableLights = true;  ///< the car manages its lights at all
    MainLightClass mainLights;
    BrakeLightClass brakeLights;
    ReverseGearLightClass reverseGearLights;
    FlashingLightClass flashingLights;
    HeadlightsClass headlights;
    ExtraLightsClass extraLights;

    // Nested groups are passed on whole, and they are visited even when enableLights is false, so
    // switching the lights off does not drop their settings from the walk.
    template <class V>
    void fields(V& v) {
        v("enableLights", enableLights);
        v("mainLights", mainLights);
        v("brakeLights", brakeLights);
        v("reverseGearLights", reverseGearLights);
        v("flashingLights", flashingLights);
        v("headlights", headlights);
        v("extraLights", extraLights);
    }
};

}  // namespace sky
