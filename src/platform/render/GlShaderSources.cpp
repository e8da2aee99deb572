#include "platform/render/GlShaderSources.h"

namespace sky::glsl {

const char* header(bool gles) {
    if (gles)
        return "#version 300 es\n"
               "precision highp float;\n"
               "precision highp int;\n"
               "precision highp sampler2D;\n"
               "precision highp sampler2DShadow;\n";
    return "#version 330 core\n";
}

const char* litVertex() {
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

const char* litFragment() {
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
uniform float uHasNormalMap;
uniform float uNormFactor;
uniform float uGlossiness;
uniform float uMetallic;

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

void main() {
    vec4 albedo = uColor * texture(uMainTex, vUv) * vColor;
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    if (uHasNormalMap > 0.5) n = perturbNormal(n, vWorldPos, vUv);
    vec3 toEye = uCameraPos - vWorldPos;
    float eyeDistance = length(toEye);
    vec3 v = toEye / max(eyeDistance, 1e-6);

    float metallic = clamp(uMetallic, 0.0, 1.0);
    float gloss = clamp(uGlossiness, 0.0, 1.0);
    vec3 diffuse = albedo.rgb * (1.0 - metallic);
    vec3 specular = mix(vec3(0.04), albedo.rgb, metallic);
    float shininess = exp2(1.0 + 10.0 * gloss);
    float specScale = gloss * (shininess + 8.0) / 25.0;

    float up = n.y * 0.5 + 0.5;
    vec3 sky = up > 0.5 ? mix(uSkyHorizon, uSkyZenith, up * 2.0 - 1.0)
                        : mix(uSkyGround, uSkyHorizon, up * 2.0);
    vec3 color = sky * uAmbient * (diffuse + specular * 0.25) + uEmission;

    {
        vec3 l = -uSunDir;
        float ndl = max(dot(n, l), 0.0);
        if (ndl > 0.0) {
            vec3 h = normalize(l + v);
            float spec = pow(max(dot(n, h), 0.0), shininess) * specScale;
            color += uSunColor * sunShadow(vWorldPos, n) * ndl * (diffuse + specular * spec);
        }
    }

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
        float ndl = max(dot(n, l), 0.0);
        if (ndl <= 0.0 || att <= 0.0) continue;
        vec3 h = normalize(l + v);
        float spec = pow(max(dot(n, h), 0.0), shininess) * specScale;
        color += ct.rgb * att * ndl * (diffuse + specular * spec);
    }

    if (uFog.z > 0.5) {
        float f = clamp((eyeDistance - uFog.x) / max(uFog.y - uFog.x, 1e-3), 0.0, 1.0);
        color = mix(color, uFogColor, f);
    }
    fragColor = vec4(color, albedo.a);
}
)";
}

const char* unlitFragment() {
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

const char* depthVertex() {
    return R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * (uModel * vec4(aPosition, 1.0)); }
)";
}

const char* depthFragment() {
    return R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";
}

const char* skyVertex() {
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

const char* skyFragment() {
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

const char* overlayVertex() {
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
