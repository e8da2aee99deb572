/*
 * Sets up the GL objects a renderer needs, draws a frame into an off-screen target and copies it
 * to the window, and reads pictures back. setup() must succeed before anything is drawn; its
 * result is kept in ok, which draw() and the read-back methods test. In each frame
 * ensureSceneTarget() first fits the target to the frame's size and sample count, then the passes
 * run, and the result ends up in sceneFbo, resolved from msFbo when multisampling. The small
 * set... methods mirror GL state in `state` and skip calls that would change nothing, so that
 * state has to be changed through them or forgotten with resetState().
 */
#include <algorithm>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/render/GlRendererImpl.h"
#include "platform/render/GlShaderSources.h"

namespace sky {
namespace {

// Counts up before returning, so the first renderer gets 1 and a later one in the same process
// gets a different number.
unsigned nextRendererSerial() {
    static unsigned serial = 0;
    return ++serial;
}

std::string glString(GLenum name) {
    const auto* s = reinterpret_cast<const char*>(glGetString(name));
    // glGetString gives null when it fails, and a std::string must not be built from null.
    return s ? s : "?";
}

}  // namespace

// Looks the names up once so that drawing can use plain integers. A name the program lacks gives
// -1, which glUniform calls ignore, so one list serves both surface programs. The values hold for
// this link of the program: after another build() this has to run again.
void SurfaceUniforms::resolve(const GlProgram& p) {
    model = p.uniform("uModel");
    viewProj = p.uniform("uViewProj");
    normalMatrix = p.uniform("uNormalMatrix");
    texST = p.uniform("uTexST");
    color = p.uniform("uColor");
    emission = p.uniform("uEmission");
    hasNormalMap = p.uniform("uHasNormalMap");
    normFactor = p.uniform("uNormFactor");
    glossiness = p.uniform("uGlossiness");
    metallic = p.uniform("uMetallic");
    occlusionStrength = p.uniform("uOcclusionStrength");
    cameraPos = p.uniform("uCameraPos");
    sunDir = p.uniform("uSunDir");
    sunColor = p.uniform("uSunColor");
    skyZenith = p.uniform("uSkyZenith");
    skyHorizon = p.uniform("uSkyHorizon");
    skyGround = p.uniform("uSkyGround");
    ambient = p.uniform("uAmbient");
    lightCount = p.uniform("uLightCount");
    lightPosRange = p.uniform("uLightPosRange");
    lightColorType = p.uniform("uLightColorType");
    lightDirCos = p.uniform("uLightDirCos");
    lightCosInner = p.uniform("uLightCosInner");
    shadowOn = p.uniform("uShadowOn");
    shadowStrength = p.uniform("uShadowStrength");
    shadowTexel = p.uniform("uShadowTexel");
    shadowSoft = p.uniform("uShadowSoft");
    shadowVP = p.uniform("uShadowVP");
    fog = p.uniform("uFog");
    fogColor = p.uniform("uFogColor");
}

GlRenderer::GlRenderer(int width, int height)
    : Renderer(width, height), impl_(std::make_unique<Impl>()) {
    impl_->token = std::make_shared<GlContextToken>();
    impl_->token->owner = nextRendererSerial();
    // `this->` is needed because the parameters hide the accessors of the same name.
    impl_->ok = impl_->setup(this->width(), this->height(), settings().msaaSamples);
    if (!impl_->ok) Log::error("Renderer: " + impl_->error);
}

GlRenderer::~GlRenderer() {
    Impl& s = *impl_;
    // Some of these names may be 0, such as sceneDepth while multisampling or msColor without it;
    // GL ignores 0 when deleting. The programs are not listed because their own destructors delete
    // them when impl_ goes, after this body, so the context must stay current until then.
    if (s.token && s.token->alive && s.ok) {
        glDeleteFramebuffers(1, &s.sceneFbo);
        glDeleteRenderbuffers(1, &s.sceneColor);
        glDeleteRenderbuffers(1, &s.sceneDepth);
        glDeleteFramebuffers(1, &s.msFbo);
        glDeleteRenderbuffers(1, &s.msColor);
        glDeleteRenderbuffers(1, &s.msDepth);
        glDeleteFramebuffers(1, &s.shadowFbo);
        glDeleteTextures(1, &s.shadowMap);
        glDeleteVertexArrays(1, &s.emptyVao);
        glDeleteVertexArrays(1, &s.overlayVao);
        glDeleteBuffers(1, &s.overlayVbo);
    }
    // Copies of meshes and textures made for this renderer outlive it in their resources;
    // from now on they must not touch GL (the context may go next).
    if (s.token) s.token->alive = false;
}

bool GlRenderer::ok() const {
    return impl_->ok;
}
const std::string& GlRenderer::error() const {
    return impl_->error;
}
bool GlRenderer::isGles() const {
    return impl_->gles;
}
int GlRenderer::msaaSamples() const {
    return impl_->samples;
}
int GlRenderer::maxMsaaSamples() const {
    return impl_->maxSamples;
}

void GlRenderer::finish() {
    if (impl_->ok) glFinish();
}

std::string GlRenderer::backendName() const {
    // Names the lowest API level setup() accepts, not the version the context reports.
    return impl_->gles ? "OpenGL ES 3.0" : "OpenGL 3.3 core";
}

// Runs once, from the constructor. On false `error` holds the reason. The order matters in places:
// the output framebuffer is read before any of our own is bound, and maxSamples is set before the
// scene target is sized by it.
bool GlRenderer::Impl::setup(int width, int height, int msaa) {
    gles = !epoxy_is_desktop_gl();
    const int version = epoxy_gl_version();
    if (version == 0) {
        error = "no current GL context";
        return false;
    }
    // epoxy gives the version as ten times the major number plus the minor, so 3.3 is 33 and ES
    // 3.0 is 30.
    if (version < (gles ? 30 : 33)) {
        error = "the GL context is " + glString(GL_VERSION) + "; " +
                (gles ? "OpenGL ES 3.0" : "OpenGL 3.3") + " or later is needed";
        return false;
    }
    // Errors left by whoever used the context before are not ours to report.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    const char* h = glsl::header(gles);
    if (!lit.build("lit", h, glsl::litVertex(), glsl::litFragment(), error) ||
        !unlit.build("unlit", h, glsl::litVertex(), glsl::unlitFragment(), error) ||
        !depth.build("depth", h, glsl::depthVertex(), glsl::depthFragment(), error) ||
        !sky.build("sky", h, glsl::skyVertex(), glsl::skyFragment(), error) ||
        !overlay.build("overlay", h, glsl::overlayVertex(), glsl::overlayFragment(), error))
        return false;
    litU.resolve(lit);
    unlitU.resolve(unlit);
    // A sampler's unit is stored in the program, so setting it once here is enough. Code that
    // binds textures for these programs must use the same unit numbers. The shadow map has a unit
    // to itself, as a depth-compare sampler may not share one with an ordinary sampler.
    for (GlProgram* p : {&lit, &unlit}) {
        p->setSampler("uMainTex", 0);
        p->setSampler("uNormalMap", 1);
        p->setSampler("uShadowMap", 2);
    }
    lit.setSampler("uEmissionMap", 3);
    lit.setSampler("uMetalRoughMap", 4);
    lit.setSampler("uOcclusionMap", 5);
    overlay.setSampler("uTex", 0);
    depthModel = depth.uniform("uModel");
    depthViewProj = depth.uniform("uViewProj");
    overlayScreen = overlay.uniform("uScreen");
    glUseProgram(0);

    // The window's framebuffer is asked for rather than taken to be 0, since some window toolkits
    // draw into one of their own.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &outputFbo);
    glGenVertexArrays(1, &emptyVao);
    glGenVertexArrays(1, &overlayVao);
    glGenBuffers(1, &overlayVbo);
    // The vertex array records, for each attribute, the buffer bound at the time of the pointer
    // call, so the buffer must be bound before them. The layout is 2 floats of position, 2 of uv
    // and 4 of colour, 32 bytes a vertex.
    glBindVertexArray(overlayVao);
    glBindBuffer(GL_ARRAY_BUFFER, overlayVbo);
    static_assert(sizeof(Vertex2D) == 8 * sizeof(float), "Vertex2D is uploaded as it is");
    const auto stride = static_cast<GLsizei>(sizeof(Vertex2D));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex2D, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Vertex2D, color)));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    // Kept at 1 or more, because ensureSceneTarget() uses it as the upper bound of a clamp that
    // starts at 1.
    maxSamples = std::max(1, static_cast<int>(most));
    glGenFramebuffers(1, &sceneFbo);
    glGenFramebuffers(1, &msFbo);
    ensureSceneTarget(width, height, msaa);
    glGenFramebuffers(1, &shadowFbo);
    glGenTextures(1, &shadowMap);
    ensureShadowMap(1);  // a sampler must always have a depth texture behind it
    // ensureShadowMap() leaves shadowFbo bound, so this checks the shadow target. Binding another
    // framebuffer in between would check the wrong one.
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(outputFbo));
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        error = "the shadow map target is incomplete";
        return false;
    }
    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
        error = "GL error " + std::to_string(e) + " while setting up";
        return false;
    }
    // ensureSceneTarget() returns nothing; a width still at 0 is its sign that the target could
    // not be completed.
    if (sceneW == 0) {
        error = "no " + std::to_string(width) + "x" + std::to_string(height) + " frame target";
        return false;
    }
    return true;
}

namespace {

// Returns a renderbuffer with storage but without checking it; a refused allocation shows up when
// the caller tests its framebuffer for completeness. None is left bound.
GLuint makeRenderbuffer(GLenum format, int width, int height, int samples) {
    GLuint rb = 0;
    glGenRenderbuffers(1, &rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    if (samples > 1)
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
    else
        glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return rb;
}

void dropRenderbuffer(GLuint& rb) {
    if (rb) glDeleteRenderbuffers(1, &rb);
    rb = 0;
}

}  // namespace

// Makes the off-screen target match the size and sample count, and returns at once when it already
// does. Otherwise the old buffers are dropped and new ones attached to the same framebuffer names.
// On return a framebuffer of ours may still be bound, so callers bind what they need next.
void GlRenderer::Impl::ensureSceneTarget(int width, int height, int msaa) {
    int want = std::clamp(msaa, 1, maxSamples);
    // A count the driver refused is not tried again every frame, only at another size.
    if (width != sceneW || height != sceneH) refusedSamples = 0;
    // For example, after 8 samples were refused, a setting of 8 becomes 1 here, equals
    // askedSamples and returns below without rebuilding. A setting of 4 is under the refused count
    // and is still tried.
    if (refusedSamples > 0 && want >= refusedSamples) want = 1;
    // Compares with the count asked for, not the one received: if the driver gave 4 for a request
    // of 2, comparing with samples would rebuild the target every frame.
    if (width == sceneW && height == sceneH && want == askedSamples) return;
    askedSamples = want;
    dropRenderbuffer(sceneColor);
    dropRenderbuffer(sceneDepth);
    dropRenderbuffer(msColor);
    dropRenderbuffer(msDepth);
    samples = 1;
    // Zero marks the target as unusable until it is found complete below. draw() and readPixels()
    // give up on it, and the next call with a real size tries again.
    sceneW = sceneH = 0;

    if (want > 1 && !makeMultisampleTarget(width, height, want)) {
        Log::warning("Renderer: the driver refused a " + std::to_string(want) +
                     "-sample target of " + std::to_string(width) + "x" + std::to_string(height) +
                     "; drawing without multisampling");
        refusedSamples = want;
        askedSamples = 1;
    }
    sceneColor = makeRenderbuffer(GL_RGBA8, width, height, 1);
    // Without multisampling the scene is drawn straight into the picture target.
    if (samples == 1) sceneDepth = makeRenderbuffer(GL_DEPTH24_STENCIL8, width, height, 1);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor);
    // When multisampling, sceneDepth is 0 here, which detaches any depth buffer left from a time
    // without it.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              sceneDepth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Log::error("Renderer: the " + std::to_string(width) + "x" + std::to_string(height) +
                   " frame target is incomplete");
        return;
    }
    sceneW = width;
    sceneH = height;
    // A new target starts black, not with whatever the memory held.
    glClearColor(0, 0, 0, 1);
    for (GLuint fbo : {sceneFbo, samples > 1 ? msFbo : 0u}) {
        if (fbo == 0) continue;
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
}

// Tries to build the multisampled target in msFbo. Only on success is samples raised, which is
// what makes drawTarget() choose msFbo; on failure the buffers are detached and dropped, so the
// caller can go on with a single-sampled target.
bool GlRenderer::Impl::makeMultisampleTarget(int width, int height, int count) {
    msColor = makeRenderbuffer(GL_RGBA8, width, height, count);
    msDepth = makeRenderbuffer(GL_DEPTH24_STENCIL8, width, height, count);
    glBindFramebuffer(GL_FRAMEBUFFER, msFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              msDepth);
    // The driver may give more samples than asked, never fewer.
    GLint got = 0;
    // makeRenderbuffer() unbinds what it makes, and the sample count can be asked only of the
    // bound renderbuffer.
    glBindRenderbuffer(GL_RENDERBUFFER, msColor);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &got);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!complete || got < 2) {
        // A refused target may also have raised an error (out of memory); it is handled here.
        for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
        }
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        dropRenderbuffer(msColor);
        dropRenderbuffer(msDepth);
        return false;
    }
    samples = got;
    return true;
}

// Gives the shadow map new storage when the size changes. The texture and framebuffer names stay
// the same.
void GlRenderer::Impl::ensureShadowMap(int size) {
    if (size == shadowSize) return;
    shadowSize = size;
    glBindTexture(GL_TEXTURE_2D, shadowMap);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // With comparison on, a shader's lookup returns how far the reference depth passes the test
    // against the stored depth, not the depth itself. Linear filtering can then blend the results
    // of neighbouring texels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap, 0);
    const GLenum none = GL_NONE;
    // The target has no colour attachment, so colour writes and reads are turned off; desktop GL
    // 3.3 may otherwise call it incomplete.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
}

// Sets each tracked value to -1, unknown, so the next setter call reaches GL whatever state the
// context is in.
void GlRenderer::Impl::resetState() {
    state = DrawState{};
}

void GlRenderer::Impl::setBlend(int mode) {
    if (state.blend == mode) return;
    state.blend = mode;
    if (mode == static_cast<int>(BlendMode::Opaque)) {
        glDisable(GL_BLEND);
        return;
    }
    glEnable(GL_BLEND);
    if (mode == static_cast<int>(BlendMode::Additive))
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    else
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void GlRenderer::Impl::setCull(int mode) {
    if (state.cull == mode) return;
    state.cull = mode;
    if (mode == static_cast<int>(CullMode::Back))
        glEnable(GL_CULL_FACE);
    else
        glDisable(GL_CULL_FACE);
}

void GlRenderer::Impl::setDepthWrite(bool on) {
    if (state.depthWrite == static_cast<int>(on)) return;
    state.depthWrite = on;
    glDepthMask(on ? GL_TRUE : GL_FALSE);
}

void GlRenderer::Impl::setDepthTest(bool on) {
    if (state.depthTest == static_cast<int>(on)) return;
    state.depthTest = on;
    if (on)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
}

void GlRenderer::Impl::setOffset(bool on) {
    if (state.offset == static_cast<int>(on)) return;
    state.offset = on;
    if (on) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Negative offsets pull the surface's depth towards the viewer, so it passes the GL_LEQUAL
        // test against a surface it lies on instead of flickering with it.
        glPolygonOffset(-1.0f, -4.0f);
    } else {
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
}

void GlRenderer::Impl::checkErrors(long long frame) {
    GLenum e;
    while ((e = glGetError()) != GL_NO_ERROR) {
        // The limit covers the renderer's whole life, not one frame, so an error that returns in
        // each frame does not flood the log.
        if (errorsLogged < 5)
            Log::error("Renderer: GL error " + std::to_string(e) + " in frame " +
                       std::to_string(frame));
        ++errorsLogged;
    }
}

void GlRenderer::draw(const Frame& frame) {
    Impl& s = *impl_;
    if (!s.ok) return;
    s.ensureSceneTarget(frame.width, frame.height, frame.settings.msaaSamples);
    if (s.sceneW == 0) return;
    // Other code may have used the context since the last frame, so nothing remembered from then
    // can be relied on.
    s.resetState();
    glFrontFace(GL_CW);  // this game's front faces wind clockwise as seen from the front
    glCullFace(GL_BACK);
    glDisable(GL_SCISSOR_TEST);
    glDepthFunc(GL_LEQUAL);

    if (frame.hasCamera && frame.shadow.enabled) s.drawShadowPass(frame);
    // The pictures in textures first, so the screen's picture shows this frame's.
    for (const TargetPass& pass : frame.targets) s.drawTargetPass(frame, pass);

    // The shadow and texture passes draw into framebuffers of their own, so the scene's target and
    // viewport are set after them.
    glBindFramebuffer(GL_FRAMEBUFFER, s.drawTarget());
    glViewport(0, 0, frame.width, frame.height);
    // glClear obeys the depth mask: with depth writes left off by an earlier pass, the depth
    // buffer would keep its old contents.
    s.setDepthWrite(true);
    if (!frame.hasCamera) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        s.clearView(frame.view);
        if (frame.view.clear == CameraClearFlags::Skybox) s.drawSky(frame, frame.view);
        s.drawItems(frame, frame.view, frame.items);
    }
    // The camera's view may cover only part of the frame, while the 2D batches are laid over all
    // of it.
    glViewport(0, 0, frame.width, frame.height);
    s.drawOverlay(frame);

    glDisable(GL_SCISSOR_TEST);  // blits are clipped by it too
    if (s.samples > 1) {
        // Resolve: each pixel becomes the mean of its samples, in the picture target.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, s.msFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.sceneFbo);
        // Both rectangles are the same size because a multisampled blit may not scale.
        glBlitFramebuffer(0, 0, frame.width, frame.height, 0, 0, frame.width, frame.height,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    // Show it: copy the finished picture to the window's framebuffer.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.sceneFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(s.outputFbo));
    glBlitFramebuffer(0, 0, frame.width, frame.height, 0, 0, frame.width, frame.height,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(s.outputFbo));
    glBindVertexArray(0);
    glUseProgram(0);
    s.drewFrame = true;
    s.checkErrors(framesRendered());
}

// Reads a texture's picture from the GPU if this renderer has a framebuffer for it, and otherwise
// returns the texture's own copy. Unlike readPixels() it keeps the alpha as drawn.
Image GlRenderer::readTexture(const Texture& texture) {
    Impl& s = *impl_;
    const unsigned fbo = s.ok ? GlTexture::framebufferOf(texture, s.token) : 0;
    if (fbo == 0) return texture.toImage();
    Image img;
    img.width = texture.width();
    img.height = texture.height();
    const std::size_t row = static_cast<std::size_t>(img.width) * 4u;
    std::vector<std::uint8_t> raw(row * static_cast<std::size_t>(img.height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    // RGBA rows are a multiple of 4 bytes long, so this alignment adds no padding and `row` is the
    // true distance between rows: 3 pixels take 12 bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(s.outputFbo));
    s.checkErrors(framesRendered());
    img.rgba.resize(raw.size());
    // Turns the rows over: with a height of 3, picture row 0 comes from raw row 2 and row 2 from
    // raw row 0.
    for (int y = 0; y < img.height; ++y)
        std::memcpy(&img.rgba[static_cast<std::size_t>(y) * row],
                    &raw[static_cast<std::size_t>(img.height - 1 - y) * row], row);
    return img;
}

Image GlRenderer::readPixels() {
    Impl& s = *impl_;
    Image img;
    if (!s.ok || s.sceneW == 0) return img;
    img.width = s.sceneW;
    img.height = s.sceneH;
    const std::size_t row = static_cast<std::size_t>(img.width) * 4u;
    std::vector<std::uint8_t> raw(row * static_cast<std::size_t>(img.height));
    // Reads the resolved target, since glReadPixels cannot read a multisampled framebuffer. Before
    // the first frame it holds the black that ensureSceneTarget() cleared it to.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.sceneFbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(s.outputFbo));
    s.checkErrors(framesRendered());
    // GL rows run upwards; pictures are stored top row first, and the screen shows no alpha.
    img.rgba.resize(raw.size());
    for (int y = 0; y < img.height; ++y)
        std::memcpy(&img.rgba[static_cast<std::size_t>(y) * row],
                    &raw[static_cast<std::size_t>(img.height - 1 - y) * row], row);
    for (std::size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
    return img;
}

}  // namespace sky
