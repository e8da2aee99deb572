#pragma once
// The GPU copies of meshes and textures kept in their GpuSlot. A copy remembers the renderer
// that made it and whether that renderer's context is still alive: a copy from a context
// that has gone (a test that opens a desktop context and then a GLES one) is never deleted
// through the new context, only replaced.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/render/GpuResource.h"

namespace sky {

class Mesh;
class Texture;

/// Shared by a renderer and every copy it made; false once the renderer has gone.
struct GlContextToken {
    bool alive = true;
    unsigned owner = 0;  ///< the renderer's serial number
};

class GlMesh : public GpuResource {
public:
    explicit GlMesh(std::shared_ptr<GlContextToken> token);
    ~GlMesh() override;

    /// The mesh's copy for the renderer `token` belongs to, uploaded again if the mesh has
    /// changed since.
    static GlMesh& ensure(const Mesh& mesh, const std::shared_ptr<GlContextToken>& token);

    unsigned vao() const { return vao_; }
    struct Range {
        std::size_t byteOffset = 0;
        int count = 0;
    };
    Range range(int subMesh) const;

private:
    void upload(const Mesh& mesh);
    /// Sends only what the mesh's part edits changed since this copy was made; false (and
    /// nothing sent) when the copy cannot be patched and needs a whole upload.
    bool patch(const Mesh& mesh);

    std::shared_ptr<GlContextToken> token_;
    unsigned vao_ = 0;
    unsigned vbo_ = 0;
    unsigned ebo_ = 0;
    unsigned version_ = 0;
    std::size_t vboBytes_ = 0;
    std::size_t eboBytes_ = 0;
    bool reportedChannels_ = false;
    std::vector<Range> ranges_;
};

class GlTexture : public GpuResource {
public:
    explicit GlTexture(std::shared_ptr<GlContextToken> token);
    ~GlTexture() override;

    /// Binds the texture's copy to the current texture unit, uploading it first if needed.
    static void bind(const Texture& texture, const std::shared_ptr<GlContextToken>& token);

    /// Binds a framebuffer that draws into the texture's copy (made from its pixels on first
    /// use), with a depth buffer of the texture's size. False, logged once and with the
    /// window's framebuffer left bound, when the driver will not draw into it.
    static bool bindAsTarget(const Texture& texture, const std::shared_ptr<GlContextToken>& token);
    /// After a picture has been drawn into the texture: its mip chain, when it has one, is
    /// made again from the new picture.
    static void drawnInto(const Texture& texture, const std::shared_ptr<GlContextToken>& token);
    /// The framebuffer the texture was last drawn into through this renderer; 0 when none.
    static unsigned framebufferOf(const Texture& texture,
                                  const std::shared_ptr<GlContextToken>& token);

private:
    static GlTexture& ensure(const Texture& texture, const std::shared_ptr<GlContextToken>& token);
    void upload(const Texture& texture);
    void applySampling(const Texture& texture);
    bool makeTarget(const Texture& texture);

    std::shared_ptr<GlContextToken> token_;
    unsigned id_ = 0;
    unsigned version_ = 0;
    int width_ = 0;
    int height_ = 0;
    int filter_ = -1;
    int wrap_ = -1;
    bool mipmapped_ = false;
    // Drawing into the texture: its framebuffer and depth buffer, of the size made for.
    unsigned fbo_ = 0;
    unsigned depth_ = 0;
    int targetWidth_ = 0;
    int targetHeight_ = 0;
    bool targetRefused_ = false;  // at the size above: not tried again every frame
};

}  // namespace sky
