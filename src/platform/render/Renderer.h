#pragma once
// The renderer: an engine system that draws the scene after the frame's after-frame updates.
//
// Each frame it picks the camera (see Camera.h), gathers the active mesh renderers, particle
// systems, 3D texts and lights, culls them against the view, chooses each object's lights,
// sorts (opaque front to back, then by queue, transparent back to front), fits the sun's
// shadow map, and hands the finished frame to a back end: the GPU one (GlRenderer) or the
// null one, which draws nothing. Both report the same statistics, so tests and benchmarks can
// count draw calls without a GPU.
//
// Cameras with a target texture (see Camera.h) are gathered the same way, each into a pass
// of its own that the back end draws before the screen's picture; the sun's shadow map is
// fitted to the screen's view and serves those passes too.
//
// The 2D layer: batches submitted with submit2D() (or by an overlay source, which is asked
// for its batches during render()) are drawn after the 3D scene, in order, then dropped.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/MathUtil.h"
#include "platform/render/Camera.h"
#include "platform/render/Draw2D.h"
#include "platform/render/Image.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderSettings.h"

namespace sky {

class Engine;

struct RenderStats {
    int drawCalls = 0;        ///< everything: sky, shadow map, scene, 2D
    int triangles = 0;        ///< everything drawn
    int sceneDrawCalls = 0;   ///< meshes, particles and texts seen by the camera
    int shadowDrawCalls = 0;  ///< casters drawn into the sun's shadow map
    int uiDrawCalls = 0;      ///< 2D batches
    int skyDrawCalls = 0;
    int targetDrawCalls = 0;  ///< sky and items drawn into target textures
    int targets = 0;          ///< target textures drawn into
    int visibleObjects = 0;   ///< renderers, particle systems and texts drawn
    int culledObjects = 0;    ///< outside the view
    int lights = 0;           ///< point and spot lights in the frame (the sun excluded)
    int particles = 0;
    bool hasCamera = false;
};

/// A light ready for drawing: colour times intensity, cone as cosines.
struct FrameLight {
    LightType type = LightType::Point;
    Vec3 position{0.0f};
    Vec3 direction{0.0f, 0.0f, 1.0f};  ///< where the light travels
    Vec3 color{1.0f};
    float range = 10;
    float cosOuter = -1;
    float cosInner = -1;
    float shadowStrength = 0;
    int priority = 1;  ///< 0 forced per pixel, 1 auto, 2 forced per vertex
};

struct DrawItem {
    const Mesh* mesh = nullptr;
    int subMesh = 0;
    const Material* material = nullptr;
    Mat4 model{1.0f};
    float distance = 0;  ///< m from the camera to the bounds' centre
    int queue = RenderQueue::Geometry;
    bool castShadows = false;
    bool receiveShadows = true;
    int lightCount = 0;
    std::array<std::uint16_t, kMaxLightsPerDraw> lights{};  ///< into Frame::lights
};

struct FrameView {
    Mat4 view{1.0f};
    Mat4 projection{1.0f};
    Mat4 viewProjection{1.0f};
    Vec3 position{0.0f};
    Vec3 forward{0.0f, 0.0f, 1.0f};
    Vec3 right{1.0f, 0.0f, 0.0f};
    Vec3 up{0.0f, 1.0f, 0.0f};
    float nearPlane = 0.3f;
    float farPlane = 1000;
    CameraClearFlags clear = CameraClearFlags::SolidColor;
    Color background{0.0f, 0.0f, 0.0f, 1.0f};
    int viewport[4] = {0, 0, 0, 0};  ///< x, y, width, height in pixels
};

struct ShadowPass {
    bool enabled = false;
    Mat4 viewProjection{1.0f};  ///< world to the sun's clip space
    float strength = 1;
    bool soft = true;
    int mapSize = 2048;
    std::vector<DrawItem> casters;
};

/// One camera's picture drawn into its target texture.
struct TargetPass {
    std::shared_ptr<Texture> target;  ///< held for the frame
    FrameView view;                   ///< viewport in the target's pixels
    std::vector<DrawItem> items;      ///< in draw order
};

/// Everything a back end needs for one frame.
struct Frame {
    int width = 0;
    int height = 0;
    bool hasCamera = false;
    FrameView view;
    RenderSettings settings;
    bool hasSun = false;
    FrameLight sun;
    ShadowPass shadow;
    std::vector<FrameLight> lights;
    std::vector<DrawItem> items;  ///< in draw order
    std::vector<Batch2D> batches2D;
    /// Drawn before the screen's picture, in this order (lowest camera depth first).
    std::vector<TargetPass> targets;
};

class Renderer : public EngineSystem {
public:
    Renderer(int width, int height);
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    void onRender(Engine& engine) override { render(engine); }
    /// Gathers and draws one frame (the engine calls it through onRender).
    void render(Engine& engine);

    /// Queues a batch for the next render(); batches without vertices are dropped.
    void submit2D(Batch2D batch);
    using OverlaySource = std::function<void(Renderer&)>;
    /// A source asked to submit its 2D batches at every render(), after the batches submitted
    /// directly; returns a handle for removeOverlaySource.
    int addOverlaySource(OverlaySource source);
    void removeOverlaySource(int handle);

    /// The size of what is drawn into, in pixels (the window's drawable size).
    void setDrawableSize(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }

    RenderSettings& settings() { return settings_; }
    const RenderSettings& settings() const { return settings_; }
    /// Of the last rendered frame.
    const RenderStats& stats() const { return stats_; }
    const Frame& lastFrame() const { return frame_; }
    long long framesRendered() const { return framesRendered_; }

    /// The last rendered frame as an RGBA picture of the drawable, top row first.
    virtual Image readPixels() = 0;
    /// The picture a camera last drew into `texture`, top row first; the texture's own pixels
    /// when no camera of this renderer has drawn into it.
    virtual Image readTexture(const Texture& texture) = 0;
    /// "OpenGL 3.3 core", "OpenGL ES 3.0" or "null".
    virtual std::string backendName() const = 0;

protected:
    /// Draws a gathered frame.
    virtual void draw(const Frame& frame) = 0;

private:
    void gather(Engine& engine);
    /// The view of `camera` drawing into a `width` x `height` picture; false (logged) when the
    /// camera's pose is broken.
    bool setView(const Camera& camera, int width, int height, FrameView& view) const;
    /// The mesh renderers and 3D texts `view` sees, in draw order; the screen's view
    /// (`screen`) also takes the particles, the shadow casters and the statistics. Surfaces
    /// whose main texture is `skip` are left out.
    void gatherItems(const FrameView& view, const std::vector<RenderComponent*>& meshes,
                     const std::vector<RenderComponent*>& particles,
                     const std::vector<RenderComponent*>& texts, bool screen, const Texture* skip,
                     std::vector<DrawItem>& items);
    void fitShadows();
    void chooseLights(DrawItem& item, const Vec3& centre, float radius) const;
    void countStats();

    int width_;
    int height_;
    RenderSettings settings_;
    RenderStats stats_;
    Frame frame_;
    std::vector<Batch2D> pending2D_;
    std::vector<DrawItem> casterCandidates_;  // every shadow-casting renderer, seen or not
    std::vector<std::pair<int, OverlaySource>> overlays_;
    int nextOverlay_ = 1;
    long long framesRendered_ = 0;
};

}  // namespace sky
