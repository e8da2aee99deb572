#pragma once
// A light source. Directional lights shine along their object's +Z; spot lights from their
// position along +Z within spotAngle; point lights in every direction up to range. The
// brightest directional light is the sun and the only one that casts shadows. Each drawn
// object takes the nearest point and spot lights whose range reaches it, up to
// kMaxLightsPerDraw (lights forced per pixel first).
#include "platform/core/MathUtil.h"
#include "platform/render/RenderComponent.h"

namespace sky {

enum class LightType { Directional = 0, Point = 1, Spot = 2 };
enum class LightShadows { None = 0, Hard = 1, Soft = 2 };
enum class LightRenderMode { Auto = 0, ForcePixel = 1, ForceVertex = 2 };

constexpr int kMaxLightsPerDraw = 8;

class Light : public RenderComponent {
public:
    Kind renderKind() const override { return Kind::Light; }

    LightType type = LightType::Point;
    Color color{1.0f};
    float intensity = 1;   ///< multiplies colour
    float range = 10;      ///< m, point and spot
    float spotAngle = 30;  ///< degrees, full cone
    LightShadows shadows = LightShadows::None;
    float shadowStrength = 1;  ///< 0..1, how dark shadows are
    LightRenderMode renderMode = LightRenderMode::Auto;

    template <class V>
    void fields(V& v) {
        v("type", type);
        v("color", color);
        v("intensity", intensity);
        v("range", range);
        v("spotAngle", spotAngle);
        v("shadows", shadows);
        v("shadowStrength", shadowStrength);
        v("renderMode", renderMode);
    }
};

}  // namespace sky
