#pragma once
// The renderer for headless runs and tests: it gathers, culls and sorts exactly as the GPU
// renderer does (so stats() counts what would be drawn) but draws nothing. Its pictures are
// the clear colour (the sky's horizon colour when the camera clears to the sky), and so are
// the pictures cameras draw into their target textures: each target's pixels, inside the
// camera's viewport, are set to that camera's clear colour, so a headless run can tell a
// target that was drawn into from one that was not.
#include "platform/render/Renderer.h"

namespace sky {

class NullRenderer : public Renderer {
public:
    explicit NullRenderer(int width = 1280, int height = 720) : Renderer(width, height) {}

    Image readPixels() override;
    Image readTexture(const Texture& texture) override;
    std::string backendName() const override { return "null"; }

    /// Frames handed to the back end.
    int framesDrawn() const { return framesDrawn_; }

protected:
    void draw(const Frame& frame) override;

private:
    Color clear_{0.0f, 0.0f, 0.0f, 1.0f};
    int framesDrawn_ = 0;
};

}  // namespace sky
