#pragma once
// Draws the mesh of the MeshFilter on the same object: sub-mesh i with material i. Sub-meshes
// without a material are not drawn; materials past the last sub-mesh are unused; an empty
// material slot draws in the error colour so the fault shows.
#include <memory>
#include <vector>

#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderComponent.h"

namespace sky {

class MeshFilter;

class MeshRenderer : public RenderComponent {
public:
    Kind renderKind() const override { return Kind::MeshRenderer; }

    bool castShadows = true;
    bool receiveShadows = true;

    /// The materials as assigned, possibly shared with other renderers.
    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
    void setSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
    std::shared_ptr<Material> sharedMaterial() const;
    void setSharedMaterial(std::shared_ptr<Material> material);

    /// This renderer's own materials: the first call replaces every shared material with a
    /// copy of its own, so colour changes (the car's paint) stay on this renderer.
    const std::vector<std::shared_ptr<Material>>& materials();
    /// The first own material (null when there is none).
    Material* material();

    /// The mesh drawn (from the MeshFilter), or null.
    const Mesh* mesh() const;
    /// World-space box of the mesh's bounds.
    Bounds bounds() const;
    /// Drawn by the camera in the last rendered frame.
    bool isVisible() const { return visibleFrame_ != 0 && visibleFrame_ == lastFrame_; }

    template <class V>
    void fields(V& v) {
        v("castShadows", castShadows);
        v("receiveShadows", receiveShadows);
    }

private:
    friend class Renderer;
    std::vector<std::shared_ptr<Material>> materials_;
    std::vector<bool> owned_;
    long long visibleFrame_ = 0;
    long long lastFrame_ = 0;
};

}  // namespace sky
