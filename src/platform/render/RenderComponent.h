#pragma once
// The components the renderer looks for each frame (mesh renderers, cameras, lights, particle
// systems, 3D text) share this base so the scene is gathered with one cast per component.
#include "platform/core/Component.h"

namespace sky {

class RenderComponent : public Component {
public:
    enum class Kind { MeshRenderer, Camera, Light, ParticleSystem, TextMesh };
    virtual Kind renderKind() const = 0;
};

}  // namespace sky
