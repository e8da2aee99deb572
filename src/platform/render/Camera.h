#pragma once
// A perspective camera looking along its object's +Z with +Y up. Of all active and enabled
// cameras without a target texture the one with the highest depth renders the screen (on a
// tie, the one added first); the others are skipped.
//
// A camera with a target texture draws into that texture instead, every frame it is active
// and enabled, before the screen's picture is drawn (lowest depth first), so whatever shows
// the texture (a material, a UI image) shows this frame's picture. Such a picture has the
// sky, the meshes and the 3D texts, but no particles and no 2D layer; a surface that shows
// the texture itself is left out of it (it cannot show its own picture).
#include <memory>

#include "platform/core/MathUtil.h"
#include "platform/render/RenderComponent.h"

namespace sky {

class Engine;
class Texture;

enum class CameraClearFlags { Skybox = 0, SolidColor = 1, Depth = 2, Nothing = 3 };

struct Ray {
    Vec3 origin{0.0f};
    Vec3 direction{0.0f, 0.0f, 1.0f};  ///< unit length
    Vec3 point(float distance) const { return origin + direction * distance; }
};

class Camera : public RenderComponent {
public:
    Kind renderKind() const override { return Kind::Camera; }

    /// Degrees, vertical, in a view at least as wide as `referenceAspect`; a narrower view (a
    /// phone held upright) keeps the horizontal field of view of the reference aspect and
    /// sees more above and below, instead of the same height and a sliver of the width.
    float fieldOfView = 60;
    float referenceAspect = 16.0f / 9.0f;  ///< width / height
    float nearClipPlane = 0.3f;            ///< m
    float farClipPlane = 1000;             ///< m
    float depth = 0;                       ///< higher renders
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    /// Part of the drawable drawn into, normalised (x, y, width, height) from bottom-left.
    Vec4 rect{0.0f, 0.0f, 1.0f, 1.0f};
    /// Drawn into instead of the screen (see above); its rect is then a part of the texture.
    /// Best made with Texture::renderTarget.
    std::shared_ptr<Texture> targetTexture;

    /// The planes actually used: near at least 0.01 m, far beyond near, field of view within
    /// 1..179 degrees, whatever the fields hold.
    float safeNear() const;
    float safeFar() const;
    float safeFieldOfView() const;
    /// The vertical field of view a view of `aspect` (width / height) is drawn with, degrees.
    float verticalFieldOfView(float aspect) const;

    Mat4 viewMatrix() const;
    Mat4 projectionMatrix(float aspect) const;

    /// Pixels from the bottom-left of a `screen`-sized view (z = metres in front of the
    /// camera; negative behind it).
    Vec3 worldToScreenPoint(const Vec3& world, const Vec2& screen) const;
    /// The point `screenPoint.z` metres in front of the camera under the pixel.
    Vec3 screenToWorldPoint(const Vec3& screenPoint, const Vec2& screen) const;
    Ray screenPointToRay(const Vec2& pixel, const Vec2& screen) const;

    /// The camera that renders the screen: active and enabled, without a target texture, with
    /// the highest depth; null when none.
    static Camera* current(const Engine& engine);
    /// The first active and enabled camera tagged "MainCamera"; null when none.
    static Camera* main(const Engine& engine);

    template <class V>
    void fields(V& v) {
        v("fieldOfView", fieldOfView);
        v("referenceAspect", referenceAspect);
        v("nearClipPlane", nearClipPlane);
        v("farClipPlane", farClipPlane);
        v("depth", depth);
        v("clearFlags", clearFlags);
        v("backgroundColor", backgroundColor);
        v("rect", rect);
    }
};

}  // namespace sky
