// The passes of a GPU frame: the sun's shadow map, the sky, the scene's items and the 2D
// layer. The frame's order and the items' lights were decided by Renderer::gather.
#include <array>
#include <cmath>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/Log.h"
#include "platform/render/GlRendererImpl.h"

namespace sky {
namespace {

// Draws one sub-mesh with whatever program and uniforms are current, so the caller sets those
// first. An empty range draws nothing, and the vertex array stays bound afterwards.
void drawRange(const GlMesh& m, int subMesh) {
    GlMesh::Range r = m.range(subMesh);
    if (r.count <= 0) return;
    glBindVertexArray(m.vao());
    // With an index buffer attached to the vertex array, the last argument is a byte offset into
    // that buffer, not an address in memory.
    glDrawElements(GL_TRIANGLES, r.count, GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(r.byteOffset));
}

// A negative location means the linked program has no such uniform, and the value is skipped. The
// value goes to the program in use, so glUseProgram has to come first.
void uniform3(int loc, const Vec3& v) {
    if (loc >= 0) glUniform3f(loc, v.x, v.y, v.z);
}

void uniform3(int loc, const Color& c) {
    if (loc >= 0) glUniform3f(loc, c.r, c.g, c.b);
}

// No transpose is asked for because glm stores matrices column by column, as GL reads them.
void uniformMat4(int loc, const Mat4& m) {
    if (loc >= 0) glUniformMatrix4fv(loc, 1, GL_FALSE, glm::value_ptr(m));
}

}  // namespace

// Fills the sun's depth map from the frame's casters, using their positions only. It leaves
// shadowFbo bound and the viewport at the map's size, so the next pass has to set both for itself.
void GlRenderer::Impl::drawShadowPass(const Frame& f) {
    ensureShadowMap(f.shadow.mapSize);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, shadowSize, shadowSize);
    // glClear obeys the depth mask: with depth writes off, the clear below would leave the old map
    // in place.
    setDepthWrite(true);
    setDepthTest(true);
    glClear(GL_DEPTH_BUFFER_BIT);
    setBlend(static_cast<int>(BlendMode::Opaque));
    // Both faces: thin or open course pieces (a ramp's plate) must still cast. The slope
    // offset keeps lit faces from shadowing themselves.
    setCull(static_cast<int>(CullMode::Off));
    glEnable(GL_POLYGON_OFFSET_FILL);
    // The offset is 2 times the triangle's depth slope plus 4 of the smallest depth steps. A face
    // square to the sun gets just the 4 steps; one with a slope of 0.001 per texel gets 0.002
    // more.
    glPolygonOffset(2.0f, 4.0f);
    // The offset was switched on directly and not through setOffset, so the remembered state is
    // set to a value that means neither on nor off.
    state.offset = -1;
    glUseProgram(depth.id());
    uniformMat4(depthViewProj, f.shadow.viewProjection);
    for (const DrawItem& item : f.shadow.casters) {
        // May upload the mesh, so it comes before the draw that needs the copy's vertex array and
        // ranges.
        GlMesh& m = GlMesh::ensure(*item.mesh, token);
        uniformMat4(depthModel, item.model);
        drawRange(m, item.subMesh);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
}

// Prepares the view's rectangle of the bound framebuffer. glClear ignores the viewport, so the
// scissor is what keeps the clear from wiping neighbouring views. Depth writes must already be on,
// or the depth clear has no effect.
void GlRenderer::Impl::clearView(const FrameView& view) {
    const int* vp = view.viewport;
    glEnable(GL_SCISSOR_TEST);
    glScissor(vp[0], vp[1], vp[2], vp[3]);
    const Color& bg = view.background;
    switch (view.clear) {
        // Colour is left alone because the sky is drawn over the whole viewport next.
        case CameraClearFlags::Skybox:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::SolidColor:
            glClearColor(bg.r, bg.g, bg.b, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        // Keeps the picture already there, so this view's items are drawn on top of it.
        case CameraClearFlags::Depth:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Nothing:
            break;
    }
    glDisable(GL_SCISSOR_TEST);
    glViewport(vp[0], vp[1], vp[2], vp[3]);
}

// Draws one view into a texture, with the same sun, lights and shadow map as the rest of the
// frame. The texture's framebuffer is still bound on success, so the caller must bind the next
// one.
void GlRenderer::Impl::drawTargetPass(const Frame& f, const TargetPass& pass) {
    if (!GlTexture::bindAsTarget(*pass.target, token)) {
        // A refused target leaves the window's framebuffer bound, which need not be the frame's
        // output.
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(outputFbo));
        return;
    }
    // The last thing drawn may have been the sky or a blended item, both of which turn depth
    // writes off, and clearView needs them on.
    setDepthWrite(true);
    clearView(pass.view);
    // The sky goes before the items: it ignores depth and would paint over them if it came later.
    if (pass.view.clear == CameraClearFlags::Skybox) drawSky(f, pass.view);
    drawItems(f, pass.view, pass.items);
    GlTexture::drawnInto(*pass.target, token);
}

// Covers the viewport with one triangle whose corners the vertex shader makes itself. Depth test
// and writes are left off; drawItems turns the test on again and sets writes for each item.
void GlRenderer::Impl::drawSky(const Frame& f, const FrameView& view) {
    setDepthTest(false);
    setDepthWrite(false);
    setBlend(static_cast<int>(BlendMode::Opaque));
    setCull(static_cast<int>(CullMode::Off));
    glUseProgram(sky.id());
    const RenderSettings& rs = f.settings;
    // The inverse takes a pixel on the far plane back to the world, and the camera position is
    // subtracted there to get the pixel's direction.
    uniformMat4(sky.uniform("uInvViewProj"), glm::inverse(view.viewProjection));
    uniform3(sky.uniform("uCameraPos"), view.position);
    uniform3(sky.uniform("uSkyZenith"), rs.skyZenith);
    uniform3(sky.uniform("uSkyHorizon"), rs.skyHorizon);
    uniform3(sky.uniform("uSkyGround"), rs.skyGround);
    // Without a sun the shader still gets a valid direction, while the black colour and a zero
    // uSunDisc keep any disc from showing.
    uniform3(sky.uniform("uSunDir"), f.hasSun ? f.sun.direction : Vec3(0, -1, 0));
    uniform3(sky.uniform("uSunColor"), f.hasSun ? f.sun.color : Vec3(0.0f));
    glUniform1f(sky.uniform("uSunDisc"), rs.sunDisc && f.hasSun ? 1.0f : 0.0f);
    // A desktop core context needs a vertex array bound for any draw, even one that reads no
    // attributes.
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

// Draws the items in the order given, since blended ones depend on it. The locals below remember
// what this call has already set, so repeated programs, materials and textures cost no GL calls.
// They start empty each time because another view or target has other values.
void GlRenderer::Impl::drawItems(const Frame& f, const FrameView& view,
                                 const std::vector<DrawItem>& items) {
    setDepthTest(true);
    // Unit 2 stays with the shadow map for the whole pass; material textures use units 0, 1 and 3
    // to 5.
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, shadowMap);
    glActiveTexture(GL_TEXTURE0);

    const RenderSettings& rs = f.settings;
    const bool shadows = f.shadow.enabled;
    // One shadow-map texel in metres: the map spans 2 / |first row| of its projection.
    float texel = 0;
    if (shadows) {
        const Mat4& m = f.shadow.viewProjection;
        // glm indexes by column first, so these three elements are the first row. A map 40 m wide
        // has a row length of 0.05; at 2048 texels that gives 2 / (0.05 * 2048), about 0.02 m.
        float rowLength = glm::length(Vec3(m[0][0], m[1][0], m[2][0]));
        texel = rowLength > 0 ? 2.0f / (rowLength * static_cast<float>(shadowSize)) : 0.0f;
    }
    // Per-frame values go into each program once, when it is first used this frame.
    auto frameUniforms = [&](const SurfaceUniforms& u) {
        uniformMat4(u.viewProj, view.viewProjection);
        uniform3(u.cameraPos, view.position);
        uniform3(u.sunDir, f.hasSun ? f.sun.direction : Vec3(0, -1, 0));
        uniform3(u.sunColor, f.hasSun ? f.sun.color : Vec3(0.0f));
        uniform3(u.skyZenith, rs.skyZenith);
        uniform3(u.skyHorizon, rs.skyHorizon);
        uniform3(u.skyGround, rs.skyGround);
        if (u.ambient >= 0) glUniform1f(u.ambient, rs.ambientIntensity);
        uniformMat4(u.shadowVP, f.shadow.viewProjection);
        if (u.shadowStrength >= 0) glUniform1f(u.shadowStrength, f.shadow.strength);
        if (u.shadowTexel >= 0) glUniform1f(u.shadowTexel, texel);
        if (u.shadowSoft >= 0) glUniform1f(u.shadowSoft, f.shadow.soft ? 1.0f : 0.0f);
        if (u.fog >= 0) glUniform4f(u.fog, rs.fogStart, rs.fogEnd, rs.fog ? 1.0f : 0.0f, 0.0f);
        uniform3(u.fogColor, rs.fogColor);
    };
    bool litReady = false, unlitReady = false;
    const GlProgram* program = nullptr;
    const SurfaceUniforms* u = nullptr;
    const Material* material = nullptr;
    const Texture* boundMain = nullptr;
    const Texture* boundNormal = nullptr;
    std::array<const Texture*, 3>
        boundMaps{};  // units 3..5: emission, metallic-roughness, occlusion

    // Clockwise fronts are expected on entry and put back at the end.
    bool frontMirrored = false;
    // Four floats per light, laid out as the shader's vec4 arrays. An item's lightCount must not
    // exceed kMaxLightsPerDraw, which in turn has to fit the shader's arrays of 8.
    std::array<float, kMaxLightsPerDraw * 4> posRange{}, colorType{}, dirCos{};
    std::array<float, kMaxLightsPerDraw> cosInner{};

    for (const DrawItem& item : items) {
        const Material& mat = *item.material;
        const Shader& sh = mat.shader();
        const bool isLit = sh.program == ShaderProgram::Lit;
        const GlProgram* want = isLit ? &lit : &unlit;
        if (want != program) {
            program = want;
            u = isLit ? &litU : &unlitU;
            glUseProgram(program->id());
            // Uniform values stay with their program, so coming back to it later in the pass needs
            // no second sending.
            bool& ready = isLit ? litReady : unlitReady;
            if (!ready) {
                frameUniforms(*u);
                ready = true;
            }
            // Material uniforms belong to a program too, so they are sent again after a switch.
            // Texture bindings belong to the context and stay valid.
            material = nullptr;
        }
        setBlend(static_cast<int>(sh.blend));
        setCull(static_cast<int>(sh.cull));
        // Blended items are tested against depth but do not write it, so they never hide what is
        // drawn after them.
        setDepthWrite(sh.blend == BlendMode::Opaque);
        setOffset(sh.depthOffset);

        if (&mat != material) {
            material = &mat;
            const Material::Known& k = mat.known();
            // The fog's last component depends on the blend mode, so it is sent per material over
            // the 0 from frameUniforms. The shader then fades additive colours to black, which
            // adds nothing.
            if (!isLit && u->fog >= 0)
                glUniform4f(u->fog, rs.fogStart, rs.fogEnd, rs.fog ? 1.0f : 0.0f,
                            sh.blend == BlendMode::Additive ? 1.0f : 0.0f);
            if (u->color >= 0) glUniform4f(u->color, k.color.r, k.color.g, k.color.b, k.color.a);
            uniform3(u->emission, k.emission);
            if (u->texST >= 0)
                glUniform4f(u->texST, mat.mainTextureScale.x, mat.mainTextureScale.y,
                            mat.mainTextureOffset.x, mat.mainTextureOffset.y);
            // White multiplies by one, so a material without a texture needs no branch in the
            // shader.
            const Texture* main = k.mainTexture ? k.mainTexture.get() : Texture::white().get();
            if (main != boundMain) {
                glActiveTexture(GL_TEXTURE0);
                GlTexture::bind(*main, token);
                boundMain = main;
            }
            if (isLit) {
                // The flag is needed because white is not a flat normal: it decodes to (1, 1, 1),
                // not (0, 0, 1).
                const bool hasNormal = k.normalMap != nullptr;
                const Texture* normal = hasNormal ? k.normalMap.get() : Texture::white().get();
                if (normal != boundNormal) {
                    glActiveTexture(GL_TEXTURE1);
                    GlTexture::bind(*normal, token);
                    glActiveTexture(GL_TEXTURE0);
                    boundNormal = normal;
                }
                glUniform1f(u->hasNormalMap, hasNormal ? 1.0f : 0.0f);
                glUniform1f(u->normFactor, k.normFactor);
                glUniform1f(u->glossiness, k.glossiness);
                glUniform1f(u->metallic, k.metallic);
                if (u->occlusionStrength >= 0)
                    glUniform1f(u->occlusionStrength, k.occlusionStrength);
                const Texture* maps[3] = {k.emissionMap.get(), k.metallicRoughnessMap.get(),
                                          k.occlusionMap.get()};
                for (std::size_t i = 0; i < 3; ++i) {
                    const Texture* t = maps[i] ? maps[i] : Texture::white().get();
                    if (t == boundMaps[i]) continue;
                    glActiveTexture(GL_TEXTURE3 + static_cast<GLenum>(i));
                    GlTexture::bind(*t, token);
                    boundMaps[i] = t;
                }
                glActiveTexture(GL_TEXTURE0);
            }
        }

        // A mirrored object (negative scale: the left-hand copy of a wheel) turns its
        // triangles' winding round; its front faces must stay the ones drawn.
        const bool mirrored = glm::determinant(glm::mat3(item.model)) < 0;
        // The determinant is negative for an odd number of flipped axes: scale (-1, 1, 1) gives -1
        // and swaps the winding, while (-1, -1, 1) gives 1, a plain half turn.
        if (mirrored != frontMirrored) {
            frontMirrored = mirrored;
            glFrontFace(mirrored ? GL_CCW : GL_CW);
        }
        uniformMat4(u->model, item.model);
        if (u->normalMatrix >= 0) {
            // The inverse transpose keeps normals square to the surface under uneven scale: with
            // scale (2, 1, 1) a normal's x is halved, not doubled. The length is put right in the
            // fragment shader.
            glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(item.model)));
            glUniformMatrix3fv(u->normalMatrix, 1, GL_FALSE, glm::value_ptr(nm));
        }
        if (isLit) {
            const int count = item.lightCount;
            for (int i = 0; i < count; ++i) {
                const FrameLight& l = f.lights[item.lights[static_cast<std::size_t>(i)]];
                const auto o = static_cast<std::size_t>(i) * 4;
                const bool dir = l.type == LightType::Directional;
                // A directional light has no place, so its direction travels in the position's
                // slot and the shader negates it.
                const Vec3 p = dir ? l.direction : l.position;
                posRange[o] = p.x, posRange[o + 1] = p.y, posRange[o + 2] = p.z;
                // The shader divides by the range squared, so it is kept above zero.
                posRange[o + 3] = std::max(l.range, 1e-3f);
                colorType[o] = l.color.r, colorType[o + 1] = l.color.g;
                colorType[o + 2] = l.color.b;
                // The shader tells types apart by number: below 0.5 directional, above 1.5 spot,
                // otherwise point. LightType's values have to stay in step with that.
                colorType[o + 3] = static_cast<float>(l.type);
                dirCos[o] = l.direction.x, dirCos[o + 1] = l.direction.y;
                dirCos[o + 2] = l.direction.z, dirCos[o + 3] = l.cosOuter;
                cosInner[static_cast<std::size_t>(i)] = l.cosInner;
            }
            // With a count of 0 the arrays keep old values, which the shader's loop never reaches.
            glUniform1i(u->lightCount, count);
            if (count > 0) {
                glUniform4fv(u->lightPosRange, count, posRange.data());
                glUniform4fv(u->lightColorType, count, colorType.data());
                glUniform4fv(u->lightDirCos, count, dirCos.data());
                glUniform1fv(u->lightCosInner, count, cosInner.data());
            }
            const bool receive = shadows && item.receiveShadows && sh.receivesShadows;
            // Sent per item, not per material, because items sharing a material can differ in
            // receiveShadows.
            glUniform1f(u->shadowOn, receive ? 1.0f : 0.0f);
        }
        GlMesh& m = GlMesh::ensure(*item.mesh, token);
        drawRange(m, item.subMesh);
    }
    setOffset(false);
    if (frontMirrored) glFrontFace(GL_CW);
}

// Packs all batches into one vertex buffer, then draws them in order, later ones on top because
// depth is off. With no batches it returns before touching any state.
void GlRenderer::Impl::drawOverlay(const Frame& f) {
    if (f.batches2D.empty()) return;
    std::size_t total = 0;
    for (const Batch2D& b : f.batches2D) total += b.vertices.size();
    glBindVertexArray(overlayVao);
    glBindBuffer(GL_ARRAY_BUFFER, overlayVbo);
    const std::size_t bytes = total * sizeof(Vertex2D);
    // A fresh store each frame, so the driver need not wait for last frame's draws.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(std::max(bytes, overlayBytes)), nullptr,
                 GL_STREAM_DRAW);
    // The size only grows: after a frame of 60 KB, one of 20 KB still asks for 60, so the store
    // keeps a steady size.
    overlayBytes = std::max(bytes, overlayBytes);
    std::size_t at = 0;
    // The same order as the draw loop below, which finds its batches by counting vertices: batches
    // of 6 and 12 vertices start at 0 and 6.
    for (const Batch2D& b : f.batches2D) {
        const std::size_t n = b.vertices.size() * sizeof(Vertex2D);
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(n),
                        b.vertices.data());
        at += n;
    }
    setDepthTest(false);
    setDepthWrite(false);
    setCull(static_cast<int>(CullMode::Off));
    setOffset(false);
    setBlend(static_cast<int>(BlendMode::AlphaBlend));
    glUseProgram(overlay.id());
    glUniform2f(overlayScreen, static_cast<float>(f.width), static_cast<float>(f.height));
    glActiveTexture(GL_TEXTURE0);
    const Texture* bound = nullptr;
    GLint first = 0;
    for (const Batch2D& b : f.batches2D) {
        const auto count = static_cast<GLsizei>(b.vertices.size());
        if (b.scissor) {
            const ScissorRect& r = *b.scissor;
            glEnable(GL_SCISSOR_TEST);
            // GL rejects a negative size and would keep the previous rectangle; zero clips the
            // whole batch away.
            glScissor(r.x, r.y, std::max(r.width, 0), std::max(r.height, 0));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        const Texture* t = b.texture ? b.texture : Texture::white().get();
        if (t != bound) {
            GlTexture::bind(*t, token);
            bound = t;
        }
        glDrawArrays(GL_TRIANGLES, first, count);
        first += count;
    }
    // The last batch may have left the scissor on, and it would cut off later clears and draws.
    glDisable(GL_SCISSOR_TEST);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

}  // namespace sky
