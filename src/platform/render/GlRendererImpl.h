#pragma once
// Inside the GPU renderer: its programs, targets and the state it tracks between draws.
// Only GlRenderer*.cpp include this (it pulls in the GL headers).
#include <epoxy/gl.h>

#include <memory>
#include <string>

#include "platform/render/GlProgram.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/GlResources.h"

namespace sky {

/// Uniform locations of the lit and unlit surface programs (-1 where a program lacks one).
struct SurfaceUniforms {
    int model = -1, viewProj = -1, normalMatrix = -1, texST = -1;
    int color = -1, emission = -1, hasNormalMap = -1, normFactor = -1, glossiness = -1,
        metallic = -1, occlusionStrength = -1;
    int cameraPos = -1, sunDir = -1, sunColor = -1, skyZenith = -1, skyHorizon = -1, skyGround = -1,
        ambient = -1;
    int lightCount = -1, lightPosRange = -1, lightColorType = -1, lightDirCos = -1,
        lightCosInner = -1;
    int shadowOn = -1, shadowStrength = -1, shadowTexel = -1, shadowSoft = -1, shadowVP = -1;
    int fog = -1, fogColor = -1;
    void resolve(const GlProgram& p);
};

struct GlRenderer::Impl {
    bool ok = false;
    bool gles = false;
    std::string error;
    std::shared_ptr<GlContextToken> token;

    GlProgram lit, unlit, depth, sky, overlay;
    SurfaceUniforms litU, unlitU;
    int depthModel = -1, depthViewProj = -1;
    int overlayScreen = -1;

    GLint outputFbo = 0;  // the window's framebuffer
    // The finished picture: drawn into directly without multisampling, otherwise resolved
    // into from the multisampled target (which then holds the depth buffer instead).
    GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
    GLuint msFbo = 0, msColor = 0, msDepth = 0;
    int sceneW = 0, sceneH = 0;
    int samples = 1;         // per pixel in the target now; 1 without multisampling
    int maxSamples = 1;      // the most the context offers
    int refusedSamples = 0;  // a count the driver would not build a target for
    int askedSamples = 1;    // as last asked by the settings, capped
    GLuint shadowFbo = 0, shadowMap = 0;
    int shadowSize = 0;
    GLuint emptyVao = 0;
    GLuint overlayVao = 0, overlayVbo = 0;
    std::size_t overlayBytes = 0;
    bool drewFrame = false;
    int errorsLogged = 0;

    // Fixed-function state as last set, so draws change only what differs.
    struct DrawState {
        int blend = -1;  // BlendMode, -1 unknown
        int cull = -1;   // CullMode
        int depthWrite = -1;
        int offset = -1;
        int depthTest = -1;
    } state;

    bool setup(int width, int height, int msaa);
    void ensureSceneTarget(int width, int height, int msaa);
    bool makeMultisampleTarget(int width, int height, int count);
    GLuint drawTarget() const { return samples > 1 ? msFbo : sceneFbo; }
    void ensureShadowMap(int size);
    void setBlend(int mode);
    void setCull(int mode);
    void setDepthWrite(bool on);
    void setDepthTest(bool on);
    void setOffset(bool on);
    void resetState();

    void drawShadowPass(const Frame& f);
    /// A camera's picture into its target texture.
    void drawTargetPass(const Frame& f, const TargetPass& pass);
    /// Clears the view's viewport as its camera asks, then sets the viewport to it.
    void clearView(const FrameView& view);
    void drawSky(const Frame& f, const FrameView& view);
    void drawItems(const Frame& f, const FrameView& view, const std::vector<DrawItem>& items);
    void drawOverlay(const Frame& f);
    void checkErrors(long long frame);
};

}  // namespace sky
