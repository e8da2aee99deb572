#pragma once
// Writes the generated car as a binary glTF file through the glTF library, converting from
// the game's axes to the file's (platform/render/GltfAxes.h) so the game's loader gets back
// exactly what was built. The output depends only on what is added: no clock, no paths.
#include <tiny_gltf.h>

#include <string>
#include <vector>

#include "MeshBuilder.h"

namespace cargen {

struct MaterialSpec {
    std::string name;
    glm::vec4 colour{1.0f};  ///< as picked (sRGB), alpha 1 = opaque
    float metallic = 0;
    float roughness = 0.5f;
    glm::vec3 emission{0.0f};  ///< as picked (sRGB)
    float emissionStrength = 1;
    bool blend = false;
    bool doubleSided = false;
    int colourTexture = -1;  ///< a texture from addTexture
    int normalTexture = -1;
    float normalScale = 1;
    int emissionTexture = -1;
};

class GltfWriter {
public:
    GltfWriter();

    int addTexture(const std::vector<std::uint8_t>& png, const std::string& name, bool repeat);
    int addMaterial(const MaterialSpec& spec);
    /// One mesh, one primitive per sub-mesh; `materials` maps the builder's material ids to
    /// indices from addMaterial.
    int addMesh(const MeshBuilder& mesh, const std::vector<int>& materials);
    /// A node at a local pose in the game's axes; parent -1 for a top node.
    int addNode(const std::string& name, int parent, const glm::vec3& position,
                const glm::quat& rotation = glm::quat(1, 0, 0, 0),
                const glm::vec3& scale = glm::vec3(1.0f), int mesh = -1);

    bool write(const std::string& path, std::string& error);

private:
    int addView(const void* data, std::size_t bytes, int target);
    tinygltf::Model m_;
};

}  // namespace cargen
