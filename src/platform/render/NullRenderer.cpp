#include "platform/render/NullRenderer.h"

namespace sky {

void NullRenderer::draw(const Frame& frame) {
    ++framesDrawn_;
    if (!frame.hasCamera)
        clear_ = Color(0, 0, 0, 1);
    else if (frame.view.clear == CameraClearFlags::Skybox)
        clear_ = frame.settings.skyHorizon;
    else if (frame.view.clear == CameraClearFlags::SolidColor)
        clear_ = frame.view.background;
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

}  // namespace sky
