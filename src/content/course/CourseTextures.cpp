/*
 * Loads the course's textures by name and makes the materials for its layers, crates and hazards.
 * Every texture request goes through get, which searches the folders in order and remembers both
 * successes and failures for the life of the program. Materials are made anew on each call but
 * share the cached textures. If a main texture cannot be had, the material takes a plain colour,
 * so a course can still be drawn.
 */
#include "content/course/CourseTextures.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/SceneFile.h"
#include "platform/render/Material.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture.h"

namespace sky {

namespace fs = std::filesystem;

namespace {

// A name ends up in one of the two sets after its first request. The transparent comparison allows
// lookups by string_view without building a string.
struct Library {
    std::map<std::string, std::shared_ptr<Texture>, std::less<>> loaded;
    std::set<std::string, std::less<>> missing;
};

Library& library() {
    static Library lib;
    return lib;
}

std::string lower(std::string_view s) {
    std::string out(s);
    // The cast through unsigned char matters because tolower is undefined for negative char
    // values.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

/// Plain colours a ground is drawn in when its texture is missing.
Color fallbackColour(GroundKind kind) {
    switch (kind) {
        case GroundKind::Asphalt:
            return {0.27f, 0.27f, 0.27f, 1};
        case GroundKind::Gravel:
            return {0.55f, 0.50f, 0.42f, 1};
        case GroundKind::Grass:
            return {0.22f, 0.42f, 0.12f, 1};
        case GroundKind::Dirt:
            return {0.45f, 0.33f, 0.21f, 1};
        case GroundKind::Ice:
            return {0.70f, 0.84f, 0.93f, 1};
        case GroundKind::Snow:
            return {0.92f, 0.94f, 0.97f, 1};
        case GroundKind::Wood:
            return {0.45f, 0.30f, 0.17f, 1};
        case GroundKind::Concrete:
            return {0.60f, 0.59f, 0.56f, 1};
    }
    return {0.5f, 0.5f, 0.5f, 1};
}

// Gravel, grass, dirt and concrete share the default.
float glossiness(GroundKind kind) {
    switch (kind) {
        case GroundKind::Ice:
            return 0.85f;
        case GroundKind::Snow:
            return 0.35f;
        case GroundKind::Asphalt:
            return 0.25f;
        case GroundKind::Wood:
            return 0.2f;
        default:
            return 0.1f;
    }
}

// The fallback colour is set only when the main texture is missing, so it does not tint a loaded
// one. A missing normal map is just left out.
std::shared_ptr<Material> textured(const char* shader, const std::string& name, const char* texture,
                                   const char* normals, Color fallback, float gloss) {
    auto m = std::make_shared<Material>(shader);
    m->name = name;
    m->setFloat("_Glossiness", gloss);
    if (auto t = CourseTextures::get(texture))
        m->setMainTexture(std::move(t));
    else
        m->setColor(fallback);
    if (normals)
        if (auto n = CourseTextures::get(normals)) m->setTexture("_NormalMap", std::move(n));
    return m;
}

}  // namespace

// Order is priority: the folder fixed at build time, then the environment's, then the program's
// own assets. The first folder holding a file of the wanted name decides.
std::vector<std::string> CourseTextures::searchFolders() {
    std::vector<std::string> folders;
#ifdef SKYWAY_TEXTURES_DIR
    folders.emplace_back(SKYWAY_TEXTURES_DIR);
#endif
    // An empty variable counts as unset; otherwise it would add a relative "textures" folder.
    if (const char* assets = std::getenv("SKYWAY_ASSETS"); assets && *assets)
        folders.push_back((fs::path(assets) / "textures").string());
    // Beside the program in a packaged build, else in the source tree.
    folders.push_back(fs::path(assetPath("textures/asphalt.png")).parent_path().string());
    return folders;
}

// Returns the shared texture, or null if it cannot be had, so callers need a fallback.
std::shared_ptr<Texture> CourseTextures::get(std::string_view name) {
    Library& lib = library();
    if (auto it = lib.loaded.find(name); it != lib.loaded.end()) return it->second;
    // Failed names are not tried again, which keeps the disk search and the error message from
    // repeating for every material. A file added later is therefore not picked up while the
    // program runs.
    if (lib.missing.count(name)) return nullptr;
    std::string tried;
    for (const std::string& folder : searchFolders()) {
        const fs::path file = fs::path(folder) / (std::string(name) + ".png");
        std::error_code ec;
        // The error code overload reports an unreadable path as no file instead of throwing.
        if (!fs::is_regular_file(file, ec)) {
            tried += (tried.empty() ? "" : ", ") + folder;
            continue;
        }
        std::string error;
        std::shared_ptr<Texture> t = Texture::loadPng(file.string(), &error);
        if (!t) {
            Log::error("course texture: " + error);
            // A file that exists but fails to load ends the search: later folders are not tried,
            // and the name is recorded as missing.
            break;
        }
        t->name = std::string(name);
        t->wrapMode = WrapMode::Repeat;
        t->filterMode = FilterMode::Trilinear;
        t->mipmaps = true;
        lib.loaded.emplace(std::string(name), t);
        return t;
    }
    if (!tried.empty())
        Log::error("course texture \"" + std::string(name) + "\" is in none of " + tried +
                   " (the build paints it; run the texture generator)");
    lib.missing.insert(std::string(name));
    return nullptr;
}

// The static's initialiser runs once, on the first call, so the shader is registered a single time
// and before a material can ask for it by this name.
const char* CourseTextures::decalShaderName() {
    static const char* const name = [] {
        Shader s;
        s.name = "Course/Decal";
        s.program = ShaderProgram::Lit;
        s.blend = BlendMode::AlphaBlend;
        s.cull = CullMode::Back;
        // Right after the opaque geometry and before skid marks, which lie over markings.
        s.renderQueue = RenderQueue::Transparent - 600;
        s.depthOffset = true;
        s.receivesShadows = true;
        Shader::add(s);
        return "Course/Decal";
    }();
    return name;
}

std::shared_ptr<Material> CourseTextures::material(CourseGeometry::Layer layer,
                                                   GroundKind terrainGround) {
    using L = CourseGeometry::Layer;
    // The first kGroundKindCount layers must stand in the same order as GroundKind, because the
    // layer's number is cast straight to a kind. Reordering either enum alone would put the wrong
    // ground on the road.
    const int i = static_cast<int>(layer);
    if (i < kGroundKindCount || layer == L::Terrain) {
        const GroundKind kind = layer == L::Terrain ? terrainGround : static_cast<GroundKind>(i);
        // The lowered name is also the file name: a ground named "Grass" loads grass.png and
        // grass_n.png.
        const std::string base = lower(groundName(kind));
        const std::string normals = base + "_n";
        return textured("Standard", layer == L::Terrain ? "Terrain " + base : base, base.c_str(),
                        normals.c_str(), fallbackColour(kind), glossiness(kind));
    }
    switch (layer) {
        case L::MarkingEdge:
            return textured(decalShaderName(), "marking edge", "marking_edge", nullptr,
                            {0.95f, 0.95f, 0.92f, 0.9f}, 0.3f);
        case L::MarkingCentre:
            return textured(decalShaderName(), "marking centre", "marking_centre", nullptr,
                            {0.95f, 0.95f, 0.92f, 0.9f}, 0.3f);
        case L::Kerb:
            return textured(decalShaderName(), "kerb", "kerb", "kerb_n", {0.8f, 0.1f, 0.1f, 1},
                            0.3f);
        case L::Barrier:
            // Uses the kerb's pictures, but with the standard shader instead of the decal one.
            return textured("Standard", "barrier", "kerb", "kerb_n", {0.8f, 0.1f, 0.1f, 1}, 0.3f);
        case L::Chevron:
            return textured("Standard", "chevron", "chevron", nullptr, {0.8f, 0.1f, 0.1f, 1},
                            0.35f);
        case L::Arrow:
            return textured("Standard", "arrow", "arrow", nullptr, {0.1f, 0.25f, 0.6f, 1}, 0.35f);
        case L::Banner:
            return textured("Standard", "finish banner", "finish", nullptr, {0.5f, 0.5f, 0.5f, 1},
                            0.2f);
        case L::Water: {
            auto m = std::make_shared<Material>("Standard/Transparent");
            m->name = "water";
            // The alpha of 0.82 lets a little of the basin show through.
            m->setColor({0.10f, 0.30f, 0.42f, 0.82f});
            m->setFloat("_Glossiness", 0.92f);
            return m;
        }
        // Takes every layer not named above, so a newly added one gets the look of props until it
        // has its own case.
        default: {
            // Props carry their colours in their vertices.
            auto m = std::make_shared<Material>("Standard");
            m->name = layer == L::PropsSoft ? "foliage" : "props";
            m->setFloat("_Glossiness", layer == L::PropsSoft ? 0.05f : 0.15f);
            return m;
        }
    }
}

// Shares the wood ground's texture and fallback colour, so a change to either shows on crates too.
std::shared_ptr<Material> CourseTextures::crateMaterial() {
    return textured("Standard", "crate", "wood", "wood_n", fallbackColour(GroundKind::Wood), 0.2f);
}

std::shared_ptr<Material> CourseTextures::hazardMaterial() {
    return textured("Standard", "hazard", "kerb", "kerb_n", {0.8f, 0.1f, 0.1f, 1}, 0.4f);
}

// Sets neither texture nor colour, so it needs no file and cannot fail on a missing one.
std::shared_ptr<Material> CourseTextures::paintedMaterial() {
    auto m = std::make_shared<Material>("Standard");
    m->name = "painted";
    m->setFloat("_Glossiness", 0.4f);
    return m;
}

}  // namespace sky
