#pragma once
// A small glTF model made in code for the loader tests, written with the glTF library as an
// exporter would write it: a parent node (translation, rotation, scale) with a child placed
// by a matrix, a mesh of two primitives (a textured quad facing +Z and a triangle with
// vertex colours), two materials with every map the loader reads, and one embedded 2 x 2
// PNG. All in glTF's own axes.
#include <tiny_gltf.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/render/Image.h"
#include "support/TestSupport.h"

namespace sky::test {

struct GltfTestModel {
    tinygltf::Model model;

    /// Appends raw bytes to the one buffer as a buffer view, returns the view.
    int addView(const void* data, std::size_t size, int target = 0) {
        auto& buf = model.buffers[0].data;
        while (buf.size() % 4) buf.push_back(0);
        tinygltf::BufferView v;
        v.buffer = 0;
        v.byteOffset = buf.size();
        v.byteLength = size;
        v.target = target;
        const auto* p = static_cast<const unsigned char*>(data);
        buf.insert(buf.end(), p, p + size);
        model.bufferViews.push_back(v);
        return static_cast<int>(model.bufferViews.size()) - 1;
    }
    int addAccessor(int view, int componentType, int type, std::size_t count,
                    bool normalized = false) {
        tinygltf::Accessor a;
        a.bufferView = view;
        a.componentType = componentType;
        a.type = type;
        a.count = count;
        a.normalized = normalized;
        model.accessors.push_back(a);
        return static_cast<int>(model.accessors.size()) - 1;
    }
    template <class T>
    int addFloats(const std::vector<T>& v, int type) {
        const int view = addView(v.data(), v.size() * sizeof(T), TINYGLTF_TARGET_ARRAY_BUFFER);
        return addAccessor(view, TINYGLTF_COMPONENT_TYPE_FLOAT, type, v.size());
    }

    /// The 2 x 2 picture: red at the top left of the file, the rest blue.
    static std::vector<unsigned char> pngBytes() {
        Image img;
        img.width = img.height = 2;
        img.rgba = {255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};
        const std::string path = tempDir("gltf-png") + "/p.png";
        std::string error;
        if (!WritePng(path, img, &error)) return {};
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    GltfTestModel() {
        model.asset.version = "2.0";
        model.asset.generator = "skyway tests";
        model.buffers.resize(1);

        // Primitive 0: a quad in the z = 0 plane, counter-clockwise seen from +Z (glTF's
        // front), normal +Z, uv (0, 0) at its top left as glTF's pictures have it.
        const std::vector<glm::vec3> qp{{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
        const std::vector<glm::vec3> qn(4, glm::vec3(0, 0, 1));
        const std::vector<glm::vec2> quv{{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        const std::vector<std::uint16_t> qi{0, 1, 2, 0, 2, 3};
        tinygltf::Primitive quad;
        quad.attributes["POSITION"] = addFloats(qp, TINYGLTF_TYPE_VEC3);
        model.accessors.back().minValues = {-1, -1, 0};
        model.accessors.back().maxValues = {1, 1, 0};
        quad.attributes["NORMAL"] = addFloats(qn, TINYGLTF_TYPE_VEC3);
        quad.attributes["TEXCOORD_0"] = addFloats(quv, TINYGLTF_TYPE_VEC2);
        quad.indices =
            addAccessor(addView(qi.data(), qi.size() * 2, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER),
                        TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_SCALAR, qi.size());
        quad.material = 0;
        quad.mode = TINYGLTF_MODE_TRIANGLES;

        // Primitive 1: a triangle at x = 3 without normals, with linear vertex colours, no
        // indices.
        const std::vector<glm::vec3> tp{{3, 0, 0}, {4, 0, 0}, {3, 1, 0}};
        const std::vector<glm::vec4> tc(3, glm::vec4(0.2140f, 0.2140f, 0.2140f, 1.0f));  // sRGB 0.5
        tinygltf::Primitive tri;
        tri.attributes["POSITION"] = addFloats(tp, TINYGLTF_TYPE_VEC3);
        model.accessors.back().minValues = {3, 0, 0};
        model.accessors.back().maxValues = {4, 1, 0};
        tri.attributes["COLOR_0"] = addFloats(tc, TINYGLTF_TYPE_VEC4);
        tri.material = 1;
        tri.mode = TINYGLTF_MODE_TRIANGLES;

        tinygltf::Mesh mesh;
        mesh.name = "Panels";
        mesh.primitives = {quad, tri};
        model.meshes.push_back(mesh);

        const std::vector<unsigned char> png = pngBytes();
        tinygltf::Image image;
        image.name = "checker";
        image.mimeType = "image/png";
        image.bufferView = addView(png.data(), png.size());
        model.images.push_back(image);
        tinygltf::Sampler sampler;
        sampler.magFilter = TINYGLTF_TEXTURE_FILTER_NEAREST;
        sampler.minFilter = TINYGLTF_TEXTURE_FILTER_NEAREST;
        sampler.wrapS = sampler.wrapT = TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE;
        model.samplers.push_back(sampler);
        tinygltf::Texture texture;
        texture.source = 0;
        texture.sampler = 0;
        model.textures.push_back(texture);

        tinygltf::Material paint;
        paint.name = "Paint";
        paint.pbrMetallicRoughness.baseColorFactor = {0.2140, 1.0, 0.0, 1.0};  // sRGB (0.5, 1, 0)
        paint.pbrMetallicRoughness.baseColorTexture.index = 0;
        paint.pbrMetallicRoughness.metallicFactor = 0.25;
        paint.pbrMetallicRoughness.roughnessFactor = 0.4;
        paint.pbrMetallicRoughness.metallicRoughnessTexture.index = 0;
        paint.normalTexture.index = 0;
        paint.normalTexture.scale = 0.5;
        paint.occlusionTexture.index = 0;
        paint.emissiveFactor = {1.0, 0.0, 0.0};
        paint.emissiveTexture.index = 0;
        model.materials.push_back(paint);
        tinygltf::Material glass;
        glass.name = "Glass";
        glass.alphaMode = "BLEND";
        glass.doubleSided = true;
        glass.pbrMetallicRoughness.baseColorFactor = {1.0, 1.0, 1.0, 0.5};
        model.materials.push_back(glass);

        // Parent: at (1, 2, 3), turned 90 degrees about +Y, scaled 2; child: moved 1 along +X
        // by a matrix.
        tinygltf::Node parent;
        parent.name = "Parent";
        parent.translation = {1, 2, 3};
        parent.rotation = {0, 0.70710678, 0, 0.70710678};
        parent.scale = {2, 2, 2};
        parent.children = {1};
        tinygltf::Node child;
        child.name = "Child";
        child.mesh = 0;
        child.matrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1};
        model.nodes = {parent, child};
        tinygltf::Scene scene;
        scene.nodes = {0};
        model.scenes.push_back(scene);
        model.defaultScene = 0;
    }

    std::vector<std::uint8_t> write(bool binary = true) const {
        tinygltf::TinyGLTF writer;
        std::ostringstream out;
        writer.WriteGltfSceneToStream(&model, out, false, binary);
        const std::string s = out.str();
        return {s.begin(), s.end()};
    }
};

}  // namespace sky::test
