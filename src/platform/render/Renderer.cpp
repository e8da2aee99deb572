/*
 * Turns a scene's active components into one Frame and hands it to draw(). render() keeps a fixed
 * order: gather() picks cameras, lights and objects, the overlay sources add 2D batches,
 * countStats() sums up, and draw() comes last. Inside gather() the lights come before the items,
 * since mesh items store indices into the frame's light list, and the main view's items come
 * before the shadow map, whose casters are found on the way. Items hold plain pointers to meshes
 * and materials, so those must outlive the frame's use.
 */
#include "platform/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TextMesh.h"

namespace sky {
namespace {

/// Planes (normal, distance) with the inside positive, from a view-projection matrix whose
/// clip depth runs from -w to w.
struct Frustum {
    Vec4 planes[6];

    explicit Frustum(const Mat4& m) {
        // glm stores columns, so row i is read across the four of them. A point is inside when -w
        // <= x <= w, which gives w + x >= 0 and w - x >= 0, the sum and difference of two rows; y
        // and z work the same way.
        auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
        Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
        planes[0] = r3 + r0;
        planes[1] = r3 - r0;
        planes[2] = r3 + r1;
        planes[3] = r3 - r1;
        planes[4] = r3 + r2;
        planes[5] = r3 - r2;
    }
    // Tests the box corner farthest along each plane's normal. With normal (1, 0, 0) and distance
    // 5, a box centred at x = -7 with extent 1 gives -7 + 5 + 1 = -1 and is out; with extent 3 it
    // gives 1 and stays. The planes need no normalising, as the terms scale alike and only the
    // sign counts. A box near a frustum corner can pass while lying outside, which costs a draw
    // but loses no object.
    bool intersects(const Bounds& b) const {
        for (const Vec4& p : planes) {
            Vec3 n(p);
            float r = glm::dot(glm::abs(n), b.extents);
            if (glm::dot(n, b.center) + p.w + r < 0) return false;
        }
        return true;
    }
};

const Material& errorMaterial() {
    // Built once on first use and then kept, so items may hold its address.
    static const std::shared_ptr<Material> m = [] {
        auto mat = std::make_shared<Material>(Shader::error());
        mat->name = "Error";
        mat->setColor(Color(1, 0, 1, 1));
        return mat;
    }();
    return *m;
}

// Used by setView(): a plane made of NaN would fail the comparison in Frustum::intersects() and so
// reject nothing.
bool finite(const Mat4& m) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (!std::isfinite(m[c][r])) return false;
    return true;
}

}  // namespace

// Starts at 1 x 1 so that a refused size still leaves a usable one.
Renderer::Renderer(int width, int height) : width_(1), height_(1) {
    setDrawableSize(width, height);
}

Renderer::~Renderer() = default;

void Renderer::setDrawableSize(int width, int height) {
    if (width < 1 || height < 1 || width > 16384 || height > 16384) {
        Log::warning("Renderer: drawable size " + std::to_string(width) + "x" +
                     std::to_string(height) + " ignored");
        return;
    }
    width_ = width;
    height_ = height;
}

void Renderer::submit2D(Batch2D batch) {
    if (batch.vertices.size() < 3) return;
    pending2D_.push_back(std::move(batch));
}

int Renderer::addOverlaySource(OverlaySource source) {
    // Handles count up and are not given out again after a removal, so a stale one removes
    // nothing.
    int handle = nextOverlay_++;
    overlays_.emplace_back(handle, std::move(source));
    return handle;
}

void Renderer::removeOverlaySource(int handle) {
    std::erase_if(overlays_, [&](const auto& o) { return o.first == handle; });
}

void Renderer::render(Engine& engine) {
    ++framesRendered_;
    gather(engine);
    auto overlays = overlays_;  // a source may remove itself while submitting
    // A source removed during this loop is still called this frame, because the loop runs on the
    // copy.
    for (auto& o : overlays) o.second(*this);
    frame_.batches2D = std::move(pending2D_);
    // A moved-from vector has unspecified contents, so it is emptied explicitly for the next
    // frame.
    pending2D_.clear();
    // Unfinished triangles at the end of a batch would read past its vertices.
    for (Batch2D& b : frame_.batches2D) b.vertices.resize(b.vertices.size() / 3 * 3);
    countStats();
    draw(frame_);
}

// Fills item.lights with indices into frame_.lights, best first, treating the object as a sphere.
// A lower score is better, best[k] belongs to item.lights[k], and on equal scores the earlier
// light stays ahead. Indices are stored in 16 bits, hence the limit in the loop.
void Renderer::chooseLights(DrawItem& item, const Vec3& centre, float radius) const {
    // The nearest lights that reach the object, lights forced per pixel first.
    // Doubles: the render-mode bands are 1e7 apart and distances must still tell apart in them.
    double best[kMaxLightsPerDraw];
    int count = 0;
    for (std::size_t i = 0; i < frame_.lights.size() && i < 65535; ++i) {
        const FrameLight& l = frame_.lights[i];
        double score = 0;
        if (l.type != LightType::Directional) {
            Vec3 to = centre - l.position;
            float d = glm::length(to);
            float gap = d - radius;
            if (gap > l.range) continue;
            // Skips a spot whose cone misses the sphere, comparing angles as seen from the light.
            // A sphere of radius 1 at distance 10 spreads about 5.7 degrees; centred 30 degrees
            // off the axis it begins at 24.3, outside a half angle of 20. A light inside the
            // sphere skips this test.
            if (l.type == LightType::Spot && d > radius && d > 1e-6f) {
                float cosToCentre = glm::dot(to / d, l.direction);
                float angle = std::acos(Clamp(cosToCentre, -1.0f, 1.0f));
                float spread = std::asin(Clamp(radius / d, 0.0f, 1.0f));
                if (angle - spread > std::acos(Clamp(l.cosOuter, -1.0f, 1.0f))) continue;
            }
            // Lights inside a big object's bounds (a road under its lamps) all have no gap:
            // among them the one nearer the middle wins.
            score = std::max(gap, 0.0f) + d * 1e-3f;
        } else {
            // Ahead of the local lights of the same priority, whose scores start at 0.
            score = -1;
        }
        // Priority 0, 1 or 2 outweighs distance: a forced light with a gap of 50 scores about 50,
        // while one of priority 1 that touches the object starts at 10000000.
        score += static_cast<double>(l.priority) * 1e7;
        // Insertion into the short sorted list.
        int pos = count;
        while (pos > 0 && best[pos - 1] > score) --pos;
        if (pos >= kMaxLightsPerDraw) continue;
        // In a full list the shift overwrites the worst entry; otherwise the list grows by one.
        // With room left, count 2 and pos 0 move entry 1 to 2 and entry 0 to 1.
        int last = std::min(count, kMaxLightsPerDraw - 1);
        for (int k = last; k > pos; --k) {
            best[k] = best[k - 1];
            item.lights[static_cast<std::size_t>(k)] = item.lights[static_cast<std::size_t>(k - 1)];
        }
        best[pos] = score;
        item.lights[static_cast<std::size_t>(pos)] = static_cast<std::uint16_t>(i);
        count = std::min(count + 1, kMaxLightsPerDraw);
    }
    item.lightCount = count;
}

// Rebuilds the scene part of frame_ and all of stats_ on each call. The shadow stays disabled
// unless fitShadows() gets past its early return.
void Renderer::gather(Engine& engine) {
    Frame& f = frame_;
    f.width = width_;
    f.height = height_;
    f.settings = settings_;
    f.items.clear();
    f.lights.clear();
    f.targets.clear();
    f.shadow.casters.clear();
    f.shadow.enabled = false;
    f.hasSun = false;
    casterCandidates_.clear();
    stats_ = RenderStats{};

    std::vector<RenderComponent*> meshes, lights, particles, texts;
    Camera* camera = nullptr;
    std::vector<Camera*> targetCameras;
    for (Component* c : engine.components()) {
        if (!c->isActiveAndEnabled()) continue;
        auto* rc = dynamic_cast<RenderComponent*>(c);
        if (!rc) continue;
        switch (rc->renderKind()) {
            case RenderComponent::Kind::MeshRenderer:
                meshes.push_back(rc);
                break;
            case RenderComponent::Kind::Light:
                lights.push_back(rc);
                break;
            case RenderComponent::Kind::ParticleSystem:
                particles.push_back(rc);
                break;
            case RenderComponent::Kind::TextMesh:
                texts.push_back(rc);
                break;
            case RenderComponent::Kind::Camera: {
                auto* cam = static_cast<Camera*>(rc);
                // A camera with a texture gets a pass of its own. Of the others only the one with
                // the highest depth draws to the screen, and the first found wins a tie.
                if (cam->targetTexture)
                    targetCameras.push_back(cam);
                else if (!camera || cam->depth > camera->depth)
                    camera = cam;
                break;
            }
        }
    }

    f.hasCamera = camera != nullptr && setView(*camera, width_, height_, f.view);
    if (!f.hasCamera) {
        // setView() may have written part of the view before it failed, so the view is reset and
        // the viewport set to the whole drawable. 2D batches still reach draw() without a camera.
        f.view = FrameView{};
        f.view.viewport[2] = width_;
        f.view.viewport[3] = height_;
    }
    if (!f.hasCamera && targetCameras.empty()) return;

    // ---- Lights. The brightest directional light is the sun.
    const Light* sun = nullptr;
    float sunPower = 0;
    // The sun must be known before the list is filled, because it goes into f.sun and not into
    // f.lights; hence two loops. Power is intensity times the strongest channel, so a colour of
    // (1, 0.2, 0.2) at 0.8 beats white at 0.5.
    for (RenderComponent* rc : lights) {
        auto* l = static_cast<Light*>(rc);
        if (!std::isfinite(l->intensity) || l->intensity <= 0) continue;
        if (l->type == LightType::Directional) {
            float power = l->intensity * std::max({l->color.r, l->color.g, l->color.b});
            if (!sun || power > sunPower) {
                sun = l;
                sunPower = power;
            }
        }
    }
    for (RenderComponent* rc : lights) {
        auto* l = static_cast<Light*>(rc);
        if (!std::isfinite(l->intensity) || l->intensity <= 0) continue;
        FrameLight fl;
        fl.type = l->type;
        fl.position = l->transform().position();
        fl.direction = glm::normalize(l->transform().forward());
        fl.color = Vec3(l->color) * l->intensity;
        fl.range = std::isfinite(l->range) ? std::max(l->range, 0.0f) : 0.0f;
        // A spotAngle of 40 gives a half angle of 20 degrees and cosOuter 0.940; 80 percent of it,
        // 16 degrees, gives cosInner 0.961. The clamp keeps the half angle below 90.
        float half = Clamp(std::isfinite(l->spotAngle) ? l->spotAngle : 30.0f, 1.0f, 179.0f) *
                     0.5f * kDeg2Rad;
        fl.cosOuter = std::cos(half);
        fl.cosInner = std::cos(half * 0.8f);
        fl.shadowStrength = l->shadows == LightShadows::None ? 0.0f : Clamp01(l->shadowStrength);
        fl.priority = l->renderMode == LightRenderMode::ForcePixel
                          ? 0
                          : (l->renderMode == LightRenderMode::ForceVertex ? 2 : 1);
        if (l == sun) {
            f.sun = fl;
            f.hasSun = true;
            f.shadow.soft = l->shadows != LightShadows::Hard;
            continue;
        }
        if (fl.type != LightType::Directional && fl.range <= 0) continue;
        f.lights.push_back(fl);
        if (fl.type != LightType::Directional) ++stats_.lights;
    }

    if (f.hasCamera) {
        gatherItems(f.view, meshes, particles, texts, true, nullptr, f.items);
        // Must follow the line above, which collects the caster candidates that fitShadows()
        // filters.
        if (f.hasSun && f.sun.shadowStrength > 0) fitShadows();
    }

    // ---- Pictures drawn into textures; a lower depth is drawn first, so a picture that
    // shows another target's texture (drawn at a higher depth) shows last frame's of it.
    std::stable_sort(targetCameras.begin(), targetCameras.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    for (Camera* cam : targetCameras) {
        TargetPass pass;
        pass.target = cam->targetTexture;
        if (!setView(*cam, pass.target->width(), pass.target->height(), pass.view)) continue;
        // The target is passed as the texture to skip, so that objects showing it as their main
        // texture are left out of the pass that draws into it.
        gatherItems(pass.view, meshes, particles, texts, false, pass.target.get(), pass.items);
        f.targets.push_back(std::move(pass));
    }
}

bool Renderer::setView(const Camera& camera, int width, int height, FrameView& v) const {
    Vec4 r = glm::clamp(camera.rect, Vec4(0.0f), Vec4(1.0f));
    // The sum is NaN if one of the four is, while infinities have already been clamped. Such a
    // rect falls back to the full picture.
    if (!std::isfinite(r.x + r.y + r.z + r.w)) r = Vec4(0, 0, 1, 1);
    v.viewport[0] = static_cast<int>(std::lround(r.x * static_cast<float>(width)));
    v.viewport[1] = static_cast<int>(std::lround(r.y * static_cast<float>(height)));
    // At least one pixel, so the aspect below does not divide by zero. The aspect follows the
    // viewport, not the drawable: half the width of 1280 x 720 gives 640 / 720 = 0.89.
    v.viewport[2] = std::max(1, static_cast<int>(std::lround(r.z * static_cast<float>(width))));
    v.viewport[3] = std::max(1, static_cast<int>(std::lround(r.w * static_cast<float>(height))));
    float aspect = static_cast<float>(v.viewport[2]) / static_cast<float>(v.viewport[3]);
    v.view = camera.viewMatrix();
    v.projection = camera.projectionMatrix(aspect);
    v.viewProjection = v.projection * v.view;
    if (!finite(v.viewProjection)) {
        Log::warning("Renderer: camera " + camera.gameObject().name() +
                     " has a broken pose; nothing drawn");
        return false;
    }
    v.position = camera.transform().position();
    v.forward = camera.transform().forward();
    v.right = camera.transform().right();
    v.up = camera.transform().up();
    v.nearPlane = camera.safeNear();
    v.farPlane = camera.safeFar();
    v.clear = camera.clearFlags;
    v.background = camera.backgroundColor;
    return true;
}

// Appends what the view can see to items and sorts them. For the screen it also updates the
// statistics, marks the mesh renderers with the frame number and collects shadow casters; passes
// into textures leave all of that alone.
void Renderer::gatherItems(const FrameView& v, const std::vector<RenderComponent*>& meshes,
                           const std::vector<RenderComponent*>& particles,
                           const std::vector<RenderComponent*>& texts, bool screen,
                           const Texture* skip, std::vector<DrawItem>& items) {
    const Frame& f = frame_;
    const Frustum frustum(v.viewProjection);
    const bool sunShadows = screen && f.hasSun && f.sun.shadowStrength > 0;
    // Only the screen's view counts towards the statistics and the renderers' visibility.
    auto culled = [&] {
        if (screen) ++stats_.culledObjects;
    };

    // ---- Mesh renderers.
    for (RenderComponent* rc : meshes) {
        auto* mr = static_cast<MeshRenderer*>(rc);
        auto* filter = mr->gameObject().getComponent<MeshFilter>();
        const Mesh* mesh = filter ? filter->sharedMesh().get() : nullptr;
        if (!mesh || mesh->vertexCount() == 0 || mr->materials_.empty()) continue;
        if (screen) mr->lastFrame_ = framesRendered_;
        const Mat4& model = mr->transform().localToWorldMatrix();
        Bounds wb = mesh->bounds().transformed(model);
        bool seen = frustum.intersects(wb);
        // A caster outside the view is kept, as its shadow may still fall into it. It goes to the
        // caster list only and needs no lights chosen.
        bool casts = sunShadows && mr->castShadows;
        if (!seen && !casts) {
            culled();
            continue;
        }
        DrawItem item;
        item.mesh = mesh;
        item.model = model;
        item.distance = glm::length(wb.center - v.position);
        item.castShadows = mr->castShadows;
        item.receiveShadows = mr->receiveShadows;
        if (seen) chooseLights(item, wb.center, glm::length(wb.extents));
        // Sub-meshes and materials are paired by index and a surplus on either side is ignored: 3
        // sub-meshes with 2 materials give at most 2 items.
        int subs = std::min(mesh->subMeshCount(), static_cast<int>(mr->materials_.size()));
        bool drew = false;
        for (int s = 0; s < subs; ++s) {
            if (!mesh->subMeshValid(s) || mesh->triangleCount(s) == 0) continue;
            item.subMesh = s;
            const Material* m = mr->materials_[static_cast<std::size_t>(s)].get();
            item.material = m ? m : &errorMaterial();
            item.queue = item.material->renderQueue();
            if (seen && !(skip && item.material->known().mainTexture.get() == skip)) {
                items.push_back(item);
                drew = true;
            }
            if (casts && item.queue < RenderQueue::Transparent) casterCandidates_.push_back(item);
        }
        if (!screen) continue;
        // An object in view that produced no item counts neither as visible nor as culled.
        if (seen && drew) {
            mr->visibleFrame_ = framesRendered_;
            ++stats_.visibleObjects;
        } else if (!seen) {
            ++stats_.culledObjects;
        }
    }

    // ---- Particle systems (camera-facing quads, built for the screen's camera: each system
    // has one mesh, so it cannot face two cameras in one frame).
    if (screen) {
        for (RenderComponent* rc : particles) {
            auto* ps = static_cast<ParticleSystem*>(rc);
            if (ps->particleCount() == 0) continue;
            Bounds wb = ps->worldBounds();
            if (!frustum.intersects(wb)) {
                ++stats_.culledObjects;
                continue;
            }
            // Done after the cull test, so systems out of view cost no mesh, and before
            // renderMesh() is read for the item.
            ps->buildMesh(v.position, v.right, v.up);
            DrawItem item;
            item.mesh = &ps->renderMesh();
            item.material = &ps->drawMaterial();
            item.queue = item.material->renderQueue();
            item.distance = glm::length(wb.center - v.position);
            item.receiveShadows = false;
            items.push_back(item);
            ++stats_.visibleObjects;
            stats_.particles += ps->particleCount();
        }
    }

    // ---- 3D texts.
    for (RenderComponent* rc : texts) {
        auto* tm = static_cast<TextMesh*>(rc);
        const Mesh& mesh = tm->mesh();
        if (mesh.vertexCount() == 0) continue;
        Bounds wb = tm->worldBounds();
        if (!frustum.intersects(wb)) {
            culled();
            continue;
        }
        DrawItem item;
        item.mesh = &mesh;
        item.material = &tm->material();
        item.model = tm->transform().localToWorldMatrix();
        item.queue = item.material->renderQueue();
        item.distance = glm::length(wb.center - v.position);
        item.receiveShadows = false;
        items.push_back(item);
        if (screen) ++stats_.visibleObjects;
    }

    // ---- Order: by queue; opaque front to back (less overdraw), transparent back to front.
    std::stable_sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.queue != b.queue) return a.queue < b.queue;
        // Both queues are equal here, so testing one is enough.
        if (a.queue >= RenderQueue::Transparent) return a.distance > b.distance;
        return a.distance < b.distance;
    });
}

// Fits the sun's shadow map around the near part of the main view and picks the casters that touch
// it.
void Renderer::fitShadows() {
    Frame& f = frame_;
    const FrameView& v = f.view;
    float reach = std::isfinite(f.settings.shadowDistance) ? f.settings.shadowDistance : 0.0f;
    reach = std::min(reach, v.farPlane);
    if (reach <= v.nearPlane) return;
    int mapSize = std::clamp(f.settings.shadowMapSize, 256, 4096);

    // The sphere around the part of the view that gets shadows; a sphere keeps the map's
    // size fixed as the camera turns, so shadow edges do not crawl.
    Mat4 invView = glm::inverse(v.view);
    float aspect = static_cast<float>(v.viewport[2]) / static_cast<float>(v.viewport[3]);
    // For a perspective projection [1][1] is 1 / tan(half the vertical angle): 60 degrees gives
    // 1.732 and tanY 0.577. Multiplied by depth this is the view's half height, 40.4 at 70 m.
    float tanY = 1.0f / v.projection[1][1];
    float tanX = tanY * aspect;
    Vec3 corners[8];
    int k = 0;
    for (float z : {v.nearPlane, reach})
        for (float sx : {-1.0f, 1.0f})
            for (float sy : {-1.0f, 1.0f})
                corners[k++] = Vec3(invView * Vec4(sx * tanX * z, sy * tanY * z, z, 1.0f));
    Vec3 centre(0.0f);
    for (const Vec3& c : corners) centre += c / 8.0f;
    float radius = 0;
    for (const Vec3& c : corners) radius = std::max(radius, glm::length(c - centre));
    // Rounding up to a whole number absorbs small float differences between frames, which would
    // otherwise alter the texel size.
    radius = std::ceil(radius);

    // Within about 8 degrees of vertical the world's up is nearly parallel to the light, so
    // forward serves as the up hint.
    Quat rot = LookRotation(f.sun.direction,
                            std::fabs(f.sun.direction.y) > 0.99f ? kWorldForward : kWorldUp);
    Mat4 lightView = glm::mat4_cast(glm::inverse(rot));
    // Snap the centre to whole texels in the light's view so the map moves in texel steps.
    Vec3 lc = Vec3(lightView * Vec4(centre, 1.0f));
    // A radius of 60 and a 2048 map give texels of 0.0586; lc.x = 10 is then 170.67 texels and
    // snaps to 170, or 9.961. Depth is not snapped, since it moves no texel sideways.
    float texel = 2 * radius / static_cast<float>(mapSize);
    lc.x = std::floor(lc.x / texel) * texel;
    lc.y = std::floor(lc.y / texel) * texel;
    constexpr float kBehind = 150;  // m towards the sun: casters outside the view still cast
    // lightView only rotates, so the box limits carry the position. The NO variant has depth from
    // -1 to 1, the range Frustum expects.
    Mat4 proj = glm::orthoLH_NO(lc.x - radius, lc.x + radius, lc.y - radius, lc.y + radius,
                                lc.z - radius - kBehind, lc.z + radius);
    f.shadow.viewProjection = proj * lightView;
    f.shadow.enabled = true;
    f.shadow.mapSize = mapSize;
    f.shadow.strength = f.sun.shadowStrength;
    const Frustum lightFrustum(f.shadow.viewProjection);
    for (const DrawItem& item : casterCandidates_) {
        Bounds wb = item.mesh->bounds().transformed(item.model);
        if (lightFrustum.intersects(wb)) f.shadow.casters.push_back(item);
    }
}

// The triangle count is added to, not set, so it relies on gather() having reset stats_ earlier in
// the same frame.
void Renderer::countStats() {
    const Frame& f = frame_;
    RenderStats& s = stats_;
    s.hasCamera = f.hasCamera;
    s.skyDrawCalls = f.hasCamera && f.view.clear == CameraClearFlags::Skybox ? 1 : 0;
    s.sceneDrawCalls = static_cast<int>(f.items.size());
    s.shadowDrawCalls = static_cast<int>(f.shadow.casters.size());
    s.uiDrawCalls = static_cast<int>(f.batches2D.size());
    s.targets = static_cast<int>(f.targets.size());
    s.targetDrawCalls = 0;
    for (const TargetPass& p : f.targets) {
        const int sky = p.view.clear == CameraClearFlags::Skybox ? 1 : 0;
        s.targetDrawCalls += sky + static_cast<int>(p.items.size());
        s.triangles += sky;
        for (const DrawItem& i : p.items) s.triangles += i.mesh->triangleCount(i.subMesh);
    }
    s.drawCalls =
        s.skyDrawCalls + s.sceneDrawCalls + s.shadowDrawCalls + s.uiDrawCalls + s.targetDrawCalls;
    s.triangles += s.skyDrawCalls;
    for (const DrawItem& i : f.items) s.triangles += i.mesh->triangleCount(i.subMesh);
    // A visible caster is drawn a second time into the shadow map, so its triangles are counted
    // again here.
    for (const DrawItem& i : f.shadow.casters) s.triangles += i.mesh->triangleCount(i.subMesh);
    for (const Batch2D& b : f.batches2D) s.triangles += static_cast<int>(b.vertices.size() / 3);
}

}  // namespace sky
