/*
 * Keeps a list of materials and, beside it, one flag per slot that tells whether the slot already
 * holds a private copy. The setters clear the flags, and materials() copies the slots still
 * unflagged. The mesh and its world box are not stored but found through the object's MeshFilter
 * on each call.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/core/GameObject.h"
#include "platform/render/MeshFilter.h"

namespace sky {

void MeshRenderer::setSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    materials_ = std::move(materials);
    owned_.assign(materials_.size(), false);
}

std::shared_ptr<Material> MeshRenderer::sharedMaterial() const {
    return materials_.empty() ? nullptr : materials_.front();
}

void MeshRenderer::setSharedMaterial(std::shared_ptr<Material> material) {
    if (materials_.empty()) {
        materials_.push_back(std::move(material));
        owned_.push_back(false);
    } else {
        materials_[0] = std::move(material);
        owned_[0] = false;
    }
}

const std::vector<std::shared_ptr<Material>>& MeshRenderer::materials() {
    // Empty slots stay empty. Slots copied earlier are kept, so later calls return the same
    // materials until a setter replaces them.
    for (std::size_t i = 0; i < materials_.size(); ++i)
        if (!owned_[i] && materials_[i]) {
            materials_[i] = std::make_shared<Material>(*materials_[i]);
            owned_[i] = true;
        }
    return materials_;
}

Material* MeshRenderer::material() {
    const auto& m = materials();
    return m.empty() ? nullptr : m.front().get();
}

const Mesh* MeshRenderer::mesh() const {
    auto* f = gameObject().getComponent<MeshFilter>();
    return f ? f->sharedMesh().get() : nullptr;
}

Bounds MeshRenderer::bounds() const {
    const Mesh* m = mesh();
    if (!m) return Bounds{transform().position(), Vec3(0.0f)};
    return m->bounds().transformed(transform().localToWorldMatrix());
}

}  // namespace sky
