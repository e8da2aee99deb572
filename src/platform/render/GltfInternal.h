#pragma once
// Inside the glTF loader: the state shared by its parts (file checks and nodes, meshes,
// materials). Only Gltf*.cpp include this; it pulls in the glTF library's header.
#include <tiny_gltf.h>

#include <string>
#include <vector>

#include "platform/render/GltfModel.h"

namespace sky::gltfload {

struct Context {
    const tinygltf::Model& src;
    GltfModel& out;
    const GltfLimits& limits;
    std::string name;  ///< the file, first in every message
    std::vector<std::string>& warnings;
    std::string error;  ///< the first error, "<file>: <what>"

    /// Records the first error; always false, so callers can `return ctx.fail(...)`.
    bool fail(const std::string& what) {
        if (error.empty()) error = name + ": " + what;
        return false;
    }
    void warn(const std::string& what) { warnings.push_back(name + ": " + what); }
};

/// `what` with its index and, when it has one, its name: mesh 3 "Body".
std::string label(const char* what, std::size_t index, const std::string& itemName);

/// Fills out.materials and out.textures.
bool readMaterials(Context& ctx);
/// Fills out.meshes; needs the materials.
bool readMeshes(Context& ctx);

/// Colour conversions: glTF stores colour factors in linear light, our materials hold
/// colours as a designer picks them (sRGB), as the shaders expect.
float linearToSrgb(float c);
float srgbToLinear(float c);

}  // namespace sky::gltfload
