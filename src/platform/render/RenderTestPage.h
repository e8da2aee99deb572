#pragma once
// The renderer's test page: one small scene that shows every feature at once, for the
// screenshot tests, the benchmarks and a developer checking a new machine or driver.
//
//   ground  grey plane; the sun (soft shadows) casts the red box's shadow on it
//   boxes   red (sunlit, shadow caster), white, blue (further back)
//   point   a magenta point light low over the ground in front of the white box
//   spot    a green spot light pointing straight down onto the ground
//   smoke   a yellow particle system rising on the left
//   text    "SKYWAY" in dark red, high at the back, facing the camera
//   flag    an unlit dynamic mesh that waves and swaps cyan and orange every frame
//
// The builder returns where each feature is in the world so a test can look at the right
// pixels through the camera.
#include "platform/core/MathUtil.h"

namespace sky {

class Camera;
class Engine;
class SceneRegistry;
class Mesh;
class ParticleSystem;
class TextMesh;

struct RenderTestPage {
    Camera* camera = nullptr;
    Vec3 skyPoint{0.0f};         ///< far up in front of the camera: the sky
    Vec3 redBoxTop{0.0f};        ///< centre of the red box's sunlit top
    Vec3 shadowPoint{0.0f};      ///< ground inside the red box's shadow
    Vec3 openGroundPoint{0.0f};  ///< ground in full sun, away from the other lights
    Vec3 spotPoint{0.0f};        ///< ground in the middle of the spot light's pool
    Vec3 pointPool{0.0f};        ///< ground under the magenta point light
    Vec3 blueBoxFace{0.0f};
    Vec3 particleCentre{0.0f};  ///< middle of the rising smoke
    Vec3 textCentre{0.0f};
    Vec3 flagCentre{0.0f};
    ParticleSystem* particles = nullptr;
    TextMesh* text = nullptr;
    Mesh* flag = nullptr;                      ///< rebuilt every frame
    Color flagColorA{0.0f, 1.0f, 1.0f, 1.0f};  ///< on even frames
    Color flagColorB{1.0f, 0.5f, 0.0f, 1.0f};  ///< on odd frames
};

/// Builds the page into the engine's current scene (camera included).
RenderTestPage BuildRenderTestPage(Engine& engine);

/// The page as a loadable scene named "render-test-page", without a build index (it is
/// loaded by name only, e.g. from the command line).
void RegisterRenderTestPageScene(SceneRegistry& scenes);

}  // namespace sky
