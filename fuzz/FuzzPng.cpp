// Pictures: the PNG decoder, and the texture loader on top of it; each input as it is, and
// with its chunk checksums made good so that its mutations reach the decoder behind them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/render/Image.h"
#include "platform/render/Texture.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sky::fuzz::quietEngine();
    return 0;
}

namespace {

void decodePicture(const std::uint8_t* data, std::size_t size) {
    sky::Image image;
    std::string error;
    if (!sky::DecodePng(data, size, "fuzz.png", image, &error)) {
        sky::fuzz::require(image.empty() && error.rfind("fuzz.png: ", 0) == 0,
                           "a refused picture is untouched and named");
        return;
    }
    sky::fuzz::require(image.width >= 1 && image.width <= sky::kMaxPngSide && image.height >= 1 &&
                           image.height <= sky::kMaxPngSide,
                       "size within the limits");
    sky::fuzz::require(image.rgba.size() == static_cast<std::size_t>(image.width) *
                                                static_cast<std::size_t>(image.height) * 4u,
                       "four bytes per pixel");
    // Touch every pixel, so a short buffer shows under the address checker.
    unsigned sum = 0;
    for (std::uint8_t b : image.rgba) sum += b;
    (void)sum;
    auto texture = sky::Texture::loadPngFromMemory(data, size, "fuzz.png", &error);
    sky::fuzz::require(
        texture && texture->width() == image.width &&
            texture->getPixel(0, image.height - 1) == sky::Color(image.pixel(0, 0)) / 255.0f,
        "the texture holds the same picture, bottom row first");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    decodePicture(data, size);
    const std::vector<std::uint8_t> resealed = sky::fuzz::resealPngChunks(data, size);
    decodePicture(resealed.data(), resealed.size());
    return 0;
}
