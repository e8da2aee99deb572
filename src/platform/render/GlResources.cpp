/*
 * Keeps GPU copies of meshes and textures, each stored in the resource it was made from. ensure()
 * finds the copy or makes one for the renderer whose token is given, and a differing version
 * number makes the copy take in the resource's new contents. Meshes try patch() first and fall
 * back on upload(). Textures can also be drawn into: bindAsTarget() comes before the drawing and
 * drawnInto() after it. The destructors touch GL only while the token says the context is alive.
 */
#include "platform/render/GlResources.h"

#include <epoxy/gl.h>

#include "platform/core/Log.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"

namespace sky {
namespace {

// Interleaved vertex: position, normal, colour, uv.
constexpr int kFloatsPerVertex = 12;
// The distance between vertices in bytes: 12 floats of 4 bytes make 48.
constexpr GLsizei kStride = kFloatsPerVertex * sizeof(float);

// Vertices [first, end) interleaved into `out`, with the defaults for a missing channel.
void pack(const Mesh& mesh, std::size_t first, std::size_t end, std::vector<float>& out) {
    // A channel counts only if it has exactly one entry per vertex; a shorter or longer list is
    // replaced as a whole by the default. The caller keeps `end` within the vertex count.
    const std::size_t n = mesh.vertices().size();
    const bool normals = mesh.normals().size() == n;
    const bool colors = mesh.colors().size() == n;
    const bool uvs = mesh.uv().size() == n;
    out.resize((end - first) * kFloatsPerVertex);
    for (std::size_t i = first; i < end; ++i) {
        // `out` starts at vertex `first`, not at vertex 0: with first = 10, vertex 12 is written
        // from float 24 on.
        float* d = &out[(i - first) * kFloatsPerVertex];
        const Vec3& p = mesh.vertices()[i];
        const Vec3 nn = normals ? mesh.normals()[i] : kWorldUp;
        const Color c = colors ? mesh.colors()[i] : Color(1.0f);
        const Vec2 t = uvs ? mesh.uv()[i] : Vec2(0.0f);
        d[0] = p.x, d[1] = p.y, d[2] = p.z;
        d[3] = nn.x, d[4] = nn.y, d[5] = nn.z;
        d[6] = c.r, d[7] = c.g, d[8] = c.b, d[9] = c.a;
        d[10] = t.x, d[11] = t.y;
    }
}

}  // namespace

// ---- Meshes ---------------------------------------------------------------------------

GlMesh::GlMesh(std::shared_ptr<GlContextToken> token) : token_(std::move(token)) {
    // The buffer names never change during the copy's life, so the attribute layout is recorded
    // once in the vertex array, along with the index buffer binding. Later uploads only refill the
    // buffers.
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ebo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
    auto attrib = [](GLuint index, GLint size, int offset) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(
            index, size, GL_FLOAT, GL_FALSE, kStride,
            reinterpret_cast<const void*>(static_cast<std::uintptr_t>(offset) * sizeof(float)));
    };
    // Arguments are the attribute index, its float count and its first float. The lambda turns the
    // last into bytes, so the colour at float 6 starts at byte 24 and the uv at float 10 at byte
    // 40.
    attrib(0, 3, 0);
    attrib(1, 3, 3);
    attrib(2, 4, 6);
    attrib(3, 2, 10);
    glBindVertexArray(0);
}

GlMesh::~GlMesh() {
    if (!token_->alive) return;  // the context, and these names with it, are gone
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ebo_);
}

GlMesh& GlMesh::ensure(const Mesh& mesh, const std::shared_ptr<GlContextToken>& token) {
    auto* m = dynamic_cast<GlMesh*>(mesh.gpu().get());
    // A copy made under another token holds names of another renderer's context, so it is
    // replaced, not reused.
    if (!m || m->token_.get() != token.get()) {
        auto fresh = std::make_unique<GlMesh>(token);
        m = fresh.get();
        mesh.gpu().reset(std::move(fresh));
    }
    if (m->version_ != mesh.version()) {
        // patch() reads the mesh's record of part edits, so that record is taken only after it has
        // run. A full upload covers the same edits.
        if (!m->patch(mesh)) m->upload(mesh);
        mesh.takePartChange();
    }
    return *m;
}

// An index out of range gives the same default Range that upload() leaves for a sub-mesh it skips,
// so callers need to handle just one empty case.
GlMesh::Range GlMesh::range(int subMesh) const {
    if (subMesh < 0 || subMesh >= static_cast<int>(ranges_.size())) return {};
    return ranges_[static_cast<std::size_t>(subMesh)];
}

// Rebuilds the vertex and index data in full. All sub-meshes share one index buffer, and ranges_
// says where each begins and how many indices it has.
void GlMesh::upload(const Mesh& mesh) {
    version_ = mesh.version();
    const auto n = static_cast<std::size_t>(mesh.vertexCount());
    const bool normals = mesh.normals().size() == n;
    const bool colors = mesh.colors().size() == n;
    const bool uvs = mesh.uv().size() == n;
    // An empty list is a normal way to leave a channel out and is not reported. The warning comes
    // once per GPU copy, not on each upload of a mesh that keeps changing.
    if (!reportedChannels_ &&
        ((!normals && !mesh.normals().empty()) || (!colors && !mesh.colors().empty()) ||
         (!uvs && !mesh.uv().empty()))) {
        reportedChannels_ = true;
        Log::warning("Mesh " + mesh.name +
                     ": a normal, colour or uv list does not have one "
                     "entry per vertex (" +
                     std::to_string(n) + "); drawn with defaults");
    }
    std::vector<float> data;
    pack(mesh, 0, n, data);
    std::vector<std::uint32_t> indices;
    ranges_.assign(static_cast<std::size_t>(mesh.subMeshCount()), Range{});
    for (int s = 0; s < mesh.subMeshCount(); ++s) {
        if (!mesh.subMeshValid(s)) continue;  // never hand the GPU an index past the end
        const auto& tri = mesh.triangles(s);
        // The offset is taken before this sub-mesh's indices are appended. If sub-mesh 0 has 6
        // indices it gets offset 0, and the next one starts at 6 * 4 = 24 bytes. A skipped
        // sub-mesh keeps its place in ranges_, so the numbering of the others does not shift.
        ranges_[static_cast<std::size_t>(s)] = {indices.size() * sizeof(std::uint32_t),
                                                static_cast<int>(tri.size())};
        indices.insert(indices.end(), tri.begin(), tri.end());
    }
    const GLenum usage = mesh.isDynamic() ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    // Through the mesh's own vertex array, which holds its index buffer binding.
    glBindVertexArray(vao_);
    auto store = [&](GLenum target, const void* bytes, std::size_t size, std::size_t& capacity) {
        // A dynamic mesh that still fits reuses its storage, and the capacity stays as it was:
        // after 4800 bytes, an upload of 2400 keeps 4800. Larger data, or a mesh that is not
        // dynamic, gets new storage of exactly its size.
        if (size > 0 && size <= capacity && mesh.isDynamic()) {
            glBufferSubData(target, 0, static_cast<GLsizeiptr>(size), bytes);
        } else {
            glBufferData(target, static_cast<GLsizeiptr>(size), bytes, usage);
            capacity = size;
        }
    };
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    store(GL_ARRAY_BUFFER, data.data(), data.size() * sizeof(float), vboBytes_);
    store(GL_ELEMENT_ARRAY_BUFFER, indices.data(), indices.size() * sizeof(std::uint32_t),
          eboBytes_);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Sends only the edited spans of vertices and indices. All the checks come before the first write,
// so on false the copy is unchanged and upload() can take over.
bool GlMesh::patch(const Mesh& mesh) {
    const MeshPartChange& part = mesh.partChange();
    // Only a copy made at the version the part edits started from, of a mesh as long as it
    // was then, can be brought up to date piecewise.
    if (part.fromVersion == 0 || part.fromVersion != version_ || !mesh.isDynamic()) return false;
    const auto n = static_cast<std::size_t>(mesh.vertexCount());
    // The vertex store must hold exactly this mesh: 100 vertices need 4800 bytes. A store left
    // larger by a mesh that has shrunk fails this test as well and goes through upload().
    if (vboBytes_ != n * kStride || ranges_.size() != static_cast<std::size_t>(mesh.subMeshCount()))
        return false;
    for (std::size_t s = 0; s < part.indices.size(); ++s) {
        if (part.indices[s].empty()) continue;
        const int sub = static_cast<int>(s);
        // A sub-mesh that was left out, or has just become undrawable, is laid out anew.
        if (s >= ranges_.size() || !mesh.subMeshValid(sub) ||
            ranges_[s].count != static_cast<int>(mesh.triangles(sub).size()))
            return false;
    }
    version_ = mesh.version();
    glBindVertexArray(vao_);
    if (!part.vertices.empty()) {
        const std::size_t end = std::min(part.vertices.end, n);
        std::vector<float> data;
        pack(mesh, part.vertices.first, end, data);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        // The span's position is counted in whole vertices: one that starts at vertex 10 is
        // written from byte 480.
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(part.vertices.first * kStride),
                        static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data());
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    for (std::size_t s = 0; s < part.indices.size(); ++s) {
        const MeshSpan& span = part.indices[s];
        if (span.empty()) continue;
        const auto& tri = mesh.triangles(static_cast<int>(s));
        const std::size_t end = std::min(span.end, tri.size());
        if (end <= span.first) continue;
        glBufferSubData(
            GL_ELEMENT_ARRAY_BUFFER,
            static_cast<GLintptr>(ranges_[s].byteOffset + span.first * sizeof(std::uint32_t)),
            static_cast<GLsizeiptr>((end - span.first) * sizeof(std::uint32_t)),
            tri.data() + span.first);
    }
    glBindVertexArray(0);
    return true;
}

// ---- Textures -------------------------------------------------------------------------

GlTexture::GlTexture(std::shared_ptr<GlContextToken> token) : token_(std::move(token)) {
    glGenTextures(1, &id_);
}

GlTexture::~GlTexture() {
    if (!token_->alive) return;
    glDeleteTextures(1, &id_);
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
}

GlTexture& GlTexture::ensure(const Texture& texture, const std::shared_ptr<GlContextToken>& token) {
    auto* t = dynamic_cast<GlTexture*>(texture.gpu().get());
    if (!t || t->token_.get() != token.get()) {
        auto fresh = std::make_unique<GlTexture>(token);
        t = fresh.get();
        texture.gpu().reset(std::move(fresh));
    }
    return *t;
}

// Binds to the active texture unit, so the caller chooses the unit first. The binding also has to
// come before upload() and applySampling(), which work on whatever texture is bound. A picture
// drawn on the GPU survives this as long as the texture's version stays the same.
void GlTexture::bind(const Texture& texture, const std::shared_ptr<GlContextToken>& token) {
    GlTexture& t = ensure(texture, token);
    glBindTexture(GL_TEXTURE_2D, t.id_);
    if (t.version_ != texture.version()) t.upload(texture);
    t.applySampling(texture);
}

// Makes the texture's framebuffer current for drawing. On false the framebuffer binding is left as
// it was and nothing should be drawn. The viewport is the caller's to set.
bool GlTexture::bindAsTarget(const Texture& texture, const std::shared_ptr<GlContextToken>& token) {
    GlTexture& t = ensure(texture, token);
    glBindTexture(GL_TEXTURE_2D, t.id_);
    if (t.version_ != texture.version()) t.upload(texture);
    t.applySampling(texture);
    // Not left bound while it is drawn into: a texture sampled as it is drawn is undefined.
    glBindTexture(GL_TEXTURE_2D, 0);
    // The size is noted before the attempt, so a refused target is not tried, or logged, again
    // until the texture changes size.
    if (t.targetWidth_ != t.width_ || t.targetHeight_ != t.height_) {
        t.targetWidth_ = t.width_;
        t.targetHeight_ = t.height_;
        t.targetRefused_ = !t.makeTarget(texture);
    }
    if (t.targetRefused_) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo_);
    return true;
}

bool GlTexture::makeTarget(const Texture& texture) {
    if (!fbo_) glGenFramebuffers(1, &fbo_);
    // The depth buffer has to match the new size, so it is replaced; the framebuffer itself is
    // kept.
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, id_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // The earlier binding is put back because bindAsTarget() may still refuse, and its caller then
    // goes on with the framebuffer it had.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (!complete) {
        // Clears the errors the refusal raised, so that they are not reported later as errors of
        // the frame.
        for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
        }
        Log::error("Renderer: texture " + (texture.name.empty() ? "(unnamed)" : texture.name) +
                   " (" + std::to_string(width_) + "x" + std::to_string(height_) +
                   ") cannot be drawn into; its camera is skipped");
    }
    return complete;
}

// Call it after drawing into the texture. The drawing reaches only level 0, so the smaller levels
// still show the previous picture until they are made anew here.
void GlTexture::drawnInto(const Texture& texture, const std::shared_ptr<GlContextToken>& token) {
    GlTexture& t = ensure(texture, token);
    if (!texture.mipmaps) return;
    glBindTexture(GL_TEXTURE_2D, t.id_);
    glGenerateMipmap(GL_TEXTURE_2D);
    if (!t.mipmapped_) t.filter_ = -1;  // the minifying filter may now use the chain
    t.mipmapped_ = true;
    t.applySampling(texture);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Only looks and never creates a copy. The result is 0 when the texture has no copy for this
// renderer, was never set up as a target, or was refused as one.
unsigned GlTexture::framebufferOf(const Texture& texture,
                                  const std::shared_ptr<GlContextToken>& token) {
    auto* t = dynamic_cast<GlTexture*>(texture.gpu().get());
    if (!t || t->token_.get() != token.get() || t->targetRefused_) return 0;
    return t->fbo_;
}

void GlTexture::upload(const Texture& texture) {
    version_ = texture.version();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // At the same size the storage is refilled in place. A new size changes width_ and height_,
    // which is how bindAsTarget() learns that its depth buffer no longer fits.
    if (width_ == texture.width() && height_ == texture.height()) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE,
                        texture.pixels().data());
    } else {
        width_ = texture.width();
        height_ = texture.height();
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     texture.pixels().data());
    }
    mipmapped_ = texture.mipmaps;
    if (mipmapped_) glGenerateMipmap(GL_TEXTURE_2D);
    filter_ = -1;  // the level count may have changed: set the filters again
}

// Sets the filters and wrapping on the bound texture. GL keeps both with the texture, so calls are
// made only for what differs from the last time.
void GlTexture::applySampling(const Texture& texture) {
    const int filter = static_cast<int>(texture.filterMode);
    if (filter != filter_ || (!mipmapped_ && texture.mipmaps)) {
        if (texture.mipmaps && !mipmapped_) {
            glGenerateMipmap(GL_TEXTURE_2D);
            mipmapped_ = true;
        }
        filter_ = filter;
        GLint mag = texture.filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
        GLint min = mag;
        // A mipmap filter is chosen only when the chain exists, because without one the texture
        // would be incomplete and could not be sampled properly. Point filtering stays on level 0
        // even with a chain, and Trilinear without one is plain linear.
        if (mipmapped_ && texture.filterMode == FilterMode::Bilinear)
            min = GL_LINEAR_MIPMAP_NEAREST;
        if (mipmapped_ && texture.filterMode == FilterMode::Trilinear)
            min = GL_LINEAR_MIPMAP_LINEAR;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
    }
    const int wrap = static_cast<int>(texture.wrapMode);
    if (wrap != wrap_) {
        wrap_ = wrap;
        GLint w = texture.wrapMode == WrapMode::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, w);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, w);
    }
}

}  // namespace sky
