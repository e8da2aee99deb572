#include "platform/render/Image.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstring>

namespace sky {

glm::u8vec4 Image::pixel(int x, int y) const {
    if (empty()) return glm::u8vec4(0);
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4u];
    return glm::u8vec4(p[0], p[1], p[2], p[3]);
}

bool WritePng(const std::string& path, const Image& image, std::string* error) {
    if (image.empty() ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4u) {
        if (error) *error = path + ": no picture to write";
        return false;
    }
    if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(),
                        image.width * 4)) {
        if (error) *error = path + ": cannot write the file (" + std::strerror(errno) + ")";
        return false;
    }
    return true;
}

bool ReadPng(const std::string& path, Image& image, std::string* error) {
    int w = 0, h = 0, n = 0;
    stbi_uc* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data) {
        if (error) *error = path + ": " + stbi_failure_reason();
        return false;
    }
    image.width = w;
    image.height = h;
    image.rgba.assign(data, data + static_cast<std::size_t>(w) * h * 4u);
    stbi_image_free(data);
    return true;
}

}  // namespace sky
