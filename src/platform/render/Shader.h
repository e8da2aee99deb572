#pragma once
// Shaders by name. A shader here is a description: which GPU program draws it, how it blends
// and culls, and the properties its materials start with. The GPU programs themselves belong
// to the renderer (the null renderer has none).
//
// Built in: "Standard" (lit, opaque), "Standard/Transparent", "Unlit", "Unlit/Transparent",
// "Particles" (alpha blended, unlit, soft round default texture), "Particles/Additive",
// "SkidMarks" (lit, alpha blended, normal mapped decal drawn over the road), "Text" (3D text:
// glyph coverage times vertex colour) and "Hidden/Error" (what a material with an unknown
// shader draws with: plain magenta).
#include <string>
#include <string_view>
#include <vector>

namespace sky {

enum class ShaderProgram { Lit = 0, Unlit = 1, Particles = 2, Text = 3 };
enum class BlendMode { Opaque = 0, AlphaBlend = 1, Additive = 2 };
enum class CullMode { Back = 0, Off = 1 };

/// Draw order buckets: opaque first (front to back), then transparent (back to front).
namespace RenderQueue {
constexpr int Geometry = 2000;
constexpr int Transparent = 3000;
}  // namespace RenderQueue

struct Shader {
    std::string name;
    ShaderProgram program = ShaderProgram::Lit;
    BlendMode blend = BlendMode::Opaque;
    CullMode cull = CullMode::Back;
    int renderQueue = RenderQueue::Geometry;
    /// Pulls the surface towards the camera in depth, so decals lying on a surface win.
    bool depthOffset = false;
    bool receivesShadows = true;

    /// The registered shader of that name, or null.
    static const Shader* find(std::string_view name);
    /// Adds or replaces a shader description (a game-specific variant of a built-in program).
    static const Shader& add(Shader shader);
    static const Shader& standard();
    static const Shader& error();
    static std::vector<std::string> names();
};

}  // namespace sky
