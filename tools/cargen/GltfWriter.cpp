/*
 * Builds a glTF model in memory and saves it as one binary file. Image, vertex and index bytes go
 * through addView into a single shared buffer, and views, accessors, images and the rest refer to
 * each other by array index. The add methods return such an index, so the order of calls matters:
 * textures before the materials that use them, materials before meshes, and meshes and parents
 * before nodes. Meshes and node poses are mirrored into the file's axes as they are added. write
 * then serialises the whole model and puts it in place.
 */
#include "GltfWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/render/GltfAxes.h"

namespace cargen {
namespace {

double toLinear(float c) {
    if (c <= 0.04045f) return c / 12.92;
    return std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

// The one buffer and one scene are made here because addView and addNode use element 0 of each
// without checking.
GltfWriter::GltfWriter() {
    m_.asset.version = "2.0";
    m_.asset.generator = "Skyway car generator";
    m_.buffers.resize(1);
    m_.scenes.resize(1);
    m_.defaultScene = 0;
}

// Appends a copy of the bytes to the shared buffer and returns the index of the view over them.
// Because it copies, callers may pass vectors that die on return.
int GltfWriter::addView(const void* data, std::size_t bytes, int target) {
    // glTF wants data aligned to its component size, and 4 suits floats and both index types. A
    // buffer of 10 bytes gets two zeros, so the next view starts at 12.
    auto& buf = m_.buffers[0].data;
    while (buf.size() % 4) buf.push_back(0);
    tinygltf::BufferView v;
    v.buffer = 0;
    // Must be read after the padding and before the insert, or the view would not start at its own
    // data.
    v.byteOffset = buf.size();
    v.byteLength = bytes;
    v.target = target;
    const auto* p = static_cast<const unsigned char*>(data);
    buf.insert(buf.end(), p, p + bytes);
    m_.bufferViews.push_back(v);
    return static_cast<int>(m_.bufferViews.size()) - 1;
}

// Embeds the PNG bytes as they are and adds one image, one sampler and one texture for each call.
// The result is the texture's index, the one MaterialSpec expects.
int GltfWriter::addTexture(const std::vector<std::uint8_t>& png, const std::string& name,
                           bool repeat) {
    tinygltf::Image image;
    image.name = name;
    image.mimeType = "image/png";
    // Target 0 means none: image bytes are neither vertex nor index data.
    image.bufferView = addView(png.data(), png.size(), 0);
    m_.images.push_back(image);
    tinygltf::Sampler s;
    s.magFilter = TINYGLTF_TEXTURE_FILTER_LINEAR;
    s.minFilter = TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_LINEAR;
    s.wrapS = s.wrapT = repeat ? TINYGLTF_TEXTURE_WRAP_REPEAT : TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE;
    m_.samplers.push_back(s);
    tinygltf::Texture t;
    t.name = name;
    t.source = static_cast<int>(m_.images.size()) - 1;
    t.sampler = static_cast<int>(m_.samplers.size()) - 1;
    m_.textures.push_back(t);
    return static_cast<int>(m_.textures.size()) - 1;
}

int GltfWriter::addMaterial(const MaterialSpec& spec) {
    tinygltf::Material mat;
    mat.name = spec.name;
    auto& pbr = mat.pbrMetallicRoughness;
    // The file holds linear light; the game's materials hold colours as picked.
    pbr.baseColorFactor = {toLinear(spec.colour.r), toLinear(spec.colour.g),
                           toLinear(spec.colour.b), spec.colour.a};
    pbr.metallicFactor = spec.metallic;
    pbr.roughnessFactor = spec.roughness;
    // An index of -1, the spec's default, is the library's own value for no texture.
    pbr.baseColorTexture.index = spec.colourTexture;
    mat.normalTexture.index = spec.normalTexture;
    mat.normalTexture.scale = spec.normalScale;
    mat.emissiveFactor = {toLinear(spec.emission.r), toLinear(spec.emission.g),
                          toLinear(spec.emission.b)};
    mat.emissiveTexture.index = spec.emissionTexture;
    // Core glTF keeps the emissive factor within 0..1, so brightness travels in an extension. A
    // strength of 1 is the extension's default and needs no entry.
    if (spec.emissionStrength != 1.0f) {
        tinygltf::Value::Object o;
        o["emissiveStrength"] = tinygltf::Value(static_cast<double>(spec.emissionStrength));
        mat.extensions["KHR_materials_emissive_strength"] = tinygltf::Value(o);
        // The file lists each extension it uses once, however many materials carry it.
        if (std::find(m_.extensionsUsed.begin(), m_.extensionsUsed.end(),
                      "KHR_materials_emissive_strength") == m_.extensionsUsed.end())
            m_.extensionsUsed.push_back("KHR_materials_emissive_strength");
    }
    mat.alphaMode = spec.blend ? "BLEND" : "OPAQUE";
    mat.doubleSided = spec.doubleSided;
    m_.materials.push_back(mat);
    return static_cast<int>(m_.materials.size()) - 1;
}

// All primitives share the same three vertex accessors and differ only in indices and material.
// Entry i of mesh.materials must belong to entry i of mesh.parts, as MeshBuilder::part keeps them.
int GltfWriter::addMesh(const MeshBuilder& mesh, const std::vector<int>& materials) {
    const std::size_t n = mesh.vertices.size();
    std::vector<float> pos, nrm, uv;
    // The bounds start inside out, so the first vertex replaces both.
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (const Vertex& v : mesh.vertices) {
        const glm::vec3 p = sky::gltf::MirrorPoint(v.p), q = sky::gltf::MirrorPoint(v.n);
        const glm::vec2 t = sky::gltf::FlipUv(v.uv);
        pos.insert(pos.end(), {p.x, p.y, p.z});
        nrm.insert(nrm.end(), {q.x, q.y, q.z});
        uv.insert(uv.end(), {t.x, t.y});
        // Measured on the mirrored point, since mirroring an axis exchanges its smallest and
        // largest values.
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    auto accessor = [&](int view, int component, int type, std::size_t count) {
        tinygltf::Accessor a;
        a.bufferView = view;
        a.componentType = component;
        a.type = type;
        a.count = count;
        m_.accessors.push_back(a);
        return static_cast<int>(m_.accessors.size()) - 1;
    };
    const int aPos = accessor(addView(pos.data(), pos.size() * 4, TINYGLTF_TARGET_ARRAY_BUFFER),
                              TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, n);
    // glTF requires bounds on positions. This must come before the next accessor call, while
    // back() is still the position accessor.
    m_.accessors.back().minValues = {lo.x, lo.y, lo.z};
    m_.accessors.back().maxValues = {hi.x, hi.y, hi.z};
    const int aNrm = accessor(addView(nrm.data(), nrm.size() * 4, TINYGLTF_TARGET_ARRAY_BUFFER),
                              TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, n);
    const int aUv = accessor(addView(uv.data(), uv.size() * 4, TINYGLTF_TARGET_ARRAY_BUFFER),
                             TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC2, n);
    tinygltf::Mesh out;
    out.name = mesh.name;
    for (std::size_t i = 0; i < mesh.parts.size(); ++i) {
        // A copy, because the mesh is const and its winding has to change. Mirroring turns every
        // triangle over, and flipping the order turns its front back out.
        std::vector<std::uint32_t> idx = mesh.parts[i];
        for (std::size_t k = 0; k + 2 < idx.size(); k += 3)
            sky::gltf::FlipWinding(idx[k], idx[k + 1], idx[k + 2]);
        tinygltf::Primitive prim;
        prim.attributes["POSITION"] = aPos;
        prim.attributes["NORMAL"] = aNrm;
        prim.attributes["TEXCOORD_0"] = aUv;
        prim.mode = TINYGLTF_MODE_TRIANGLES;
        // Two steps: the sub-mesh gives the builder's material id, and that id picks the file's
        // material. An id beyond the list makes at() throw.
        prim.material = materials.at(static_cast<std::size_t>(mesh.materials[i]));
        // With 65535 vertices the highest index is 65534, which leaves out 65535, a value glTF
        // does not allow as a 16-bit index. Larger meshes take 32-bit indices at twice the size.
        if (n <= 65535) {
            std::vector<std::uint16_t> small(idx.begin(), idx.end());
            prim.indices = accessor(
                addView(small.data(), small.size() * 2, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER),
                TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_SCALAR, small.size());
        } else {
            prim.indices =
                accessor(addView(idx.data(), idx.size() * 4, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER),
                         TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TYPE_SCALAR, idx.size());
        }
        out.primitives.push_back(prim);
    }
    m_.meshes.push_back(out);
    return static_cast<int>(m_.meshes.size()) - 1;
}

// A parent must already have been added, because its index is used at once to attach the child. A
// negative parent puts the node at the top of the scene.
int GltfWriter::addNode(const std::string& name, int parent, const glm::vec3& position,
                        const glm::quat& rotation, const glm::vec3& scale, int mesh) {
    tinygltf::Node node;
    node.name = name;
    node.mesh = mesh;
    const glm::vec3 p = sky::gltf::MirrorPoint(position);
    const glm::quat q = sky::gltf::MirrorRotation(glm::normalize(rotation));
    if (glm::length(p) > 0) node.translation = {p.x, p.y, p.z};
    // A w of 1 or -1 is no rotation, so turns below about a twentieth of a degree are left out.
    // glTF stores w last.
    if (std::abs(q.w) < 1.0f - 1e-7f) node.rotation = {q.x, q.y, q.z, q.w};
    // Scale is not mirrored: reversing an axis does not change the size along it.
    if (scale != glm::vec3(1.0f)) node.scale = {scale.x, scale.y, scale.z};
    m_.nodes.push_back(node);
    const int index = static_cast<int>(m_.nodes.size()) - 1;
    if (parent < 0)
        m_.scenes[0].nodes.push_back(index);
    else
        m_.nodes[static_cast<std::size_t>(parent)].children.push_back(index);
    return index;
}

// Serialises to memory first, so a model the library refuses leaves the disk untouched. On failure
// it returns false with the reason in error.
bool GltfWriter::write(const std::string& path, std::string& error) {
    tinygltf::TinyGLTF writer;
    std::ostringstream out;
    // The two flags ask for no pretty printing and for the binary form.
    if (!writer.WriteGltfSceneToStream(&m_, out, false, true)) {
        error = path + ": the glTF library could not write the model";
        return false;
    }
    // Written beside the target and renamed into place, so a build that stops half way
    // leaves no half-written model behind.
    std::error_code ec;
    // The result is not checked here: if the directory is missing, opening the file in it fails
    // below. The rename sets ec afresh.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    const std::string temp = path + ".part";
    {
        // The enclosing braces close the file before the rename, which some platforms refuse for
        // an open file.
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        const std::string bytes = out.str();
        // Flushing inside the test brings out a full disk here, where it can still be reported.
        if (!f.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !f.flush()) {
            error = path + ": cannot write the file";
            return false;
        }
    }
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        error = path + ": cannot put the file in place (" + ec.message() + ")";
        return false;
    }
    return true;
}

}  // namespace cargen
