/*
 * Supplies the GLSL text of the renderer's shader stages as string literals, which live as long as
 * the program and are never freed. The stages have no version line of their own, so header() goes
 * in front of each, which lets one body serve desktop GL and GLES. Attribute locations, uniform
 * names and array sizes in the text are a contract with the C++ drawing code and have to change
 * together with it. The lit stage computes in linear light and encodes to sRGB at its end, while
 * the sky, unlit and overlay stages write their colours as given, so all of them meet in one
 * picture.
 */
#include "platform/render/GlShaderSources.h"

namespace sky::glsl {

// The version line must come before any other code in a shader, so this text goes first. GLES
// gives fragment shaders no default precision for floats or shadow samplers, so the precisions are
// spelled out and the bodies need not repeat them.
const char* header(bool gles) {
    if (gles)
        return "#version 300 es\n"
               "precision highp float;\n"
               "precision highp int;\n"
               "precision highp sampler2D;\n"
               "precision highp sampler2DShadow;\n";
    // Desktop GLSL needs no default precisions.
    return "#version 330 core\n";
}

// Carries a vertex to world space, where the fragment stages do their lighting and fog, and then
// to clip space. Locations 0 to 3 have to match the attributes set up in the mesh's vertex array.
const char* litVertex() {
    // uTexST holds the scale in xy and the offset in zw: a coordinate of 0.5 with scale 2 and
    // offset 0.25 becomes 1.25. The normal is not normalised here, because interpolation across
    // the triangle would shorten it again; the lit fragment stage does it per pixel.
    return R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
uniform vec4 uTexST;
out vec3 vWorldPos;
out vec3 vNormal;
out vec4 vColor;
out vec2 vUv;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorldPos = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vColor = aColor;
    vUv = aUv * uTexST.xy + uTexST.zw;
    gl_Position = uViewProj * world;
}
)";
}

// Adds up a pixel's light in a fixed order: sky light and sky reflection dimmed by occlusion,
// emission, the sun times its shadow, up to eight lights, and fog over the sum. Occlusion
// therefore leaves emission, sun and lamps alone. Sky, emission, fog and surface colours are
// converted to linear here, but the sun's and lights' colours are used as they arrive. Back faces
// get their normal turned round, so both sides of an unculled triangle are lit.
const char* litFragment() {
    // Lamps fade as (1 - d²/r²)²: at 5 m of a 10 m range that is 0.75², about 0.56, and zero from
    // the range outwards. A spot's inner cosine must be larger than its outer one, or smoothstep
    // is undefined. Roughness stays at or above 0.03 so the highlight's division stays finite.
    // Points beyond the shadow map count as lit. Soft shadows average four samples: two blocked at
    // strength 0.8 leave 1 - 0.8 * 0.5 = 0.6 of the sun.
    return R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec4 vColor;
in vec2 vUv;
out vec4 fragColor;

uniform vec4 uColor;
uniform vec3 uEmission;
uniform sampler2D uMainTex;
uniform sampler2D uNormalMap;
uniform sampler2D uEmissionMap;    // white when the material has none
uniform sampler2D uMetalRoughMap;  // G roughness, B metallic; white when none
uniform sampler2D uOcclusionMap;   // R; white when none
uniform float uHasNormalMap;
uniform float uNormFactor;
uniform float uGlossiness;
uniform float uMetallic;
uniform float uOcclusionStrength;

uniform vec3 uCameraPos;
uniform vec3 uSunDir;    // where the sun's light travels
uniform vec3 uSunColor;  // zero when there is no sun
uniform vec3 uSkyZenith;
uniform vec3 uSkyHorizon;
uniform vec3 uSkyGround;
uniform float uAmbient;

uniform int uLightCount;
uniform vec4 uLightPosRange[8];   // position, range (direction for directional lights)
uniform vec4 uLightColorType[8];  // colour times intensity, type (0 dir, 1 point, 2 spot)
uniform vec4 uLightDirCos[8];     // spot direction, cosine of the outer half angle
uniform float uLightCosInner[8];

uniform float uShadowOn;
uniform float uShadowStrength;
uniform float uShadowTexel;
uniform float uShadowSoft;
uniform mat4 uShadowVP;
uniform highp sampler2DShadow uShadowMap;

uniform vec4 uFog;  // start, end, on (0/1), unused
uniform vec3 uFogColor;

const float PI = 3.14159265;

// Colours arrive as picked (sRGB) and are lit in linear light; the picture is written in
// sRGB at the end. Done here rather than by the GPU's sRGB formats, which a GLES 3.0 frame
// target cannot be switched to.
vec3 toLinear(vec3 c) {
    c = max(c, vec3(0.0));
    return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c));
}
vec3 toSrgb(vec3 c) {
    c = clamp(c, 0.0, 1.0);
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}

// The sky as the sky pass draws it, in linear light: what a mirror-like surface reflects.
vec3 skyColor(vec3 dir) {
    vec3 c;
    if (dir.y >= 0.0) c = mix(uSkyHorizon, uSkyZenith, pow(dir.y, 0.6));
    else c = mix(uSkyHorizon, uSkyGround, pow(-dir.y, 0.4));
    return toLinear(c);
}

// Tangent frame from screen-space derivatives: normal maps work on any mesh, no tangents
// needed in the vertex data. Our view space is left-handed, so cross(dFdx(p), dFdy(p)) points
// away from the viewer, against a visible face's normal: the derivatives are taken with y
// reversed to keep the frame the right way round.
vec3 perturbNormal(vec3 n, vec3 p, vec2 uv) {
    vec3 dp1 = dFdx(p);
    vec3 dp2 = -dFdy(p);
    vec2 duv1 = dFdx(uv);
    vec2 duv2 = -dFdy(uv);
    vec3 dp2perp = cross(dp2, n);
    vec3 dp1perp = cross(n, dp1);
    vec3 t = dp2perp * duv1.x + dp1perp * duv2.x;
    vec3 b = dp2perp * duv1.y + dp1perp * duv2.y;
    float m = max(dot(t, t), dot(b, b));
    if (m < 1e-20) return n;
    float inv = inversesqrt(m);
    vec3 tn = texture(uNormalMap, uv).xyz * 2.0 - 1.0;
    tn.xy *= uNormFactor;
    return normalize(mat3(t * inv, b * inv, n) * tn);
}

float sunShadow(vec3 worldPos, vec3 n) {
    if (uShadowOn < 0.5) return 1.0;
    // A push along the normal keeps lit faces from shadowing themselves.
    vec4 c = uShadowVP * vec4(worldPos + n * (uShadowTexel * 1.5), 1.0);
    vec3 p = c.xyz / c.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float texel = 1.0 / float(textureSize(uShadowMap, 0).x);
    float z = p.z - 0.0003;
    if (uShadowSoft < 0.5) return mix(1.0, texture(uShadowMap, vec3(p.xy, z)), uShadowStrength);
    float s = texture(uShadowMap, vec3(p.xy + vec2(-0.5, -0.5) * texel, z));
    s += texture(uShadowMap, vec3(p.xy + vec2(0.5, -0.5) * texel, z));
    s += texture(uShadowMap, vec3(p.xy + vec2(-0.5, 0.5) * texel, z));
    s += texture(uShadowMap, vec3(p.xy + vec2(0.5, 0.5) * texel, z));
    return mix(1.0, s * 0.25, uShadowStrength);
}

// Light reflected towards the eye per unit of light arriving square on, as the Cook-Torrance
// model with the GGX distribution gives it: a diffuse part that keeps what the specular part
// leaves, and a highlight whose size the roughness sets and whose energy stays the same.
// Light colours are "what a white matte surface facing the light shows", hence the PI.
vec3 shade(vec3 n, vec3 v, vec3 l, vec3 diffuse, vec3 f0, float a2) {
    float ndl = max(dot(n, l), 0.0);
    if (ndl <= 0.0) return vec3(0.0);
    float ndv = max(dot(n, v), 1e-4);
    vec3 h = normalize(l + v);
    float ndh = max(dot(n, h), 0.0);
    float vdh = max(dot(v, h), 0.0);
    float d = ndh * ndh * (a2 - 1.0) + 1.0;
    float D = a2 / (PI * d * d);
    float vis = 0.5 / (ndl * sqrt(ndv * ndv * (1.0 - a2) + a2) + ndv * sqrt(ndl * ndl * (1.0 - a2) + a2));
    vec3 F = f0 + (1.0 - f0) * pow(1.0 - vdh, 5.0);
    return ndl * ((1.0 - F) * diffuse + PI * D * vis * F);
}

// The share of the sky a surface mirrors, averaged over its roughness (a fit of the
// integral widely used on phones).
vec3 skyReflectance(vec3 f0, float roughness, float ndv) {
    vec4 r = roughness * vec4(-1.0, -0.0275, -0.572, 0.022) + vec4(1.0, 0.0425, 1.04, -0.04);
    float a004 = min(r.x * r.x, exp2(-9.28 * ndv)) * r.x + r.y;
    vec2 ab = vec2(-1.04, 1.04) * a004 + r.zw;
    return f0 * ab.x + ab.y;
}

void main() {
    vec4 tex = texture(uMainTex, vUv);
    vec3 albedo = toLinear(uColor.rgb) * toLinear(tex.rgb) * toLinear(vColor.rgb);
    float alpha = uColor.a * tex.a * vColor.a;
    vec3 geomN = normalize(vNormal);
    if (!gl_FrontFacing) geomN = -geomN;
    vec3 n = geomN;
    if (uHasNormalMap > 0.5) n = perturbNormal(n, vWorldPos, vUv);
    vec3 toEye = uCameraPos - vWorldPos;
    float eyeDistance = length(toEye);
    vec3 v = toEye / max(eyeDistance, 1e-6);

    vec4 mr = texture(uMetalRoughMap, vUv);
    float metallic = clamp(uMetallic, 0.0, 1.0) * mr.b;
    float roughness = clamp((1.0 - clamp(uGlossiness, 0.0, 1.0)) * mr.g, 0.03, 1.0);
    float a = roughness * roughness;
    float a2 = a * a;
    vec3 diffuse = albedo * (1.0 - metallic);
    vec3 f0 = mix(vec3(0.04), albedo, metallic);
    float occlusion = mix(1.0, texture(uOcclusionMap, vUv).r, clamp(uOcclusionStrength, 0.0, 1.0));
    float ndv = max(dot(n, v), 1e-4);

    // The sky lights the surface from above and is mirrored in it: the rougher the surface,
    // the more the mirrored direction spreads towards the normal. What would be mirrored from
    // below the surface itself is the surface, not sky.
    // Light from the sky over the half of it a surface faces: even a roof sees the pale
    // horizon as well as the zenith, so its light is never the zenith's blue alone.
    float up = n.y * 0.5 + 0.5;
    vec3 skyAbove = mix(uSkyHorizon, uSkyZenith, 0.4);
    vec3 skyLight = toLinear(up > 0.5 ? mix(uSkyHorizon, skyAbove, up * 2.0 - 1.0)
                                      : mix(uSkyGround, uSkyHorizon, up * 2.0));
    vec3 r = reflect(-v, n);
    vec3 rSpread = normalize(mix(r, n, a));
    float horizon = clamp(1.0 + dot(r, geomN), 0.0, 1.0);
    vec3 reflection = skyColor(rSpread) * horizon * horizon;
    // Rough surfaces see the sky as a whole, as dim as the ambient light is.
    reflection = mix(reflection, skyLight, roughness) * mix(1.0, uAmbient, roughness);
    vec3 spec = skyReflectance(f0, roughness, ndv);
    vec3 color = (skyLight * uAmbient * diffuse * (1.0 - spec) + reflection * spec) * occlusion;
    color += toLinear(uEmission) * toLinear(texture(uEmissionMap, vUv).rgb);

    if (dot(uSunColor, uSunColor) > 0.0)
        color += uSunColor * sunShadow(vWorldPos, geomN) * shade(n, v, -uSunDir, diffuse, f0, a2);

    for (int i = 0; i < 8; ++i) {
        if (i >= uLightCount) break;
        vec4 pr = uLightPosRange[i];
        vec4 ct = uLightColorType[i];
        vec3 l;
        float att = 1.0;
        if (ct.w < 0.5) {
            l = -pr.xyz;
        } else {
            vec3 d = pr.xyz - vWorldPos;
            float dist = length(d);
            l = d / max(dist, 1e-6);
            float x = clamp(1.0 - (dist * dist) / (pr.w * pr.w), 0.0, 1.0);
            att = x * x;
            if (ct.w > 1.5) {
                vec4 dc = uLightDirCos[i];
                att *= smoothstep(dc.w, uLightCosInner[i], dot(-l, dc.xyz));
            }
        }
        if (att <= 0.0) continue;
        color += ct.rgb * att * shade(n, v, l, diffuse, f0, a2);
    }

    if (uFog.z > 0.5) {
        float f = clamp((eyeDistance - uFog.x) / max(uFog.y - uFog.x, 1e-3), 0.0, 1.0);
        color = mix(color, toLinear(uFogColor), f);
    }
    fragColor = vec4(toSrgb(color), alpha);
}
)";
}

// Shows colour times texture times vertex colour, with no lighting and no conversion to linear, so
// fog is mixed in the colours as given. Its inputs mirror litVertex's outputs, including a normal
// it does not use.
const char* unlitFragment() {
    // With fog from 20 to 120, a pixel 70 away gets f = 0.5. A normal colour moves halfway to the
    // fog's; an additive 0.8 drops to 0.4. Alpha is not changed by fog. The floor of 0.001 keeps
    // the division valid when start and end are equal.
    return R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec4 vColor;
in vec2 vUv;
out vec4 fragColor;
uniform vec4 uColor;
uniform sampler2D uMainTex;
uniform vec3 uCameraPos;
uniform vec4 uFog;  // start, end, on (0/1), 1 for additive blending
uniform vec3 uFogColor;
void main() {
    vec4 c = uColor * texture(uMainTex, vUv) * vColor;
    if (uFog.z > 0.5) {
        float d = length(uCameraPos - vWorldPos);
        float f = clamp((d - uFog.x) / max(uFog.y - uFog.x, 1e-3), 0.0, 1.0);
        // What is added to the picture fades to nothing in fog, not to the fog's colour.
        c.rgb = mix(c.rgb, uFogColor * (1.0 - uFog.w), f);
    }
    fragColor = c;
}
)";
}

// Reads only location 0, the same place as in litVertex, so the shadow pass can draw from the same
// vertex arrays. uViewProj is the sun's matrix here, not a camera's.
const char* depthVertex() {
    return R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * (uModel * vec4(aPosition, 1.0)); }
)";
}

// The depth the shadow map needs is written by the pipeline itself, so the colour is just a
// constant. No texture is read, so the transparent parts of a textured surface cast a solid
// shadow.
const char* depthFragment() {
    return R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";
}

// Needs no vertex buffer, only a draw of three vertices, because the corners come from
// gl_VertexID. One oversized triangle is clipped to the viewport and has no diagonal edge across
// the picture, as two triangles would.
const char* skyVertex() {
    // Each coordinate is one bit of the index moved up to 4, minus 1. Index 2 has bit 0 clear, so
    // x is -1, and bit 1 set, so y is 4 - 1 = 3. Within the visible part vNdc runs from -1 to 1.
    return R"(
out vec2 vNdc;
void main() {
    // One triangle that covers the screen: (-1,-1), (3,-1), (-1,3).
    vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
    vNdc = p;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";
}

// Finds the world direction through the pixel from its point on the far plane, then picks a colour
// by height. Both branches give the horizon colour at dir.y = 0, so there is no seam; at 0.5 the
// upper one is 0.5^0.6, about 0.66 of the way to the zenith. skyColor in litFragment repeats this
// gradient for reflections, so the two have to change together.
const char* skyFragment() {
    // uSunDir is the way the light travels, so the sun is seen along its negative. The disc is
    // full within about 0.6 degrees of the centre and gone at about 1 degree. The halo reaches
    // further, falling from 0.35 at the centre to about 0.08 at 5 degrees. The sun's colour is
    // capped at 1.5 so that a strong light does not swamp the sky around it.
    return R"(
in vec2 vNdc;
out vec4 fragColor;
uniform mat4 uInvViewProj;
uniform vec3 uCameraPos;
uniform vec3 uSkyZenith;
uniform vec3 uSkyHorizon;
uniform vec3 uSkyGround;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform float uSunDisc;
void main() {
    vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uCameraPos);
    vec3 c;
    if (dir.y >= 0.0) c = mix(uSkyHorizon, uSkyZenith, pow(dir.y, 0.6));
    else c = mix(uSkyHorizon, uSkyGround, pow(-dir.y, 0.4));
    if (uSunDisc > 0.5) {
        float a = dot(dir, -uSunDir);
        float disc = smoothstep(0.99985, 0.99995, a);
        float halo = pow(max(a, 0.0), 400.0) * 0.35;
        c += min(uSunColor, vec3(1.5)) * (disc + halo);
    }
    fragColor = vec4(c, 1.0);
}
)";
}

// Turns pixel positions into clip space: on a screen 1280 wide, x = 0 gives -1, 640 gives 0 and
// 1280 gives 1. y grows upwards from the bottom edge, the same way glScissor counts, so positions
// and clip rectangles agree.
const char* overlayVertex() {
    // Locations 0 to 2 have to match the layout of Vertex2D as set up in the overlay's vertex
    // array.
    return R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";
}

// Tints the texture with the vertex colour. Batches without a texture are drawn with a white one,
// so they show the vertex colour alone; the alpha product is what the overlay's blending uses.
const char* overlayFragment() {
    return R"(
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uTex;
void main() { fragColor = texture(uTex, vUv) * vColor; }
)";
}

}  // namespace sky::glsl
