#pragma once
// Scene-wide look: the sky gradient (also the ambient light), distance fog, the sun's
// shadow map and the smoothing of edges.
#include "platform/core/MathUtil.h"

namespace sky {

struct RenderSettings {
    Color skyZenith{0.22f, 0.42f, 0.78f, 1.0f};
    Color skyHorizon{0.72f, 0.83f, 0.95f, 1.0f};
    Color skyGround{0.36f, 0.34f, 0.31f, 1.0f};
    float ambientIntensity = 0.55f;  ///< how much of the sky colour lights surfaces
    bool fog = true;
    Color fogColor{0.72f, 0.83f, 0.95f, 1.0f};
    float fogStart = 80;        ///< m, fog begins
    float fogEnd = 700;         ///< m, fully fogged
    float shadowDistance = 70;  ///< m from the camera that shadows reach
    int shadowMapSize = 2048;   ///< px, square; clamped to 256..4096
    bool sunDisc = true;        ///< draw the sun in the sky
    /// Multisample anti-aliasing: samples per pixel, capped at what the GPU offers; 1 or less
    /// draws without it.
    int msaaSamples = 4;

    template <class V>
    void fields(V& v) {
        v("skyZenith", skyZenith);
        v("skyHorizon", skyHorizon);
        v("skyGround", skyGround);
        v("ambientIntensity", ambientIntensity);
        v("fog", fog);
        v("fogColor", fogColor);
        v("fogStart", fogStart);
        v("fogEnd", fogEnd);
        v("shadowDistance", shadowDistance);
        v("shadowMapSize", shadowMapSize);
        v("sunDisc", sunDisc);
        v("msaaSamples", msaaSamples);
    }
};

}  // namespace sky
