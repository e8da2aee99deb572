#include "game/Mirrors.h"

#include <string>

#include "game/FlowUi.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiImage.h"

namespace sky {

void Mirrors::onStart() {
    if (enableMirrors) {
        for (const Ref<GameObject>& camera : camerasArray)
            if (GameObject* o = camera.get()) o->setActive(true);
        if (GameObject* strip = rearViewStrip.get()) strip->setActive(true);
        return;
    }
    for (const Ref<GameObject>& mirror : mirrorsArray)
        if (GameObject* o = mirror.get())
            if (MeshRenderer* r = o->getComponent<MeshRenderer>())
                r->setSharedMaterial(standardMaterial);
    if (GameObject* strip = rearViewStrip.get()) strip->setActive(false);
}

namespace {

// A wing mirror's picture and the rear-view strip's: small, since a mirror is small on the
// screen, and of the shape each is shown in.
constexpr int kGlassPicture[2] = {256, 128};
constexpr int kStripPicture[2] = {512, 128};
// The strip hangs at the top right beside the pause button, clear of the stuck offer and
// the notices at the top middle.
constexpr float kStripWidth = 400.0f;   ///< units of the 1920 x 1080 HUD
constexpr float kStripHeight = 100.0f;  ///< units, the picture's shape
constexpr float kStripFrame = 10.0f;    ///< units of dark frame round the picture
constexpr float kStripTop = 30.0f;      ///< units below the top, level with the pause button
constexpr float kStripRight = 160.0f;   ///< units from the right, left of the pause button

Transform* findNamed(Transform& t, const char* name) {
    for (Transform* c : t.children()) {
        if (c->gameObject().name() == name) return c;
        if (Transform* deeper = findNamed(*c, name)) return deeper;
    }
    return nullptr;
}

/// A mirror camera, switched off until the mirrors are switched on.
GameObject& mirrorCamera(Engine& engine, const std::string& name, Transform& parent,
                         const Vec3& localPosition, const Quat& localRotation,
                         const int (&picture)[2], float fieldOfView) {
    GameObject& o = engine.createObject(name, &parent);
    o.transform().setLocalPosition(localPosition);
    o.transform().setLocalRotation(localRotation);
    auto& camera = o.addComponent<Camera>();
    camera.fieldOfView = fieldOfView;
    camera.nearClipPlane = 0.05f;
    camera.farClipPlane = 400.0f;
    camera.clearFlags = CameraClearFlags::Skybox;
    camera.targetTexture = Texture::renderTarget(picture[0], picture[1], name);
    o.setActive(false);
    return o;
}

/// Shows a mirror's picture as a mirror does: left and right swapped.
std::shared_ptr<Material> mirrorMaterial(std::shared_ptr<Texture> picture) {
    auto m = std::make_shared<Material>("Unlit");
    m->name = "Mirror";
    m->setMainTexture(std::move(picture));
    m->mainTextureScale = Vec2(-1.0f, 1.0f);
    m->mainTextureOffset = Vec2(1.0f, 0.0f);
    return m;
}

/// The box round everything the car shows, in the car's own frame; empty when it shows
/// nothing.
bool carBox(const GameObject& car, Vec3& lo, Vec3& hi) {
    const Mat4 toCar = glm::inverse(car.transform().localToWorldMatrix());
    bool any = false;
    for (MeshRenderer* r : car.getComponentsInChildren<MeshRenderer>(true)) {
        const Mesh* mesh = r->mesh();
        if (!mesh || mesh->vertexCount() == 0) continue;
        const Bounds b = mesh->bounds().transformed(toCar * r->transform().localToWorldMatrix());
        lo = any ? glm::min(lo, b.min()) : b.min();
        hi = any ? glm::max(hi, b.max()) : b.max();
        any = true;
    }
    return any;
}

/// The strip at the top of the HUD that shows `picture`, as a mirror shows it.
GameObject& rearViewStrip(Engine& engine, Transform& hud, std::shared_ptr<Texture> picture) {
    const Vec2 framed(kStripWidth + 2.0f * kStripFrame, kStripHeight + 2.0f * kStripFrame);
    RectTransform& strip =
        flowui::rect(engine, "RearView", hud, Vec2(1.0f, 1.0f),
                     Vec2(-kStripRight - framed.x * 0.5f, -kStripTop - framed.y * 0.5f), framed);
    UiImage& frame = flowui::image(engine, "Frame", strip.transform(), Vec2(0.5f), Vec2(0.0f),
                                   framed, Color(0.04f, 0.04f, 0.05f, 0.9f));
    frame.raycastTarget = false;  // the driving controls beneath still take their touches
    UiImage& shown = flowui::image(engine, "Picture", strip.transform(), Vec2(0.5f), Vec2(0.0f),
                                   Vec2(kStripWidth, kStripHeight), colors::white, false);
    shown.sprite = Sprite::fromTexture(std::move(picture));
    shown.raycastTarget = false;
    shown.transform().setLocalScale(Vec3(-1.0f, 1.0f, 1.0f));
    strip.gameObject().setActive(false);
    return strip.gameObject();
}

}  // namespace

Mirrors& AddCarMirrors(Engine& engine, GameObject& car, Transform& hudCanvas, bool enableMirrors) {
    GameObject& holder = engine.createObject("Mirrors", &car.transform());
    auto& mirrors = holder.addComponent<Mirrors>();
    mirrors.enableMirrors = enableMirrors;
    auto plain = std::make_shared<Material>("Standard");
    plain->name = "MirrorOff";
    plain->setColor(Color(0.32f, 0.34f, 0.38f, 1.0f));
    plain->setFloat("_Glossiness", 0.85f);
    mirrors.standardMaterial = plain;

    for (const char* name : kMirrorGlassNames) {
        Transform* glass = findNamed(car.transform(), name);
        MeshRenderer* surface = glass ? glass->gameObject().getComponent<MeshRenderer>() : nullptr;
        if (!surface) continue;
        GameObject& camera = mirrorCamera(engine, std::string(name) + "Camera", *glass, Vec3(0.0f),
                                          Quat(1.0f, 0.0f, 0.0f, 0.0f), kGlassPicture, 30.0f);
        surface->setSharedMaterial(mirrorMaterial(camera.getComponent<Camera>()->targetTexture));
        mirrors.camerasArray.emplace_back(&camera);
        mirrors.mirrorsArray.emplace_back(&glass->gameObject());
    }
    if (!mirrors.camerasArray.empty()) return mirrors;

    // No mirror glass: one camera looking back from just above the tail, tipped down a
    // little, high enough that the car's own back stays out of its picture.
    Vec3 lo(-0.9f, 0.0f, -2.1f), hi(0.9f, 1.4f, 2.1f);
    carBox(car, lo, hi);
    const Quat back = AngleAxis(180.0f, kWorldUp) * AngleAxis(2.0f, Vec3(1.0f, 0.0f, 0.0f));
    GameObject& camera =
        mirrorCamera(engine, "RearViewCamera", car.transform(),
                     Vec3(0.0f, hi.y + 0.1f, lo.z + 0.15f), back, kStripPicture, 24.0f);
    mirrors.camerasArray.emplace_back(&camera);
    mirrors.rearViewStrip.reset(
        &rearViewStrip(engine, hudCanvas, camera.getComponent<Camera>()->targetTexture));
    return mirrors;
}

}  // namespace sky
