#pragma once
// A model read from a glTF 2.0 file (.glb, or .gltf with its buffers embedded), held on the
// CPU and turned into scene objects as often as needed: one object per node with the
// node's name and local position, rotation and scale, and for a node with a mesh a
// MeshFilter and a MeshRenderer whose material list follows the mesh's primitives (sub-mesh
// i draws with material i). Instances share the meshes and materials; a component that
// changes them (paint, dents) takes its own copies through the usual MeshFilter::mesh()
// and MeshRenderer::materials().
//
// The file's space is converted as GltfAxes.h describes, so what faces +Z in the file faces
// +Z in the game.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/MathUtil.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"

namespace sky {

class Engine;
class GameObject;
class Transform;

struct GltfNode {
    std::string name;
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 scale{1.0f};
    int mesh = -1;  ///< index into GltfModel::meshes, -1 for none
    std::vector<int> children;
};

struct GltfMesh {
    std::shared_ptr<Mesh> mesh;
    /// One per sub-mesh (primitive), in the file's order.
    std::vector<std::shared_ptr<Material>> materials;
};

class GltfModel {
public:
    std::string name;  ///< the file (or buffer) it was read from
    std::vector<GltfNode> nodes;
    std::vector<int> roots;  ///< top-level nodes of the scene that was read
    std::vector<GltfMesh> meshes;
    std::vector<std::shared_ptr<Material>> materials;
    std::vector<std::shared_ptr<Texture>> textures;

    /// Index of the first node with this name, or -1.
    int findNode(std::string_view nodeName) const;
    /// Number of vertices over all meshes.
    std::size_t vertexCount() const;

    /// Builds the node tree below a new object named `rootName` under `parent` (null: at the
    /// scene's top level) and returns that object.
    GameObject& instantiate(Engine& engine, Transform* parent, const std::string& rootName) const;

private:
    void instantiateNode(Engine& engine, int index, Transform& parent) const;
};

/// Limits that keep a damaged or hostile file from asking for unbounded memory or time.
struct GltfLimits {
    std::size_t maxFileBytes = std::size_t{64} << 20;
    int maxNodes = 4096;
    int maxDepth = 64;  ///< nesting of nodes below the scene
    int maxMeshes = 1024;
    int maxPrimitivesPerMesh = 64;
    int maxMaterials = 1024;
    int maxImages = 64;
    std::size_t maxVerticesPerMesh = std::size_t{1} << 20;
    std::size_t maxIndicesPerMesh = std::size_t{3} << 21;
};

/// What went wrong while reading a file. `error` ("<file>: <what and where>") is set when
/// nothing could be built; `warnings` name what was skipped in a model that was built.
struct GltfReport {
    std::string error;
    std::vector<std::string> warnings;
};

/// Reads a .glb or .gltf file. Null, with `report->error` set, when the file is missing, too
/// large or damaged; never throws.
std::shared_ptr<GltfModel> LoadGltfFile(const std::string& path, GltfReport* report = nullptr,
                                        const GltfLimits& limits = {});
/// The same for a file held in memory; `name` names it in messages. Binary (.glb) and text
/// (.gltf) files are told apart by their first bytes.
std::shared_ptr<GltfModel> LoadGltfMemory(const std::uint8_t* bytes, std::size_t size,
                                          const std::string& name, GltfReport* report = nullptr,
                                          const GltfLimits& limits = {});

}  // namespace sky
