/*
 * Gives undrawn static colliders a mesh and a material so the course can be seen.
 * AddSandboxCourseLook does the walk: it passes over triggers, anything under a Rigidbody and
 * objects that already hold a mesh component, then hands each remaining box, triangle mesh or
 * terrain to its own builder. A builder that returns null leaves the object undrawn and uncounted.
 * Colours come from SandboxGroundColor through a per-call cache of materials, from the terrain's
 * blended layers, or from the caller's map, which wins over both. The colliders must exist before
 * the call, since it looks at the scene once.
 */
#include "content/sandbox/SandboxCourseLook.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/Terrain.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"

namespace sky {
namespace {

constexpr Color kConcrete{0.62f, 0.61f, 0.58f, 1.0f};
// Terrain layers in order; a terrain with more layers repeats the list.
constexpr Color kTerrainLayers[] = {{0.27f, 0.52f, 0.20f, 1.0f},
                                    {0.60f, 0.50f, 0.34f, 1.0f},
                                    {0.50f, 0.50f, 0.50f, 1.0f},
                                    {0.85f, 0.85f, 0.88f, 1.0f}};

// Plain substring test: `lower` must already be lower case, and the word may sit anywhere inside a
// longer one.
bool has(const std::string& lower, const char* word) {
    return lower.find(word) != std::string::npos;
}

// The collider's centre offset is baked into the vertices, so the mesh can sit on the collider's
// own object without touching its transform. The bounds are recomputed because every vertex moved.
std::shared_ptr<Mesh> boxMesh(const BoxCollider& box) {
    auto mesh = CreateCubeMesh(box.size());
    std::vector<Vec3> v = mesh->vertices();
    for (Vec3& p : v) p += box.center();
    mesh->setVertices(std::move(v));
    mesh->recalculateBounds();
    return mesh;
}

// Returns null when an index points past the vertices or when there is no whole triangle. Two
// triangles sharing an edge come in as 4 vertices and 6 indices and go out as 6 vertices indexed 0
// to 5, so recalculateNormals has no shared vertex to smooth across.
std::shared_ptr<Mesh> triangleMesh(const MeshCollider& mc) {
    auto mesh = std::make_shared<Mesh>(mc.gameObject().name());
    // Flat shading: every triangle its own three vertices, so ramp edges read crisply.
    std::vector<Vec3> v;
    std::vector<std::uint32_t> idx;
    const auto& src = mc.vertices();
    const auto& tri = mc.indices();
    // Testing i + 2 drops one or two leftover indices at the end instead of reading past the
    // array.
    for (std::size_t i = 0; i + 2 < tri.size(); i += 3) {
        if (tri[i] >= src.size() || tri[i + 1] >= src.size() || tri[i + 2] >= src.size())
            return nullptr;  // the collider reports its own bad data
        for (int k = 0; k < 3; ++k) {
            idx.push_back(static_cast<std::uint32_t>(v.size()));
            v.push_back(src[tri[i + k]] + mc.center());
        }
    }
    if (v.empty()) return nullptr;
    mesh->setVertices(std::move(v));
    mesh->setTriangles(std::move(idx));
    mesh->recalculateNormals();
    mesh->recalculateBounds();
    return mesh;
}

// The caller must have checked that terrainData() is not null. An n by n height grid becomes n * n
// vertices and (n - 1) * (n - 1) cells of two triangles; n below 2 has no cell and would make the
// divisions by n - 1 fail.
std::shared_ptr<Mesh> terrainMesh(const Terrain& terrain) {
    const TerrainData& d = *terrain.terrainData();
    const int n = d.heightmapResolution();
    if (n < 2) return nullptr;
    auto mesh = std::make_shared<Mesh>("terrain");
    std::vector<Vec3> v;
    std::vector<Color> colors;
    v.reserve(static_cast<std::size_t>(n) * n);
    const Vec3 size = d.size();
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            const float fx = static_cast<float>(x) / (n - 1), fz = static_cast<float>(z) / (n - 1);
            v.emplace_back(fx * size.x, d.height(x, z) * size.y, fz * size.z);
            Color c = kTerrainLayers[0];
            if (d.alphamapLayers() > 0 && d.alphamapWidth() > 0 && d.alphamapHeight() > 0) {
                // The last grid column has fx = 1, which would index one past the map: with a
                // width of 512 it gives 512, and the min brings it back to 511. Rows work the same
                // way.
                const int ax =
                    std::min(d.alphamapWidth() - 1, static_cast<int>(fx * d.alphamapWidth()));
                const int az =
                    std::min(d.alphamapHeight() - 1, static_cast<int>(fz * d.alphamapHeight()));
                std::vector<float> w = d.alphamapWeights(ax, az);
                Color mix{0.0f};
                float total = 0.0f;
                // Dividing by the total keeps the brightness right when weights do not sum to 1:
                // weights 0.5 and 0.25 are divided by 0.75, giving two thirds and one third. With
                // a total near zero the first layer's colour stays.
                for (std::size_t l = 0; l < w.size(); ++l) {
                    mix += kTerrainLayers[l % std::size(kTerrainLayers)] * w[l];
                    total += w[l];
                }
                if (total > 1e-4f) c = mix / total;
            }
            c.a = 1.0f;
            colors.push_back(c);
        }
    std::vector<std::uint32_t> idx;
    const auto row = static_cast<std::uint32_t>(n);
    for (std::uint32_t z = 0; z + 1 < row; ++z)
        for (std::uint32_t x = 0; x + 1 < row; ++x) {
            // Vertices were pushed row by row, so p + 1 is the neighbour in x and p + row the one
            // in z. With n = 3, cell (1, 1) has p = 4 and yields triangles 4, 7, 8 and 4, 8, 5.
            const std::uint32_t p = z * row + x;
            // Clockwise seen from above.
            idx.insert(idx.end(), {p, p + row, p + row + 1, p, p + row + 1, p + 1});
        }
    mesh->setVertices(std::move(v));
    mesh->setColors(std::move(colors));
    mesh->setTriangles(std::move(idx));
    mesh->recalculateNormals();
    mesh->recalculateBounds();
    return mesh;
}

}  // namespace

// The tests run in order and the first match wins, so "Gravel Road" is dark grey, not tan.
// Lowering the name first makes case irrelevant, for the hashed colours too.
Color SandboxGroundColor(const PhysicMaterialRef& material) {
    if (!material) return kConcrete;
    std::string n = material->name;
    std::transform(n.begin(), n.end(), n.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (has(n, "asphalt") || has(n, "road") || has(n, "tarmac")) return {0.30f, 0.30f, 0.30f, 1};
    if (has(n, "grass")) return {0.27f, 0.55f, 0.20f, 1};
    if (has(n, "gravel") || has(n, "dirt") || has(n, "sand")) return {0.62f, 0.52f, 0.36f, 1};
    if (has(n, "ice") || has(n, "snow")) return {0.88f, 0.92f, 0.96f, 1};
    // Any other ground: a steady colour made from its name, so it differs from its
    // neighbours the same way on every run.
    std::uint32_t h = 2166136261u;
    // FNV-1a hash, relying on unsigned wrap-around. Its three low bytes become red, green and
    // blue, each scaled into 0.35 to 0.85, so no such ground is near black or white.
    for (unsigned char c : n) h = (h ^ c) * 16777619u;
    return {0.35f + 0.5f * ((h & 0xff) / 255.0f), 0.35f + 0.5f * (((h >> 8) & 0xff) / 255.0f),
            0.35f + 0.5f * (((h >> 16) & 0xff) / 255.0f), 1};
}

Light& AddSandboxSun(Engine& engine) {
    GameObject& o = engine.createObject("Sun");
    // Only the direction matters for a directional light, so no position is set.
    o.transform().setRotation(LookRotation(Vec3(0.35f, -0.75f, 0.55f)));
    auto& sun = o.addComponent<Light>();
    sun.type = LightType::Directional;
    sun.color = Color(1.0f, 0.96f, 0.9f, 1.0f);
    sun.shadows = LightShadows::Soft;
    sun.shadowStrength = 0.8f;
    return sun;
}

int AddSandboxCourseLook(Engine& engine, const std::map<const GameObject*, Color>& colours) {
    // One material per physics material, keyed by address, so colliders on the same ground share
    // it. The null key holds the concrete paint for colliders without a material.
    std::map<const PhysicMaterial*, std::shared_ptr<Material>> paints;
    auto paintFor = [&](const PhysicMaterialRef& pm) {
        auto& slot = paints[pm.get()];
        if (!slot) {
            slot = std::make_shared<Material>("Standard");
            slot->name = pm ? pm->name : "Concrete";
            slot->setColor(SandboxGroundColor(pm));
            slot->setFloat("_Glossiness", 0.15f);
        }
        return slot;
    };
    int made = 0;
    for (Collider* c : engine.findObjectsOfType<Collider>(true)) {
        GameObject& o = c->gameObject();
        if (c->isTrigger() || o.getComponentInParent<Rigidbody>()) continue;
        // This also covers an object with several colliders: the first to get a mesh adds the
        // components, and the others are then skipped. A second call adds nothing to objects
        // already done.
        if (o.getComponent<MeshRenderer>() || o.getComponent<MeshFilter>()) continue;
        std::shared_ptr<Mesh> mesh;
        std::shared_ptr<Material> material;
        if (auto* box = dynamic_cast<BoxCollider*>(c)) {
            mesh = boxMesh(*box);
            material = paintFor(c->sharedMaterial());
        } else if (auto* mc = dynamic_cast<MeshCollider*>(c)) {
            mesh = triangleMesh(*mc);
            material = paintFor(c->sharedMaterial());
        } else if (dynamic_cast<TerrainCollider*>(c)) {
            if (const auto* t = o.getComponent<Terrain>(); t && t->terrainData()) {
                mesh = terrainMesh(*t);
                // Vertex colours carry the layers; the material stays white.
                material = std::make_shared<Material>("Standard");
                material->name = "Terrain";
                material->setFloat("_Glossiness", 0.1f);
            }
        }
        // Reached with no mesh by other collider kinds, by a terrain without data and by builders
        // that gave up.
        if (!mesh) continue;
        // A new material is made here because recolouring the one from paintFor would repaint
        // every other object on that ground.
        if (auto it = colours.find(&o); it != colours.end()) {
            material = std::make_shared<Material>("Standard");
            material->name = o.name();
            material->setColor(it->second);
            material->setFloat("_Glossiness", 0.2f);
        }
        o.addComponent<MeshFilter>(std::move(mesh));
        auto& r = o.addComponent<MeshRenderer>();
        r.setSharedMaterial(std::move(material));
        ++made;
    }
    return made;
}

}  // namespace sky
