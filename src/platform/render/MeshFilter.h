#pragma once
// Holds the mesh a MeshRenderer on the same object draws.
#include <memory>

#include "platform/core/Component.h"
#include "platform/render/Mesh.h"

namespace sky {

class MeshFilter : public Component {
public:
    MeshFilter() = default;
    explicit MeshFilter(std::shared_ptr<Mesh> mesh) : shared_(std::move(mesh)) {}

    /// The mesh as assigned, possibly shared with other objects.
    const std::shared_ptr<Mesh>& sharedMesh() const { return shared_; }
    void setSharedMesh(std::shared_ptr<Mesh> mesh) {
        shared_ = std::move(mesh);
        ownsCopy_ = false;
    }
    /// This object's own mesh: the first call replaces a shared mesh with a private copy, so
    /// edits (dents, skid marks) never reach the other objects that use it. Null when none.
    Mesh* mesh() {
        if (shared_ && !ownsCopy_) {
            shared_ = std::make_shared<Mesh>(*shared_);
            ownsCopy_ = true;
        }
        return shared_.get();
    }
    /// Gives the object a mesh of its own (no copy is made later).
    void setMesh(std::shared_ptr<Mesh> mesh) {
        shared_ = std::move(mesh);
        ownsCopy_ = true;
    }

private:
    std::shared_ptr<Mesh> shared_;
    bool ownsCopy_ = false;
};

}  // namespace sky
