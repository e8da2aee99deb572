#pragma once
// The GPU programs of the forward renderer, as GLSL text. Every program is written to the
// part of the language that OpenGL 3.3 core and OpenGL ES 3.0 share, so one text serves
// desktops and phones: only the first lines (GlslHeader) differ.
namespace sky::glsl {

/// "#version 330 core" or "#version 300 es" with the default precisions phones need.
const char* header(bool gles);

// Lit surfaces, lit in linear light and written in sRGB: the sun with its shadow map, up to
// 8 point/spot lights, the sky as ambient light and mirrored by glossy surfaces, normal maps,
// glossiness and metallic (GGX highlights), emission, metallic-roughness and occlusion maps,
// distance fog. Texture units: 0 main, 1 normal, 2 shadow, 3 emission, 4 metallic-roughness,
// 5 occlusion.
const char* litVertex();
const char* litFragment();
// Unlit surfaces, particles and 3D text: texture times colour times vertex colour, fogged.
const char* unlitFragment();
// The sun's shadow map: depth only.
const char* depthVertex();
const char* depthFragment();
// The sky gradient and sun disc behind everything, drawn as one screen-filling triangle.
const char* skyVertex();
const char* skyFragment();
// The 2D layer: pixel positions, texture times vertex colour.
const char* overlayVertex();
const char* overlayFragment();

}  // namespace sky::glsl
