list(APPEND SKYWAY_PLATFORM_SOURCES
  src/platform/render/Camera.cpp
  src/platform/render/Font.cpp
  src/platform/render/Image.cpp
  src/platform/render/Material.cpp
  src/platform/render/Mesh.cpp
  src/platform/render/MeshRenderer.cpp
  src/platform/render/NullRenderer.cpp
  src/platform/render/ParticleSystem.cpp
  src/platform/render/Primitives.cpp
  src/platform/render/Renderer.cpp
  src/platform/render/Shader.cpp
  src/platform/render/TextMesh.cpp
  src/platform/render/Texture.cpp
)
