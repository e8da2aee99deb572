/*
 * Turns the camera's fields and transform into matrices, converts points between pixels and the
 * world, and picks the camera to use from the engine's components. The projection and the pixel
 * rays both take their angle from verticalFieldOfView, which keeps picking in line with the drawn
 * picture.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Engine.h"

namespace sky {

float Camera::safeNear() const {
    return std::isfinite(nearClipPlane) ? std::max(nearClipPlane, 0.01f) : 0.3f;
}

float Camera::safeFar() const {
    float n = safeNear();
    float f = std::isfinite(farClipPlane) ? farClipPlane : 1000.0f;
    // The margin grows with near: a near of 1000 m forces far to at least 1001.01 m, so the depth
    // range cannot collapse.
    return std::max(f, n * 1.001f + 0.01f);
}

float Camera::safeFieldOfView() const {
    return std::isfinite(fieldOfView) ? std::clamp(fieldOfView, 1.0f, 179.0f) : 60.0f;
}

float Camera::verticalFieldOfView(float aspect) const {
    const float fov = safeFieldOfView();
    // Written as a negation so that a NaN aspect is caught too.
    if (!(aspect > 0) || !std::isfinite(aspect)) return fov;
    const float reference = std::isfinite(referenceAspect) && referenceAspect > 0
                                ? std::clamp(referenceAspect, 0.1f, 10.0f)
                                : 16.0f / 9.0f;
    if (aspect >= reference) return fov;
    // The reference view's half-width at unit distance, tan(v/2) * reference, spread over
    // this narrower view: its half-height grows by reference / aspect.
    const float tanHalf = std::tan(fov * kDeg2Rad * 0.5f) * reference / aspect;
    // With a 60 degree field, reference 16:9 and a 9:16 view, tanHalf is 0.577 * 3.16 = 1.82,
    // which gives about 122.6 degrees. The cap keeps very thin views below 180.
    return std::min(2.0f * std::atan(tanHalf) * kRad2Deg, 179.0f);
}

// Inverts translation times rotation only; the object's scale is left out, so scaling it does not
// distort the view.
Mat4 Camera::viewMatrix() const {
    const Transform& t = transform();
    Mat4 world = glm::translate(Mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
    return glm::inverse(world);
}

Mat4 Camera::projectionMatrix(float aspect) const {
    if (!(aspect > 0) || !std::isfinite(aspect)) aspect = 1;
    return glm::perspectiveLH_NO(verticalFieldOfView(aspect) * kDeg2Rad, aspect, safeNear(),
                                 safeFar());
}

Vec3 Camera::worldToScreenPoint(const Vec3& world, const Vec2& screen) const {
    Mat4 view = viewMatrix();
    Vec4 eye = view * Vec4(world, 1.0f);
    Vec4 clip = projectionMatrix(screen.x / std::max(screen.y, 1.0f)) * eye;
    // A point in the camera's own plane has w = 0; the substitute keeps the division finite.
    // Behind the camera w is negative and the pixel comes out mirrored, so check the sign of the
    // returned z.
    float w = std::fabs(clip.w) > 1e-12f ? clip.w : 1e-12f;
    Vec2 ndc = Vec2(clip) / w;
    Vec2 px = (ndc * 0.5f + 0.5f) * screen;
    return Vec3(px, eye.z);
}

Vec3 Camera::screenToWorldPoint(const Vec3& sp, const Vec2& screen) const {
    Ray r = screenPointToRay(Vec2(sp), screen);
    // The ray's length per metre of depth along the view axis.
    float along = glm::dot(r.direction, transform().forward());
    // Depth is measured along the view axis, not along the ray: with along = 0.8, a depth of 4 m
    // lies 5 m down the ray.
    return r.origin + r.direction * (sp.z / std::max(along, 1e-6f));
}

Ray Camera::screenPointToRay(const Vec2& pixel, const Vec2& screen) const {
    float aspect = screen.x / std::max(screen.y, 1.0f);
    Vec2 ndc = pixel / glm::max(screen, Vec2(1.0f)) * 2.0f - 1.0f;
    float tanHalf = std::tan(verticalFieldOfView(aspect) * kDeg2Rad * 0.5f);
    // A point on the plane one unit in front of the camera; normalising comes after the rotation.
    Vec3 local(ndc.x * tanHalf * aspect, ndc.y * tanHalf, 1.0f);
    Ray r;
    r.origin = transform().position();
    r.direction = glm::normalize(transform().rotation() * local);
    return r;
}

Camera* Camera::current(const Engine& engine) {
    Camera* best = nullptr;
    for (Component* c : engine.components()) {
        if (!c->isActiveAndEnabled()) continue;
        auto* cam = dynamic_cast<Camera*>(c);
        // Testing for no best first lets a camera with negative depth win when it is alone.
        if (cam && !cam->targetTexture && (!best || cam->depth > best->depth)) best = cam;
    }
    return best;
}

// Goes by tag and component order alone, so unlike current() it can return a camera that has a
// target texture.
Camera* Camera::main(const Engine& engine) {
    for (Component* c : engine.components()) {
        if (!c->isActiveAndEnabled()) continue;
        auto* cam = dynamic_cast<Camera*>(c);
        if (cam && cam->gameObject().compareTag("MainCamera")) return cam;
    }
    return nullptr;
}

}  // namespace sky
