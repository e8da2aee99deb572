list(APPEND SKYWAY_PLATFORM_SOURCES
  src/platform/render/Font.cpp
  src/platform/render/Image.cpp
  src/platform/render/Texture.cpp
)
