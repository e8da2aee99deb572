// The meshes of a glTF file: every accessor is checked against its buffer view and buffer
// before a byte is read, so a damaged file is refused with the place of the fault instead of
// reading past the end of its data.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

#include "platform/render/GltfAxes.h"
#include "platform/render/GltfInternal.h"

namespace sky::gltfload {
namespace {

// Used only to word error messages, so an unlisted value gives a phrase that still fits the
// sentence instead of a null pointer.
const char* componentName(int type) {
    switch (type) {
        case TINYGLTF_COMPONENT_TYPE_BYTE:
            return "BYTE";
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return "UNSIGNED_BYTE";
        case TINYGLTF_COMPONENT_TYPE_SHORT:
            return "SHORT";
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
            return "UNSIGNED_SHORT";
        case TINYGLTF_COMPONENT_TYPE_INT:
            return "INT";
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
            return "UNSIGNED_INT";
        case TINYGLTF_COMPONENT_TYPE_FLOAT:
            return "FLOAT";
        default:
            return "an unknown component type";
    }
}

// Size in bytes of one component. The 0 for other types does not reach the size arithmetic in
// openAccessor, because each Want in use lists only types known here and the component check comes
// first.
int componentBytes(int type) {
    switch (type) {
        case TINYGLTF_COMPONENT_TYPE_BYTE:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return 1;
        case TINYGLTF_COMPONENT_TYPE_SHORT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
            return 2;
        case TINYGLTF_COMPONENT_TYPE_INT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
        case TINYGLTF_COMPONENT_TYPE_FLOAT:
            return 4;
        default:
            return 0;
    }
}

// Components per element, so that bytes per element is this times componentBytes: a VEC3 of floats
// is 3 * 4 = 12.
int typeComponents(int type) {
    switch (type) {
        case TINYGLTF_TYPE_SCALAR:
            return 1;
        case TINYGLTF_TYPE_VEC2:
            return 2;
        case TINYGLTF_TYPE_VEC3:
            return 3;
        case TINYGLTF_TYPE_VEC4:
            return 4;
        default:
            return 0;  // matrices never describe vertices or indices
    }
}

/// One accessor's elements, checked to lie inside their buffer.
struct Stream {
    const std::uint8_t* base = nullptr;  ///< null: every element is zero
    std::size_t stride = 0;
    std::size_t count = 0;
    int componentType = 0;
    int components = 0;
    bool normalized = false;

    // Reads component c of element i as a float. Integers are scaled to 0..1, or -1..1 when
    // signed, without looking at the normalized flag; openAccessor makes sure of that flag when
    // the Want asks for it.
    float get(std::size_t i, int c) const {
        if (!base) return 0.0f;
        const std::uint8_t* p =
            base + i * stride +
            static_cast<std::size_t>(c) * static_cast<std::size_t>(componentBytes(componentType));
        switch (componentType) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT: {
                float f;
                // Copied byte by byte with memcpy because nothing checks that the offset and
                // stride leave p aligned for a float; the wider integers below are read the same
                // way.
                std::memcpy(&f, p, 4);
                return f;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                return static_cast<float>(*p) / 255.0f;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                std::uint16_t v;
                std::memcpy(&v, p, 2);
                return static_cast<float>(v) / 65535.0f;
            }
            case TINYGLTF_COMPONENT_TYPE_BYTE: {
                const auto v = static_cast<std::int8_t>(*p);
                // Signed types have one more negative value than positive ones: -128 / 127 is
                // about -1.008, so it is clamped to -1, while 127 gives exactly 1.
                return std::max(static_cast<float>(v) / 127.0f, -1.0f);
            }
            case TINYGLTF_COMPONENT_TYPE_SHORT: {
                std::int16_t v;
                std::memcpy(&v, p, 2);
                return std::max(static_cast<float>(v) / 32767.0f, -1.0f);
            }
            default:
                return 0.0f;
        }
    }

    // Reads element i as a whole number, without the scaling that get applies. It suits scalar
    // accessors, since it looks only at the first component.
    std::uint32_t index(std::size_t i) const {
        if (!base) return 0;
        const std::uint8_t* p = base + i * stride;
        switch (componentType) {
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                return *p;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                std::uint16_t v;
                std::memcpy(&v, p, 2);
                return v;
            }
            // The index accessor is opened for unsigned 8, 16 and 32-bit types only, so what
            // arrives here is the 32-bit one.
            default: {
                std::uint32_t v;
                std::memcpy(&v, p, 4);
                return v;
            }
        }
    }
};

/// What an attribute may hold: its element types and component types.
struct Want {
    std::vector<int> types;
    std::vector<int> components;
    bool normalizedIntegers = false;  ///< integer components must be flagged normalized
};

// Checks an accessor from the outside in: its number, its types, its count, then its buffer view,
// the buffer and the byte range. Each step relies on those before it, so the order matters. `out`
// may be used only when this returns true. `maxCount` is the room the caller has left, and `where`
// begins each message so that the fault can be found.
bool openAccessor(Context& ctx, int index, const std::string& where, const Want& want,
                  std::size_t maxCount, Stream& out) {
    const tinygltf::Model& m = ctx.src;
    if (index < 0 || static_cast<std::size_t>(index) >= m.accessors.size())
        return ctx.fail(where + ": accessor " + std::to_string(index) +
                        " does not exist (the file has " + std::to_string(m.accessors.size()) +
                        ")");
    const tinygltf::Accessor& a = m.accessors[static_cast<std::size_t>(index)];
    const std::string acc = where + ": accessor " + std::to_string(index);
    if (a.sparse.isSparse) return ctx.fail(acc + " is sparse, which the game does not read");
    bool typeOk = false;
    // The constants are compared against short lists, so an empty list in a Want would refuse
    // every accessor.
    for (int t : want.types) typeOk = typeOk || t == a.type;
    if (!typeOk) return ctx.fail(acc + " has the wrong element type " + std::to_string(a.type));
    bool compOk = false;
    for (int c : want.components) compOk = compOk || c == a.componentType;
    if (!compOk)
        return ctx.fail(acc + " has the wrong component type (" + componentName(a.componentType) +
                        ")");
    // Floats pass with or without the flag. Integers need it because Stream::get divides them by
    // their largest value, which would be wrong for plain whole numbers.
    if (want.normalizedIntegers && a.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT &&
        !a.normalized)
        return ctx.fail(acc + " holds integers that are not marked normalized");
    if (a.count > maxCount)
        return ctx.fail(acc + " has " + std::to_string(a.count) + " elements, more than the " +
                        std::to_string(maxCount) + " allowed");
    // Reset first, so that a null base is what remains when the accessor has no buffer view.
    out = Stream{};
    out.count = a.count;
    out.componentType = a.componentType;
    out.components = typeComponents(a.type);
    out.normalized = a.normalized;
    const std::size_t element = static_cast<std::size_t>(componentBytes(a.componentType)) *
                                static_cast<std::size_t>(out.components);
    // The count stays set, so callers still compare it with the number of positions, and get then
    // answers 0 for each element. Indices are the exception: readPrimitive refuses an index stream
    // without a base.
    if (a.bufferView < 0) return true;  // no data: zeros, as the format says
    if (static_cast<std::size_t>(a.bufferView) >= m.bufferViews.size())
        return ctx.fail(acc + " names buffer view " + std::to_string(a.bufferView) +
                        ", which does not exist");
    const tinygltf::BufferView& v = m.bufferViews[static_cast<std::size_t>(a.bufferView)];
    const std::string view = acc + ", buffer view " + std::to_string(a.bufferView);
    if (v.buffer < 0 || static_cast<std::size_t>(v.buffer) >= m.buffers.size())
        return ctx.fail(view + " names buffer " + std::to_string(v.buffer) +
                        ", which does not exist");
    const std::vector<unsigned char>& data = m.buffers[static_cast<std::size_t>(v.buffer)].data;
    // Written as a subtraction because byteOffset + byteLength could wrap round for huge values.
    // The first test keeps the subtraction from wrapping as well. With a buffer of 100 bytes, an
    // offset of 90 and a length of 20, 20 > 10 refuses the view.
    if (v.byteOffset > data.size() || v.byteLength > data.size() - v.byteOffset)
        return ctx.fail(view + " runs past the end of its buffer (" + std::to_string(v.byteOffset) +
                        " + " + std::to_string(v.byteLength) + " bytes of " +
                        std::to_string(data.size()) + ")");
    // A stride of 0 means the elements are packed end to end. Otherwise it may exceed the element
    // size, as when positions and normals are interleaved in one view.
    const std::size_t stride = v.byteStride != 0 ? v.byteStride : element;
    // A stride below the element size would make neighbours overlap; 252 is the largest stride the
    // format allows.
    if (stride < element || stride > 252)
        return ctx.fail(view + " has a byte stride of " + std::to_string(v.byteStride) + " for " +
                        std::to_string(element) + "-byte elements");
    // An empty accessor needs no bytes, and count - 1 would wrap round for it.
    if (a.count > 0) {
        // count <= maxCount keeps the product far from overflowing.
        const std::size_t need = a.byteOffset + (a.count - 1) * stride + element;
        // byteOffset is tested by itself too, since a huge one could wrap the sum in `need` to a
        // small number that passes.
        if (a.byteOffset > v.byteLength || need > v.byteLength)
            return ctx.fail(acc + " is too short for its data: it needs " + std::to_string(need) +
                            " bytes of buffer view " + std::to_string(a.bufferView) +
                            ", which has " + std::to_string(v.byteLength));
    }
    out.base = data.data() + v.byteOffset + a.byteOffset;
    out.stride = stride;
    return true;
}

/// Smooth normals for the vertices [first, end) from the triangles that use them.
void smoothNormals(const std::vector<Vec3>& p, const std::vector<std::uint32_t>& tris,
                   std::size_t first, std::size_t end, std::vector<Vec3>& n) {
    // The sums below need to start from zero.
    for (std::size_t i = first; i < end; ++i) n[i] = Vec3(0.0f);
    for (std::size_t t = 0; t + 2 < tris.size(); t += 3) {
        const std::uint32_t a = tris[t], b = tris[t + 1], c = tris[t + 2];
        // Clockwise fronts: cross(b - a, c - a) points out of the front face.
        const Vec3 f = glm::cross(p[b] - p[a], p[c] - p[a]);
        n[a] += f, n[b] += f, n[c] += f;
    }
    for (std::size_t i = first; i < end; ++i) {
        const float len = glm::length(n[i]);
        // A vertex that no triangle uses, or whose faces cancel out, has no direction to scale;
        // dividing by its length would give NaN, so it points up instead.
        n[i] = len > 1e-12f ? n[i] / len : kWorldUp;
    }
}

// The vertices of one mesh, gathered over its primitives. The four arrays grow together, one entry
// each per vertex, so that one index fits them all. Attributes that a primitive lacks are filled
// with stand-by values to keep this so.
struct Built {
    std::vector<Vec3> positions, normals;
    std::vector<Vec2> uv;
    std::vector<Color> colors;
    bool anyColor = false;
};

// Appends the primitive's vertices to `b`, or reuses those of an earlier primitive, and writes its
// triangles to `tris` as indices into the whole mesh. `tris` must come in empty, because the
// winding flip and the size check run over all of it. `meshIndices` counts the indices of the
// earlier primitives. On false `b` may be half filled, and the caller drops the whole mesh.
bool readPrimitive(Context& ctx, const tinygltf::Primitive& prim, const std::string& where,
                   Built& b, std::map<std::vector<int>, std::size_t>& shared,
                   std::size_t meshIndices, std::vector<std::uint32_t>& tris) {
    const GltfLimits& lim = ctx.limits;
    // A negative mode means the file gave none, and the format's default is a triangle list.
    const int mode = prim.mode < 0 ? TINYGLTF_MODE_TRIANGLES : prim.mode;
    if (mode != TINYGLTF_MODE_TRIANGLES && mode != TINYGLTF_MODE_TRIANGLE_STRIP &&
        mode != TINYGLTF_MODE_TRIANGLE_FAN) {
        ctx.warn(where + " draws points or lines, which the game does not show");
        // Returns true with `tris` empty, so the caller still adds a sub-mesh and a material and
        // the later primitives keep their numbers.
        return true;
    }
    auto attribute = [&](const char* key) {
        auto it = prim.attributes.find(key);
        // An absent attribute becomes -1, which both the has-flags and the sharing key rely on.
        return it == prim.attributes.end() ? -1 : it->second;
    };
    const int posIndex = attribute("POSITION");
    if (posIndex < 0) return ctx.fail(where + " has no POSITION attribute");
    const int normIndex = attribute("NORMAL"), uvIndex = attribute("TEXCOORD_0"),
              colIndex = attribute("COLOR_0");
    // The min keeps this unsigned subtraction from wrapping. With a limit of 1048576 and 1000000
    // vertices already read, 48576 more fit.
    const std::size_t room =
        lim.maxVerticesPerMesh - std::min(lim.maxVerticesPerMesh, b.positions.size());

    // Primitives that read the same vertex accessors share their vertices.
    const std::vector<int> key{posIndex, normIndex, uvIndex, colIndex};
    // Where new vertices would start; replaced below when an earlier primitive already read the
    // same ones. The -1 of an absent attribute is part of the key, so primitives with and without
    // normals do not share.
    std::size_t base = b.positions.size();
    std::size_t count = 0;
    auto found = shared.find(key);
    Stream pos;
    // Opened even when the vertices are shared, because the index check below needs the count. The
    // limit is the whole mesh's and not `room`, since shared vertices take no new space and a full
    // mesh may still reuse them.
    if (!openAccessor(ctx, posIndex, where + ", POSITION",
                      {{TINYGLTF_TYPE_VEC3}, {TINYGLTF_COMPONENT_TYPE_FLOAT}},
                      lim.maxVerticesPerMesh, pos))
        return false;
    if (found == shared.end() && pos.count > room)
        return ctx.fail(where + " brings its mesh to more than " +
                        std::to_string(lim.maxVerticesPerMesh) + " vertices");
    count = pos.count;
    if (found != shared.end()) {
        base = found->second;
    } else {
        Stream nrm, tex, col;
        const bool hasN = normIndex >= 0, hasUv = uvIndex >= 0, hasC = colIndex >= 0;
        if (hasN &&
            !openAccessor(ctx, normIndex, where + ", NORMAL",
                          {{TINYGLTF_TYPE_VEC3}, {TINYGLTF_COMPONENT_TYPE_FLOAT}}, room, nrm))
            return false;
        if (hasUv &&
            !openAccessor(ctx, uvIndex, where + ", TEXCOORD_0",
                          {{TINYGLTF_TYPE_VEC2},
                           {TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE,
                            TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT},
                           true},
                          room, tex))
            return false;
        if (hasC &&
            !openAccessor(ctx, colIndex, where + ", COLOR_0",
                          {{TINYGLTF_TYPE_VEC3, TINYGLTF_TYPE_VEC4},
                           {TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE,
                            TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT},
                           true},
                          room, col))
            return false;
        // The loop below reads every stream up to the number of positions with no further check,
        // so a shorter one would be read past its end. A longer one is refused too, as its
        // elements would match no vertex.
        for (const auto& [what, s, has] :
             {std::tuple{"NORMAL", &nrm, hasN}, std::tuple{"TEXCOORD_0", &tex, hasUv},
              std::tuple{"COLOR_0", &col, hasC}})
            if (has && s->count != count)
                return ctx.fail(where + ": " + what + " has " + std::to_string(s->count) +
                                " elements for " + std::to_string(count) + " positions");
        b.positions.reserve(base + count);
        for (std::size_t i = 0; i < count; ++i) {
            const Vec3 p(pos.get(i, 0), pos.get(i, 1), pos.get(i, 2));
            // One NaN or infinity would spread through smoothNormals to the normals of every
            // vertex that shares a triangle with this one.
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
                return ctx.fail(where + ": position " + std::to_string(i) +
                                " is not a finite number");
            b.positions.push_back(gltf::MirrorPoint(p));
            Vec3 n(0.0f);
            if (hasN) {
                n = Vec3(nrm.get(i, 0), nrm.get(i, 1), nrm.get(i, 2));
                const float len = glm::length(n);
                // A zero or non-finite normal cannot be scaled to length 1, so it becomes the up
                // direction. This also covers a NORMAL accessor without a buffer view, which reads
                // as zeros.
                n = std::isfinite(len) && len > 1e-12f ? gltf::MirrorPoint(n / len) : kWorldUp;
            }
            // Without a NORMAL attribute this is a zero that smoothNormals overwrites once the
            // triangles are known.
            b.normals.push_back(n);
            b.uv.push_back(hasUv ? gltf::FlipUv(Vec2(tex.get(i, 0), tex.get(i, 1))) : Vec2(0.0f));
            Color c(1.0f);
            if (hasC) {
                // Vertex colours are stored in linear light; the shaders take them as picked.
                c = Color(linearToSrgb(col.get(i, 0)), linearToSrgb(col.get(i, 1)),
                          linearToSrgb(col.get(i, 2)), col.components == 4 ? col.get(i, 3) : 1.0f);
                // One coloured primitive is enough to give the mesh a colour array; vertices of
                // primitives without colours stay white in it.
                b.anyColor = true;
            }
            b.colors.push_back(c);
        }
        // Recorded only once all the vertices have been read, with the place of the first one.
        // That is enough for a later primitive, which gets the count from its own POSITION
        // accessor.
        shared.emplace(key, base);
    }

    // Indices, local to this primitive's vertices, then as triangles of the mesh.
    std::vector<std::uint32_t> local;
    if (prim.indices >= 0) {
        Stream idx;
        // The same clamped subtraction as for vertices, now against the indices of the primitives
        // before this one.
        const std::size_t roomIdx =
            lim.maxIndicesPerMesh - std::min(lim.maxIndicesPerMesh, meshIndices);
        if (!openAccessor(
                ctx, prim.indices, where + ", indices",
                {{TINYGLTF_TYPE_SCALAR},
                 {TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                  TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT}},
                roomIdx, idx))
            return false;
        // Read as zeros, the indices would all name vertex 0 and each triangle would collapse to a
        // point.
        if (!idx.base) return ctx.fail(where + ": the index accessor has no buffer view");
        local.reserve(idx.count);
        for (std::size_t i = 0; i < idx.count; ++i) {
            const std::uint32_t v = idx.index(i);
            // Checked before `base` is added: with 4 vertices starting at 10, an index of 4 would
            // become 14 and could quietly reach into the next primitive's vertices.
            if (v >= count)
                return ctx.fail(where + ": index " + std::to_string(i) + " is " +
                                std::to_string(v) + ", out of range for its " +
                                std::to_string(count) + " vertices");
            local.push_back(v);
        }
    } else {
        // Without indices the vertices are drawn in the order they are stored, as if the indices
        // were 0, 1, 2 and so on. The limit is tested before the list is filled.
        if (meshIndices + count > lim.maxIndicesPerMesh)
            return ctx.fail(where + " has too many vertices to draw");
        for (std::size_t i = 0; i < count; ++i) local.push_back(static_cast<std::uint32_t>(i));
    }
    // Turns a position in the local list into a vertex of the whole mesh.
    const auto at = [&](std::size_t i) { return static_cast<std::uint32_t>(base + local[i]); };
    if (mode == TINYGLTF_MODE_TRIANGLES) {
        // Only lists need whole triples. In a strip or fan each index after the second adds a
        // triangle, and fewer than three indices give none.
        if (local.size() % 3 != 0)
            return ctx.fail(where + " has " + std::to_string(local.size()) +
                            " indices, which is not a whole number of triangles");
        for (std::size_t i = 0; i < local.size(); ++i) tris.push_back(at(i));
    } else if (mode == TINYGLTF_MODE_TRIANGLE_STRIP) {
        // For the indices 0, 1, 2, 3 this gives (0, 1, 2) and then (2, 1, 3), so both face the
        // same way.
        for (std::size_t i = 2; i < local.size(); ++i) {
            // Every second triangle of a strip runs the other way round.
            if (i % 2 == 0)
                tris.insert(tris.end(), {at(i - 2), at(i - 1), at(i)});
            else
                tris.insert(tris.end(), {at(i - 1), at(i - 2), at(i)});
        }
    } else {
        // All triangles of a fan share the first vertex: 0, 1, 2, 3 gives (0, 1, 2) and (0, 2, 3).
        for (std::size_t i = 2; i < local.size(); ++i)
            tris.insert(tris.end(), {at(0), at(i - 1), at(i)});
    }
    // Done once, after all three modes have become plain triangles in the file's own winding, and
    // before smoothNormals, which counts on clockwise fronts.
    for (std::size_t i = 0; i + 2 < tris.size(); i += 3)
        gltf::FlipWinding(tris[i], tris[i + 1], tris[i + 2]);
    // Tested again after expansion because strips and fans grow: 1000 indices become 998
    // triangles, or 2994 indices.
    if (meshIndices + tris.size() > lim.maxIndicesPerMesh)
        return ctx.fail(where + " has too many triangles for one mesh (at most " +
                        std::to_string(lim.maxIndicesPerMesh / 3) + ")");
    if (normIndex < 0 && found == shared.end())
        smoothNormals(b.positions, tris, base, base + count, b.normals);
    return true;
}

}  // namespace

// Builds one GltfMesh per mesh of the file, in order. The materials must already be in
// ctx.out.materials, because primitives pick theirs from it by number. It stops at the first
// fault, and meshes finished before that stay in ctx.out.
bool readMeshes(Context& ctx) {
    const tinygltf::Model& m = ctx.src;
    if (m.meshes.size() > static_cast<std::size_t>(ctx.limits.maxMeshes))
        return ctx.fail("has " + std::to_string(m.meshes.size()) + " meshes, more than the " +
                        std::to_string(ctx.limits.maxMeshes) + " allowed");
    // Made once and shared by every primitive that names no material, so changing it would change
    // them all.
    auto fallback = std::make_shared<Material>("Standard");
    fallback->name = "glTF default";
    // The format's default material: white, fully metallic and fully rough.
    fallback->setFloat("_Metallic", 1.0f);
    // Glossiness runs opposite to roughness, so fully rough is 0.
    fallback->setFloat("_Glossiness", 0.0f);
    for (std::size_t mi = 0; mi < m.meshes.size(); ++mi) {
        const tinygltf::Mesh& src = m.meshes[mi];
        const std::string meshWhere = label("mesh", mi, src.name);
        if (src.primitives.empty()) return ctx.fail(meshWhere + " has no primitives");
        if (src.primitives.size() > static_cast<std::size_t>(ctx.limits.maxPrimitivesPerMesh))
            return ctx.fail(meshWhere + " has " + std::to_string(src.primitives.size()) +
                            " primitives, more than the " +
                            std::to_string(ctx.limits.maxPrimitivesPerMesh) + " allowed");
        if (!src.weights.empty() ||
            std::any_of(src.primitives.begin(), src.primitives.end(),
                        [](const tinygltf::Primitive& p) { return !p.targets.empty(); }))
            ctx.warn(meshWhere + " has morph targets, which the game does not play; drawn at rest");
        Built b;
        // Lives as long as `b` and no longer: its values are positions in the vertex arrays of
        // this one mesh.
        std::map<std::vector<int>, std::size_t> shared;
        auto mesh =
            std::make_shared<Mesh>(src.name.empty() ? "mesh " + std::to_string(mi) : src.name);
        GltfMesh out;
        // Running total over the primitives, so that the index limit holds for the mesh as a
        // whole.
        std::size_t indices = 0;
        for (std::size_t pi = 0; pi < src.primitives.size(); ++pi) {
            const tinygltf::Primitive& prim = src.primitives[pi];
            std::vector<std::uint32_t> tris;
            if (!readPrimitive(ctx, prim, meshWhere + ", primitive " + std::to_string(pi), b,
                               shared, indices, tris))
                return false;
            // Must come before the move on the next line, which leaves `tris` without its
            // contents.
            indices += tris.size();
            mesh->setTriangles(std::move(tris), static_cast<int>(pi));
            std::shared_ptr<Material> mat = fallback;
            // A negative number means that the primitive names no material, which keeps the
            // fallback; a number past the end is a fault in the file.
            if (prim.material >= 0) {
                if (static_cast<std::size_t>(prim.material) >= ctx.out.materials.size())
                    return ctx.fail(meshWhere + ", primitive " + std::to_string(pi) +
                                    " names material " + std::to_string(prim.material) +
                                    ", which does not exist");
                mat = ctx.out.materials[static_cast<std::size_t>(prim.material)];
            }
            // Added for each primitive, even one that draws nothing, so that material i belongs to
            // sub-mesh i.
            out.materials.push_back(std::move(mat));
        }
        // Handed over only after the last primitive, since each one may still append to these
        // arrays.
        mesh->setVertices(std::move(b.positions));
        mesh->setNormals(std::move(b.normals));
        mesh->setUv(std::move(b.uv));
        // Left out when no primitive had colours, so the mesh does not carry an array of plain
        // white.
        if (b.anyColor) mesh->setColors(std::move(b.colors));
        mesh->recalculateBounds();
        out.mesh = std::move(mesh);
        ctx.out.meshes.push_back(std::move(out));
    }
    return true;
}

}  // namespace sky::gltfload
