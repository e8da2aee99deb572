// The materials and pictures of a glTF file, mapped onto the properties our shaders read:
//
//   baseColorFactor, baseColorTexture   _Color (as picked: sRGB), _MainTex
//   metallicFactor, roughnessFactor      _Metallic, _Glossiness = 1 - roughness
//   metallicRoughnessTexture             _MetallicRoughnessMap (G roughness, B metallic)
//   normalTexture (scale)                _NormalMap, _NormFactor
//   occlusionTexture (strength)          _OcclusionMap, _OcclusionStrength
//   emissiveFactor, emissiveTexture      _EmissionColor (sRGB), _EmissionMap
//   alphaMode BLEND                      "Standard/Transparent"
//   doubleSided                          a two-sided variant of the shader
//   KHR_materials_unlit                  "Unlit" (or "Unlit/Transparent")
//
// Pictures are decoded by the game's own PNG reader. A picture that cannot be read costs
// only that texture (the material draws without it, with a warning naming it); the model
// still loads.
#include <algorithm>
#include <cmath>
#include <map>

#include "platform/render/GltfInternal.h"
#include "platform/render/Shader.h"

namespace sky::gltfload {

// Builds the output's materials and textures from the parsed file, and holds the colour
// conversions and the label helper that node messages use too. readMaterials walks the materials
// in file order, picks a shader by lighting, blending and sidedness, and replaces factors that are
// missing or not finite by defaults. Textures go through one Pictures object, which remembers what
// it decoded and what failed, so materials share textures and an unreadable picture is reported
// once. Colour factors pass through linearToSrgb, which turns 0.5 into about 0.735, gives 0 for
// NaN and negative input and has no upper limit.
float linearToSrgb(float c) {
    if (!(c > 0.0f)) return 0.0f;
    // Near black the curve is a straight line, elsewhere a power function: 0.002 gives about
    // 0.026.
    if (c <= 0.0031308f) return c * 12.92f;
    return 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

// The way back from linearToSrgb: 0.735 gives about 0.5. The limits of the two belong together, as
// 0.0031308 * 12.92 is about 0.04045, so both change from line to curve at the same point.
float srgbToLinear(float c) {
    if (!(c > 0.0f)) return 0.0f;
    if (c <= 0.04045f) return c / 12.92f;
    return std::pow((c + 0.055f) / 1.055f, 2.4f);
}

std::string label(const char* what, std::size_t index, const std::string& itemName) {
    std::string s = std::string(what) + " " + std::to_string(index);
    if (!itemName.empty()) s += " \"" + itemName + "\"";
    return s;
}

namespace {

/// The two-sided variant of a built-in shader, registered the first time a file needs it.
const Shader& twoSided(const std::string& base) {
    // The name is the key under which the variant is found again, so a second material or file
    // reuses it. The base must be a registered shader; it is copied before the cull mode changes,
    // so one-sided materials keep theirs.
    const std::string name = base + " (two-sided)";
    if (const Shader* s = Shader::find(name)) return *s;
    Shader copy = *Shader::find(base);
    copy.name = name;
    copy.cull = CullMode::Off;
    return Shader::add(std::move(copy));
}

// Lives for one readMaterials call and turns texture references into shared textures.
struct Pictures {
    Context& ctx;
    // The sampler is part of the key because wrap and filter modes are stored on the texture
    // itself: one image used with two samplers needs two textures.
    std::map<std::pair<int, int>, std::shared_ptr<Texture>> made;  // (image, sampler)
    // Keyed by image alone, since data that cannot be decoded fails the same way under any
    // sampler.
    std::map<int, bool> failed;                                    // images reported once

    /// The texture `index` of the file, or null (with a warning) when it cannot be used.
    std::shared_ptr<Texture> get(int index, int texCoord, const std::string& where) {
        const tinygltf::Model& m = ctx.src;
        // A negative index means the material has no such texture, so this returns without a
        // warning.
        if (index < 0) return nullptr;
        if (static_cast<std::size_t>(index) >= m.textures.size()) {
            ctx.warn(where + " names texture " + std::to_string(index) + ", which does not exist");
            return nullptr;
        }
        // A warning only: the texture is still used, with the first set of coordinates.
        if (texCoord != 0)
            ctx.warn(where + " reads texture coordinates " + std::to_string(texCoord) +
                     "; the game reads only the first set");
        const tinygltf::Texture& t = m.textures[static_cast<std::size_t>(index)];
        const int image = t.source;
        if (image < 0 || static_cast<std::size_t>(image) >= m.images.size()) {
            ctx.warn(where + ": texture " + std::to_string(index) + " has no picture");
            return nullptr;
        }
        // A missing sampler and one out of range both become -1, so they share one cache entry and
        // the default settings below.
        const int sampler =
            t.sampler >= 0 && static_cast<std::size_t>(t.sampler) < m.samplers.size() ? t.sampler
                                                                                      : -1;
        if (auto it = made.find({image, sampler}); it != made.end()) return it->second;
        if (failed.count(image)) return nullptr;
        const tinygltf::Image& img = m.images[static_cast<std::size_t>(image)];
        const std::string picture = label("image", static_cast<std::size_t>(image), img.name);
        std::shared_ptr<Texture> tex;
        std::string why;
        // Each branch leaves tex null or fills it, and why holds the reason for the warning. An
        // image without a stated type is tried as PNG.
        if (img.image.empty()) {
            why = "has no data (pictures in files of their own are not read: embed them)";
        } else if (!img.mimeType.empty() && img.mimeType != "image/png") {
            why = "is " + img.mimeType + "; the game reads PNG pictures only";
        } else {
            tex = Texture::loadPngFromMemory(img.image.data(), img.image.size(),
                                             ctx.name + " " + picture, &why);
        }
        if (!tex) {
            ctx.warn(picture + " cannot be used: " + why);
            failed[image] = true;
            return nullptr;
        }
        tex->name = ctx.name + " " + picture;
        if (sampler >= 0) {
            const tinygltf::Sampler& s = m.samplers[static_cast<std::size_t>(sampler)];
            // One wrap mode serves both directions here, so clamping needs both to ask for it; a
            // file that clamps just one gets Repeat.
            const bool clamp = s.wrapS == TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE &&
                               s.wrapT == TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE;
            tex->wrapMode = clamp ? WrapMode::Clamp : WrapMode::Repeat;
            if (s.magFilter == TINYGLTF_TEXTURE_FILTER_NEAREST) tex->filterMode = FilterMode::Point;
            // Comes after the magnification test and overrides it: nearest magnification with a
            // LINEAR_MIPMAP_LINEAR minification ends as Trilinear, not Point.
            if (s.minFilter == TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_LINEAR ||
                s.minFilter == TINYGLTF_TEXTURE_FILTER_NEAREST_MIPMAP_LINEAR)
                tex->filterMode = FilterMode::Trilinear;
            // These two minification filters are the ones that read no mipmaps.
            if (s.minFilter == TINYGLTF_TEXTURE_FILTER_NEAREST ||
                s.minFilter == TINYGLTF_TEXTURE_FILTER_LINEAR)
                tex->mipmaps = false;
        } else {
            // Without a sampler the file leaves filtering open, so the smoothest mode is chosen;
            // the wrap mode stays as the texture came.
            tex->filterMode = FilterMode::Trilinear;
        }
        // Stored in the cache and listed in the output at the same time, so out.textures holds one
        // entry per image and sampler pair however many materials use it.
        made[{image, sampler}] = tex;
        ctx.out.textures.push_back(tex);
        return tex;
    }
};

// Covers a list that is missing, too short or holds NaN or infinity. Callers pass 1 for the base
// colour, which leaves the texture unchanged, and 0 for emission, which means no glow.
float factor(const std::vector<double>& v, std::size_t i, float fallback) {
    if (i >= v.size() || !std::isfinite(v[i])) return fallback;
    return static_cast<float>(v[i]);
}

}  // namespace

bool readMaterials(Context& ctx) {
    const tinygltf::Model& m = ctx.src;
    if (m.materials.size() > static_cast<std::size_t>(ctx.limits.maxMaterials))
        return ctx.fail("has " + std::to_string(m.materials.size()) + " materials, more than the " +
                        std::to_string(ctx.limits.maxMaterials) + " allowed");
    if (m.images.size() > static_cast<std::size_t>(ctx.limits.maxImages))
        return ctx.fail("has " + std::to_string(m.images.size()) + " pictures, more than the " +
                        std::to_string(ctx.limits.maxImages) + " allowed");
    // One object for the whole file, outside the loop, so that textures and reported failures are
    // shared between materials.
    Pictures pictures{ctx, {}, {}};
    for (std::size_t i = 0; i < m.materials.size(); ++i) {
        const tinygltf::Material& src = m.materials[i];
        const std::string where = label("material", i, src.name);
        const bool unlit = src.extensions.count("KHR_materials_unlit") > 0;
        const bool blend = src.alphaMode == "BLEND";
        if (src.alphaMode == "MASK")
            ctx.warn(where + " cuts out by alpha, which the game does not do; drawn opaque");
        std::string shader = unlit ? (blend ? "Unlit/Transparent" : "Unlit")
                                   : (blend ? "Standard/Transparent" : "Standard");
        auto mat = src.doubleSided ? std::make_shared<Material>(twoSided(shader))
                                   : std::make_shared<Material>(shader);
        mat->name = src.name.empty() ? where : src.name;
        const tinygltf::PbrMetallicRoughness& pbr = src.pbrMetallicRoughness;
        const std::vector<double>& bc = pbr.baseColorFactor;
        // Red, green and blue go from linear to sRGB; alpha is a coverage and not a light level,
        // so it is just clamped. A factor of (0.5, 1, 1, 0.5) gives about (0.735, 1, 1, 0.5).
        mat->setColor(Color(linearToSrgb(factor(bc, 0, 1)), linearToSrgb(factor(bc, 1, 1)),
                            linearToSrgb(factor(bc, 2, 1)),
                            std::clamp(factor(bc, 3, 1), 0.0f, 1.0f)));
        mat->setMainTexture(pictures.get(pbr.baseColorTexture.index, pbr.baseColorTexture.texCoord,
                                         where + ", base colour"));
        // A value that is not finite falls back to 1 before the clamp, as clamping would let NaN
        // through.
        mat->setFloat("_Metallic",
                      std::clamp(static_cast<float>(
                                     std::isfinite(pbr.metallicFactor) ? pbr.metallicFactor : 1.0),
                                 0.0f, 1.0f));
        // Our shaders take glossiness, the opposite of roughness: 0.25 becomes 0.75, and the
        // fallback roughness of 1 becomes 0.
        mat->setFloat(
            "_Glossiness",
            1.0f - std::clamp(static_cast<float>(
                                  std::isfinite(pbr.roughnessFactor) ? pbr.roughnessFactor : 1.0),
                              0.0f, 1.0f));
        if (auto t =
                pictures.get(pbr.metallicRoughnessTexture.index,
                             pbr.metallicRoughnessTexture.texCoord, where + ", metallic-roughness"))
            mat->setTexture("_MetallicRoughnessMap", std::move(t));
        // The strength is set together with its map, so a material whose normal map is absent or
        // unreadable keeps the shader's own value. The scale is not clamped.
        if (auto t = pictures.get(src.normalTexture.index, src.normalTexture.texCoord,
                                  where + ", normal")) {
            mat->setTexture("_NormalMap", std::move(t));
            mat->setFloat("_NormFactor", std::isfinite(src.normalTexture.scale)
                                             ? static_cast<float>(src.normalTexture.scale)
                                             : 1.0f);
        }
        if (auto t = pictures.get(src.occlusionTexture.index, src.occlusionTexture.texCoord,
                                  where + ", occlusion")) {
            mat->setTexture("_OcclusionMap", std::move(t));
            mat->setFloat("_OcclusionStrength",
                          std::clamp(static_cast<float>(std::isfinite(src.occlusionTexture.strength)
                                                            ? src.occlusionTexture.strength
                                                            : 1.0),
                                     0.0f, 1.0f));
        }
        // Stays 1 when the extension is absent or its value is negative, not finite or not a
        // number.
        float strength = 1.0f;
        if (auto it = src.extensions.find("KHR_materials_emissive_strength");
            it != src.extensions.end()) {
            const tinygltf::Value& s = it->second.Get("emissiveStrength");
            if (s.IsNumber() && std::isfinite(s.GetNumberAsDouble()) && s.GetNumberAsDouble() >= 0)
                strength = static_cast<float>(s.GetNumberAsDouble());
        }
        // The strength multiplies linear light, so it must come before the conversion. A factor of
        // 0.5 with strength 4 gives 2, which converts to about 1.353; converting first would give
        // 0.735 * 4 = 2.94. Results above 1 are kept.
        const std::vector<double>& e = src.emissiveFactor;
        mat->setColor("_EmissionColor", Color(linearToSrgb(factor(e, 0, 0) * strength),
                                              linearToSrgb(factor(e, 1, 0) * strength),
                                              linearToSrgb(factor(e, 2, 0) * strength), 1.0f));
        if (auto t = pictures.get(src.emissiveTexture.index, src.emissiveTexture.texCoord,
                                  where + ", emissive"))
            mat->setTexture("_EmissionMap", std::move(t));
        // One material is added for each in the file, in the same order, so the file's material
        // numbers are valid indices into out.materials.
        ctx.out.materials.push_back(std::move(mat));
    }
    return true;
}

}  // namespace sky::gltfload
