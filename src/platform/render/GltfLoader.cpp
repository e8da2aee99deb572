// Reading a glTF file: the container and the JSON are checked here before the glTF library
// parses them (it trusts some offsets it should not), the library is kept away from the file
// system (a model is one self-contained file), and the node tree is checked and converted to
// our axes. Meshes and materials have files of their own.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <glm/gtc/type_ptr.hpp>
#include <nlohmann/json.hpp>

#include "platform/render/GltfAxes.h"
#include "platform/render/GltfInternal.h"

namespace sky {
namespace {

using gltfload::Context;
using gltfload::label;

// Turns glTF bytes, either the binary container or plain JSON text, into a GltfModel, or gives
// null with one error message. LoadGltfFile reads the bytes and hands them to LoadGltfMemory,
// which checks the container and the picture views, lets tinygltf parse with its file access
// replaced by refusing callbacks, and then runs readModel over the result. readModel keeps a fixed
// order, materials, meshes, nodes, roots, tree check, because later steps index what earlier ones
// filled. A Context carries the source, the output, the limits, the warnings and the first error
// through those steps.
constexpr std::uint32_t kMagic = 0x46546C67;      // "glTF"
constexpr std::uint32_t kChunkJson = 0x4E4F534A;  // "JSON"
constexpr std::uint32_t kChunkBin = 0x004E4942;   // "BIN\0"

// Puts the number together lowest byte first, so the result depends neither on the machine's byte
// order nor on p being aligned. The caller must have four bytes there: 02 00 00 00 gives 2.
std::uint32_t readU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

/// The container of a .glb: header, JSON chunk, optional binary chunk. Gives the JSON text
/// and the number of bytes the file declares.
bool checkBinary(const std::uint8_t* bytes, std::size_t size, std::string& json,
                 std::size_t& length, std::string& error) {
    // 20 bytes are the 12-byte file header plus the 8-byte header of the first chunk. With that
    // many present, the reads at offsets 4, 8, 12 and 16 below stay inside the buffer.
    if (size < 20) {
        error =
            "the file is " + std::to_string(size) + " bytes, too short for a binary glTF header";
        return false;
    }
    const std::uint32_t version = readU32(bytes + 4);
    if (version != 2) {
        error = "glTF version " + std::to_string(version) + "; the game reads version 2";
        return false;
    }
    // From here on the declared length, not the buffer size, bounds the chunks. A length smaller
    // than size passes, and LoadGltfMemory warns about the bytes left over.
    length = readU32(bytes + 8);
    if (length > size) {
        error = "the file is cut short: its header says " + std::to_string(length) +
                " bytes, it has " + std::to_string(size);
        return false;
    }
    // Must come before the subtraction below: with a length under 20, length - 20 would wrap round
    // to a huge number and let an oversized JSON chunk through.
    if (length < 20) {
        error = "its header gives a length of " + std::to_string(length) +
                " bytes, too short for any content";
        return false;
    }
    const std::uint32_t jsonLength = readU32(bytes + 12);
    if (readU32(bytes + 16) != kChunkJson) {
        error = "the first chunk is not the JSON chunk";
        return false;
    }
    if (jsonLength == 0 || jsonLength > length - 20) {
        error = "the JSON chunk (" + std::to_string(jsonLength) +
                " bytes) runs past the end of the file";
        return false;
    }
    // Where the second chunk would start. With a length of 100 and 40 bytes of JSON this is 60,
    // which leaves 40 bytes: 8 for the chunk header and at most 32 for the binary data. When it
    // equals length there is no second chunk, which is allowed.
    const std::size_t afterJson = 20 + static_cast<std::size_t>(jsonLength);
    if (afterJson < length) {
        if (length - afterJson < 8) {
            error = "the file ends inside the header of its second chunk";
            return false;
        }
        const std::uint32_t binLength = readU32(bytes + afterJson);
        if (readU32(bytes + afterJson + 4) != kChunkBin) {
            error = "the second chunk is not the binary chunk";
            return false;
        }
        // The subtraction cannot wrap, since at least 8 bytes were found to be left. Adding
        // binLength to the offset instead could overflow where size_t has 32 bits.
        if (binLength > length - afterJson - 8) {
            error = "the binary chunk (" + std::to_string(binLength) +
                    " bytes) runs past the end of the file";
            return false;
        }
    }
    json.assign(reinterpret_cast<const char*>(bytes + 20), jsonLength);
    return true;
}

// Looks a key up without throwing: null when j is not an object or lacks the key. The pointer goes
// into j, so it holds only while j lives unchanged.
const nlohmann::json* member(const nlohmann::json& j, const char* key) {
    if (!j.is_object()) return nullptr;
    auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}

// Takes a null pointer too, so the result of member can be passed straight in. The JSON parser
// marks whole numbers without a minus sign as unsigned, so -1 and 2.0 are refused. On refusal out
// keeps the value the caller gave it.
bool index(const nlohmann::json* j, std::size_t& out) {
    if (!j || !j->is_number_unsigned()) return false;
    out = j->get<std::size_t>();
    return true;
}

/// What the glTF library would read unchecked: pictures whose buffer view lies outside its
/// buffer. Everything else it reads is checked again where our loader uses it.
bool checkJson(const std::string& text, std::string& error) {
    nlohmann::json root;
    try {
        root = nlohmann::json::parse(text);
    } catch (const std::exception& e) {
        error = std::string("the JSON cannot be read: ") + e.what();
        return false;
    }
    if (!root.is_object()) {
        error = "the JSON is not an object";
        return false;
    }
    // One entry per buffer, in file order, so a buffer's index finds its length. SIZE_MAX marks a
    // buffer without a usable byteLength; a view into it counts as outside.
    std::vector<std::size_t> bufferLengths;
    if (const auto* buffers = member(root, "buffers"); buffers && buffers->is_array())
        for (const auto& b : *buffers) {
            std::size_t n = 0;
            bufferLengths.push_back(index(member(b, "byteLength"), n) ? n : SIZE_MAX);
        }
    // One entry per view, even for a view with a bad buffer index, so that positions match the
    // numbers the images use. A bad view is no error by itself; it becomes one when an image names
    // it.
    std::vector<bool> viewInside;
    if (const auto* views = member(root, "bufferViews"); views && views->is_array())
        for (std::size_t i = 0; i < views->size(); ++i) {
            const auto& v = (*views)[i];
            std::size_t buffer = 0, offset = 0, length = 0;
            if (!index(member(v, "buffer"), buffer) || buffer >= bufferLengths.size()) {
                viewInside.push_back(false);
                continue;
            }
            if (const auto* o = member(v, "byteOffset")) index(o, offset);
            index(member(v, "byteLength"), length);
            const std::size_t have = bufferLengths[buffer];
            // Comparing the offset first keeps have - offset from wrapping. With a buffer of 100
            // bytes, offset 90 and length 20, the last test is 20 <= 10 and the view is outside.
            viewInside.push_back(have != SIZE_MAX && offset <= have && length <= have - offset);
        }
    if (const auto* images = member(root, "images"); images && images->is_array())
        for (std::size_t i = 0; i < images->size(); ++i) {
            const auto* view = member((*images)[i], "bufferView");
            if (!view) continue;
            std::size_t v = 0;
            if (!index(view, v) || v >= viewInside.size()) {
                error = "image " + std::to_string(i) + " names a buffer view that does not exist";
                return false;
            }
            if (!viewInside[v]) {
                error = "image " + std::to_string(i) + ": buffer view " + std::to_string(v) +
                        " lies outside its buffer";
                return false;
            }
        }
    return true;
}

// The library hands every embedded picture to this instead of its own decoder; the bytes are
// kept and decoded later by the game's PNG reader.
bool keepEncoded(tinygltf::Image* image, const int, std::string*, std::string*, int, int,
                 const unsigned char* bytes, int size, void*) {
    // An empty vector is what Pictures::get later takes as a picture without data. Returning true
    // either way keeps the parse going, so a bad picture costs a texture and not the model.
    if (bytes && size > 0) image->image.assign(bytes, bytes + size);
    image->as_is = true;
    return true;
}

// A model is one file: the library may not open others.
bool noFileExists(const std::string&, void*) {
    return false;
}
std::string samePath(const std::string& p, void*) {
    return p;
}
// The message ends in a space because more text may be appended to the same string; oneLine cuts
// off the last space before the report gets it.
bool noFileRead(std::vector<unsigned char>*, std::string* err, const std::string& path, void*) {
    if (err)
        *err +=
            "\"" + path + "\" is a separate file; the game reads models whose data is embedded. ";
    return false;
}
bool noFileWrite(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err += "writing is not allowed here. ";
    return false;
}

/// The library's messages are lines; ours are one line.
std::string oneLine(std::string s) {
    // Line breaks become spaces first, so trailing ones fall to the trimming loop as well:
    // "a\nb\n" ends as "a b".
    for (char& c : s)
        if (c == '\n' || c == '\r') c = ' ';
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// True for an empty list, so a transform part the file leaves out passes. How many numbers there
// are is checked separately in readNode.
bool finite(const std::vector<double>& v) {
    return std::all_of(v.begin(), v.end(), [](double d) { return std::isfinite(d); });
}

bool readNode(Context& ctx, std::size_t i, GltfNode& out) {
    const tinygltf::Node& n = ctx.src.nodes[i];
    const std::string where = label("node", i, n.name);
    out.name = n.name.empty() ? "node " + std::to_string(i) : n.name;
    if (!finite(n.matrix) || !finite(n.translation) || !finite(n.rotation) || !finite(n.scale))
        return ctx.fail(where + " has a transform that is not made of finite numbers");
    if (!n.matrix.empty()) {
        if (n.matrix.size() != 16)
            return ctx.fail(where + " has a matrix of " + std::to_string(n.matrix.size()) +
                            " numbers");
        float f[16];
        for (int k = 0; k < 16; ++k)
            f[k] = static_cast<float>(n.matrix[static_cast<std::size_t>(k)]);
        // The mirror is applied to the whole matrix before it is split up, so the position,
        // rotation and scale taken from m are already in our axes: a translation of (2, 0, 5)
        // comes out as (-2, 0, 5).
        const glm::mat4 m =
            gltf::MirrorMatrix(glm::make_mat4(f));  // column-major, as glTF stores it
        // The first three columns are where the unit axes land. Their lengths are the scale
        // factors, and what remains after dividing those out is the rotation.
        Vec3 axis[3] = {Vec3(m[0]), Vec3(m[1]), Vec3(m[2])};
        Vec3 scale(glm::length(axis[0]), glm::length(axis[1]), glm::length(axis[2]));
        // Written as a negated "greater than" so that NaN fails too. A length near zero would
        // spoil the division below.
        if (!(scale.x > 1e-8f && scale.y > 1e-8f && scale.z > 1e-8f))
            return ctx.fail(where + " has a matrix that flattens it to nothing");
        // A quaternion holds a turn but not a mirror, so a negative determinant has to go into the
        // scale. Columns (-2,0,0), (0,1,0), (0,0,1) have lengths 2, 1, 1 and determinant -2:
        // scale.x becomes -2, the division turns the first axis into (1,0,0), and the rotation is
        // the identity.
        if (glm::determinant(glm::mat3(m)) < 0) scale.x = -scale.x;  // a mirror: keep it on X
        for (int k = 0; k < 3; ++k) axis[k] /= scale[k];
        // The axes have length 1 by now, so each dot product is the cosine of the angle between
        // two of them, and 0 at a right angle.
        const float shear = std::abs(glm::dot(axis[0], axis[1])) +
                            std::abs(glm::dot(axis[1], axis[2])) +
                            std::abs(glm::dot(axis[0], axis[2]));
        if (shear > 1e-3f) ctx.warn(where + " has a sheared matrix; the shear is dropped");
        // The bottom row of a plain placement is 0, 0, 0, 1. In glm the first index is the column,
        // so m[k][3] runs along that row.
        if (std::abs(m[0][3]) + std::abs(m[1][3]) + std::abs(m[2][3]) + std::abs(m[3][3] - 1.0f) >
            1e-4f)
            return ctx.fail(where +
                            " has a matrix with a projection, which is not a node's placement");
        out.position = Vec3(m[3]);
        out.scale = scale;
        out.rotation = glm::quat_cast(glm::mat3(axis[0], axis[1], axis[2]));
        out.rotation = glm::normalize(out.rotation);
    } else {
        if (!n.translation.empty()) {
            if (n.translation.size() != 3)
                return ctx.fail(where + " has a translation that is not 3 numbers");
            out.position =
                gltf::MirrorPoint(Vec3(n.translation[0], n.translation[1], n.translation[2]));
        }
        if (!n.rotation.empty()) {
            if (n.rotation.size() != 4)
                return ctx.fail(where + " has a rotation that is not 4 numbers");
            // glTF stores x, y, z, w.
            Quat q(static_cast<float>(n.rotation[3]), static_cast<float>(n.rotation[0]),
                   static_cast<float>(n.rotation[1]), static_cast<float>(n.rotation[2]));
            // Dividing by the length turns a rounded or scaled quaternion into a pure turn: (0, 0,
            // 0, 2) becomes (0, 0, 0, 1). A length near 0 gives no direction to keep and is
            // refused.
            const float len = glm::length(q);
            if (!(len > 1e-6f)) return ctx.fail(where + " has a rotation of length 0");
            out.rotation = gltf::MirrorRotation(q / len);
        }
        if (!n.scale.empty()) {
            if (n.scale.size() != 3) return ctx.fail(where + " has a scale that is not 3 numbers");
            out.scale = Vec3(n.scale[0], n.scale[1], n.scale[2]);
        }
    }
    // A negative index means the node has no mesh and is passed on as it is.
    if (n.mesh >= 0 && static_cast<std::size_t>(n.mesh) >= ctx.out.meshes.size())
        return ctx.fail(where + " names mesh " + std::to_string(n.mesh) + ", which does not exist");
    out.mesh = n.mesh;
    // Child numbers are checked here once; readModel and checkTree then use them as indices
    // without testing again.
    for (int c : n.children) {
        if (c < 0 || static_cast<std::size_t>(c) >= ctx.src.nodes.size())
            return ctx.fail(where + " names child node " + std::to_string(c) +
                            ", which does not exist");
        out.children.push_back(c);
    }
    return true;
}

/// The scene's nodes must form a tree: no node twice, no loops, bounded depth.
bool checkTree(Context& ctx, int node, int depth, std::vector<bool>& seen) {
    // Roots are at depth 1. Testing before going further down bounds the recursion whatever the
    // file holds.
    if (depth > ctx.limits.maxDepth)
        return ctx.fail("its nodes are nested more than " + std::to_string(ctx.limits.maxDepth) +
                        " deep");
    const auto i = static_cast<std::size_t>(node);
    // seen is shared by the walks from all roots, so this catches a loop, a node with two parents
    // and a node listed as two roots alike. With 0 -> 1 -> 0, the second visit to 0 fails here.
    if (seen[i])
        return ctx.fail(label("node", i, ctx.src.nodes[i].name) +
                        " appears twice in the scene (a node may have one parent only)");
    seen[i] = true;
    for (int c : ctx.out.nodes[i].children)
        if (!checkTree(ctx, c, depth + 1, seen)) return false;
    return true;
}

bool readModel(Context& ctx) {
    const tinygltf::Model& m = ctx.src;
    static const char* const kUnderstood[] = {"KHR_materials_unlit",
                                              "KHR_materials_emissive_strength"};
    // Extensions the file uses but does not require are no reason to refuse it, so they are not
    // looked at here.
    for (const std::string& ext : m.extensionsRequired)
        if (std::find(std::begin(kUnderstood), std::end(kUnderstood), ext) == std::end(kUnderstood))
            return ctx.fail("needs the extension " + ext + ", which the game does not read");
    if (m.nodes.size() > static_cast<std::size_t>(ctx.limits.maxNodes))
        return ctx.fail("has " + std::to_string(m.nodes.size()) + " nodes, more than the " +
                        std::to_string(ctx.limits.maxNodes) + " allowed");
    if (!gltfload::readMaterials(ctx) || !gltfload::readMeshes(ctx)) return false;
    // Sized up front and filled by index, so the node numbers of the file hold for children and
    // roots in the output.
    ctx.out.nodes.resize(m.nodes.size());
    for (std::size_t i = 0; i < m.nodes.size(); ++i)
        if (!readNode(ctx, i, ctx.out.nodes[i])) return false;

    if (m.scenes.empty()) {
        // No scene: every node that is nobody's child is a top-level node.
        std::vector<bool> child(m.nodes.size(), false);
        // Marks the children first and collects the rest in file order: with 0 -> 2 and a lone
        // node 1, the roots are 0 and 1.
        for (const GltfNode& n : ctx.out.nodes)
            for (int c : n.children) child[static_cast<std::size_t>(c)] = true;
        for (std::size_t i = 0; i < child.size(); ++i)
            if (!child[i]) ctx.out.roots.push_back(static_cast<int>(i));
    } else {
        // Scene 0 is read when the file names no default scene or one out of range.
        std::size_t s = 0;
        if (m.defaultScene >= 0 && static_cast<std::size_t>(m.defaultScene) < m.scenes.size())
            s = static_cast<std::size_t>(m.defaultScene);
        if (m.scenes.size() > 1)
            ctx.warn("has " + std::to_string(m.scenes.size()) + " scenes; only scene " +
                     std::to_string(s) + " is read");
        for (int r : m.scenes[s].nodes) {
            if (r < 0 || static_cast<std::size_t>(r) >= m.nodes.size())
                return ctx.fail(label("scene", s, m.scenes[s].name) + " names node " +
                                std::to_string(r) + ", which does not exist");
            ctx.out.roots.push_back(r);
        }
    }
    std::vector<bool> seen(m.nodes.size(), false);
    for (int r : ctx.out.roots)
        if (!checkTree(ctx, r, 1, seen)) return false;
    if (!m.skins.empty()) ctx.warn("has skins, which the game does not play; drawn at rest");
    if (!m.animations.empty()) ctx.warn("has animations, which the game does not play");
    return true;
}

}  // namespace

// Returns the model, or null with the reason in the report; warnings gathered on the way stay
// there in both cases. report may be null, and a local one then takes its place. What an earlier
// load left in the report is cleared first.
std::shared_ptr<GltfModel> LoadGltfMemory(const std::uint8_t* bytes, std::size_t size,
                                          const std::string& name, GltfReport* report,
                                          const GltfLimits& limits) {
    GltfReport local;
    GltfReport& r = report ? *report : local;
    r = GltfReport{};
    auto fail = [&](const std::string& why) -> std::shared_ptr<GltfModel> {
        r.error = name + ": " + why;
        return nullptr;
    };
    if (!bytes || size == 0) return fail("the file is empty");
    if (size > limits.maxFileBytes)
        return fail("the file is " + std::to_string(size) + " bytes, more than the " +
                    std::to_string(limits.maxFileBytes) + " allowed");

    std::string json;
    // Stays the full size for a text file; checkBinary sets it to the length in the header.
    std::size_t length = size;
    const bool binary = size >= 4 && readU32(bytes) == kMagic;
    std::string why;
    if (binary) {
        if (!checkBinary(bytes, size, json, length, why)) return fail(why);
        if (length < size)
            r.warnings.push_back(name + ": " + std::to_string(size - length) +
                                 " bytes after the end its header gives are ignored");
    } else {
        // A text file must open with a brace after optional white space, so another kind of file
        // gets a clear message instead of a JSON syntax error.
        std::size_t first = 0;
        while (first < size && std::isspace(bytes[first])) ++first;
        if (first == size || bytes[first] != '{')
            return fail("neither a binary glTF file (.glb) nor a glTF text file (.gltf)");
        json.assign(reinterpret_cast<const char*>(bytes), size);
    }
    if (!checkJson(json, why)) return fail(why);

    tinygltf::Model src;
    tinygltf::TinyGLTF parser;
    // Both hooks must be in place before the load call: without the first the library would use
    // its own picture decoder, without the second its own file access.
    parser.SetImageLoader(keepEncoded, nullptr);
    parser.SetFsCallbacks({noFileExists, samePath, noFileRead, noFileWrite, nullptr});
    std::string err, warn;
    bool ok = false;
    try {
        ok = binary ? parser.LoadBinaryFromMemory(&src, &err, &warn, bytes,
                                                  static_cast<unsigned>(length), "")
                    : parser.LoadASCIIFromString(&src, &err, &warn, json.data(),
                                                 static_cast<unsigned>(json.size()), "");
    } catch (const std::exception& e) {
        return fail(std::string("cannot be parsed: ") + e.what());
    } catch (...) {
        return fail("cannot be parsed");
    }
    // Added before ok is looked at, so the library's warnings reach the report even when the parse
    // failed.
    if (!warn.empty()) r.warnings.push_back(name + ": " + oneLine(warn));
    if (!ok) return fail(err.empty() ? "cannot be parsed" : oneLine(err));

    auto model = std::make_shared<GltfModel>();
    model->name = name;
    // ctx refers to r.warnings, so warnings land straight in the report, while the error is its
    // own string and is copied over on failure.
    Context ctx{src, *model, limits, name, r.warnings, {}};
    if (!readModel(ctx)) {
        r.error = ctx.error;
        return nullptr;
    }
    return model;
}

std::shared_ptr<GltfModel> LoadGltfFile(const std::string& path, GltfReport* report,
                                        const GltfLimits& limits) {
    GltfReport local;
    GltfReport& r = report ? *report : local;
    r = GltfReport{};
    std::error_code ec;
    // The overload with an error code reports a missing file without throwing. The limit is tested
    // on this size before a buffer is allocated for it.
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        r.error = path + ": cannot open the file (" + ec.message() + ")";
        return nullptr;
    }
    if (size > limits.maxFileBytes) {
        r.error = path + ": the file is " + std::to_string(size) + " bytes, more than the " +
                  std::to_string(limits.maxFileBytes) + " allowed";
        return nullptr;
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // A read that comes up short puts the stream in its fail state and ends here. An empty file
    // passes, and LoadGltfMemory reports it.
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()),
                        static_cast<std::streamsize>(bytes.size()))) {
        r.error = path + ": cannot read the file";
        return nullptr;
    }
    // The path becomes the model's name and the start of its messages. LoadGltfMemory clears the
    // report again, which loses nothing, as this path has written nothing to it.
    return LoadGltfMemory(bytes.data(), bytes.size(), path, &r, limits);
}

}  // namespace sky
