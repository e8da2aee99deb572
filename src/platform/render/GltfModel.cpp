/*
 * Looks up nodes and counts vertices in a loaded model, and turns it into scene objects. Building
 * starts with a new root object and walks down from each top-level node, each object becoming the
 * parent of its children, so the local transforms nest as in the file. The model is only read, so
 * it can be built many times.
 */
#include "platform/render/GltfModel.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"

namespace sky {

// Searches in order, so the lowest index wins when names repeat.
int GltfModel::findNode(std::string_view nodeName) const {
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].name == nodeName) return static_cast<int>(i);
    return -1;
}

std::size_t GltfModel::vertexCount() const {
    std::size_t n = 0;
    for (const GltfMesh& m : meshes)
        if (m.mesh) n += static_cast<std::size_t>(m.mesh->vertexCount());
    return n;
}

GameObject& GltfModel::instantiate(Engine& engine, Transform* parent,
                                   const std::string& rootName) const {
    GameObject& root = engine.createObject(rootName, parent);
    for (int r : roots) instantiateNode(engine, r, root.transform());
    return root;
}

void GltfModel::instantiateNode(Engine& engine, int index, Transform& parent) const {
    // The loader has checked that the nodes form a tree of bounded depth.
    const GltfNode& n = nodes[static_cast<std::size_t>(index)];
    GameObject& o = engine.createObject(n.name, &parent);
    o.transform().setLocalPosition(n.position);
    o.transform().setLocalRotation(n.rotation);
    o.transform().setLocalScale(n.scale);
    // A node without a mesh still becomes an object, since its children hang from it.
    if (n.mesh >= 0 && static_cast<std::size_t>(n.mesh) < meshes.size()) {
        const GltfMesh& m = meshes[static_cast<std::size_t>(n.mesh)];
        o.addComponent<MeshFilter>(m.mesh);
        o.addComponent<MeshRenderer>().setSharedMaterials(m.materials);
    }
    for (int c : n.children) instantiateNode(engine, c, o.transform());
}

}  // namespace sky
