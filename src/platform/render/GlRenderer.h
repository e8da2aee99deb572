#pragma once
// The GPU back end of the renderer: a forward renderer on the current OpenGL 3.3 core or
// OpenGL ES 3.0 context (the same programs on both; see GlShaderSources.h).
//
// A frame goes: the sun's shadow map, the pictures of the cameras that draw into textures
// (each into its texture, through a framebuffer and depth buffer the texture's GPU copy
// keeps), then into an off-screen target of the drawable's size
// the clear or the sky, the scene's items in the order the frame gives, the 2D batches; then
// the target is copied to the window's framebuffer. Keeping the picture in a target of our
// own lets readPixels() take a screenshot at any time after render(), even after the window
// has swapped.
//
// Edges are smoothed by multisampling where the context offers it (RenderSettings::
// msaaSamples): the frame is drawn into a multisampled target and resolved into the picture
// target before it is shown, so screenshots read the smoothed picture. A target of our own
// works alike on desktop GL and GLES, whatever the window's own framebuffer was made with.
//
// The context must be current whenever the renderer is made, draws, reads pixels or is
// destroyed. Meshes and textures are uploaded on first draw and again after they change.
#include <memory>
#include <string>

#include "platform/render/Renderer.h"

namespace sky {

class GlRenderer : public Renderer {
public:
    /// Builds its programs and targets on the current context. When the context is older
    /// than 3.3 core / ES 3.0 or a program does not build, ok() is false, error() says why
    /// (it is also logged) and frames draw nothing.
    GlRenderer(int width, int height);
    ~GlRenderer() override;

    bool ok() const;
    const std::string& error() const;
    bool isGles() const;
    /// Samples per pixel of the last frame's target: 1 without multisampling.
    int msaaSamples() const;
    /// The most samples per pixel the context offers (1 when it offers none).
    int maxMsaaSamples() const;
    /// Waits until the GPU has finished everything submitted so far, so benchmarks can tell
    /// the CPU's submission time from the GPU's drawing time.
    void finish();

    /// The last frame as drawn, top row first, fully opaque; empty when !ok().
    Image readPixels() override;
    Image readTexture(const Texture& texture) override;
    std::string backendName() const override;

protected:
    void draw(const Frame& frame) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sky
