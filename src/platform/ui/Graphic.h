#pragma once
// Something the UI draws: an image or a text. A graphic builds its mesh in its rectangle's
// local space (rebuilt only when what it shows changes) and takes touches when it is a
// raycast target. What is drawn is the mesh, then any mesh effects on the same object
// (outline), coloured by the widget tint and the alpha of the panel groups above.
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/MathUtil.h"
#include "platform/render/Draw2D.h"
#include "platform/ui/RectTransform.h"

namespace sky {

class Texture;

/// A component that reshapes the mesh of the graphic on its object (outline, shadow).
struct MeshEffect {
    virtual ~MeshEffect() = default;
    /// `vertices` are triangles in the graphic's local space.
    virtual void modifyMesh(std::vector<Vertex2D>& vertices) = 0;
    /// Changes whenever a setting that shapes the result changes, so graphics can keep the
    /// reshaped mesh from frame to frame.
    virtual std::uint64_t effectKey() const = 0;
};

class Graphic : public Component {
public:
    Color color = colors::white;
    /// Takes touches (and hides what lies under it from them).
    bool raycastTarget = true;

    RectTransform& rectTransform() const;
    /// The texture the mesh samples; null draws plain colour.
    virtual const Texture* mainTexture() const { return nullptr; }

    /// Fades the widget tint towards `target` (multiplied with `color`) over `duration`
    /// seconds of real time, or of game time when `ignoreTimeScale` is false.
    void crossFadeColor(const Color& target, float duration, bool ignoreTimeScale = true);
    Color tint() const;

    /// The mesh in local space with the effects applied. Rebuilt when needed.
    const std::vector<Vertex2D>& mesh();
    /// The same with the effects already found (active and enabled, in component order).
    const std::vector<Vertex2D>& mesh(const std::vector<MeshEffect*>& effects);
    /// Forces a rebuild at the next draw.
    void setVerticesDirty() { dirty_ = true; }

    void onAwake() override { setVerticesDirty(); }

protected:
    /// Appends the mesh (triangles, local space, vertex colours already `color`).
    virtual void populateMesh(std::vector<Vertex2D>& out) = 0;
    /// Subclasses report here what `populateMesh` depends on beyond rectangle and colour.
    virtual bool contentChanged() { return false; }

private:
    double now(bool realTime) const;

    mutable RectTransform* rect_ = nullptr;
    std::vector<Vertex2D> base_;
    std::vector<Vertex2D> final_;
    std::vector<std::pair<const MeshEffect*, std::uint64_t>> builtEffects_;
    bool finalValid_ = false;
    UiRect builtRect_;
    Color builtColor_{-1.0f};
    bool dirty_ = true;

    Color tintFrom_{1.0f};
    Color tintTo_{1.0f};
    double fadeStart_ = 0;
    float fadeDuration_ = 0;
    bool fadeRealTime_ = true;
};

/// Appends two triangles covering [min, max] in local space.
void AppendLocalQuad(std::vector<Vertex2D>& out, Vec2 min, Vec2 max, Color color, Vec2 uvMin,
                     Vec2 uvMax);

}  // namespace sky
