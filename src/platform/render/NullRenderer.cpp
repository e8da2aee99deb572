/*
 * Reduces each frame to plain clear colours. draw() fills the viewport of the target passes that
 * clear colour and remembers the main view's colour in clear_, which readPixels() spreads over a
 * whole image.
 */
#include "platform/render/NullRenderer.h"

#include <algorithm>
#include <cstring>

namespace sky {
namespace {

/// What a view clears to; `kept` when it clears nothing.
Color clearColour(const FrameView& view, const RenderSettings& settings, const Color& kept) {
    if (view.clear == CameraClearFlags::Skybox) return settings.skyHorizon;
    if (view.clear == CameraClearFlags::SolidColor) return view.background;
    return kept;
}

}  // namespace

void NullRenderer::draw(const Frame& frame) {
    ++framesDrawn_;
    for (const TargetPass& pass : frame.targets) {
        // A camera that clears nothing leaves what its target held.
        if (pass.view.clear == CameraClearFlags::Depth ||
            pass.view.clear == CameraClearFlags::Nothing)
            continue;
        Texture& t = *pass.target;
        const Color c = clearColour(pass.view, frame.settings, Color(0.0f));
        const std::uint8_t px[4] = {ToByte(c.r), ToByte(c.g), ToByte(c.b), 255};
        std::vector<std::uint8_t>& pixels = t.mutablePixels();
        const int* vp = pass.view.viewport;
        bool changed = false;
        // The viewport holds x, y, width and height, and is clipped to the texture: x = -10 with
        // width 50 fills columns 0 to 39.
        for (int y = std::max(vp[1], 0); y < std::min(vp[1] + vp[3], t.height()); ++y)
            for (int x = std::max(vp[0], 0); x < std::min(vp[0] + vp[2], t.width()); ++x) {
                std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * t.width() + x) * 4u];
                // Pixels that already match are left alone, so apply() runs only when the picture
                // really changed.
                if (std::memcmp(p, px, 4) == 0) continue;
                std::memcpy(p, px, 4);
                changed = true;
            }
        if (changed) t.apply();
    }
    // A main view that clears no colour gets the old clear_ back, so the previous frame's colour
    // stays. Without a camera the picture turns black.
    clear_ = frame.hasCamera ? clearColour(frame.view, frame.settings, clear_) : Color(0, 0, 0, 1);
}

Image NullRenderer::readPixels() {
    Image img;
    img.width = width();
    img.height = height();
    img.rgba.resize(static_cast<std::size_t>(img.width) * img.height * 4u);
    const std::uint8_t px[4] = {ToByte(clear_.r), ToByte(clear_.g), ToByte(clear_.b), 255};
    for (std::size_t i = 0; i < img.rgba.size(); i += 4)
        for (int c = 0; c < 4; ++c) img.rgba[i + static_cast<std::size_t>(c)] = px[c];
    return img;
}

Image NullRenderer::readTexture(const Texture& texture) {
    return texture.toImage();
}

}  // namespace sky
