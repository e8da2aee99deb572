# Everything comes from Debian's packages; nothing is vendored.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SDL2 REQUIRED CONFIG)
find_package(OpenGL REQUIRED)
find_package(OpenAL REQUIRED)
find_package(glm REQUIRED)
find_package(nlohmann_json 3.10 REQUIRED)
find_package(Bullet REQUIRED)
find_package(TinyGLTF REQUIRED)  # glTF models; a shared library, so no implementation macro
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
# The reference decoders, hardened against damaged files: libpng reads pictures and
# libvorbisfile reads Ogg Vorbis clips (stb_image_write still writes screenshots).
find_package(PNG REQUIRED)
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile ogg)

add_library(skyway_deps INTERFACE)
target_include_directories(skyway_deps SYSTEM INTERFACE ${BULLET_INCLUDE_DIRS})
target_link_libraries(skyway_deps INTERFACE
  SDL2::SDL2 PkgConfig::EPOXY OpenAL::OpenAL glm::glm nlohmann_json::nlohmann_json
  PkgConfig::STB PNG::PNG PkgConfig::VORBISFILE TinyGLTF::TinyGLTF ${BULLET_LIBRARIES}
  Threads::Threads)
target_compile_definitions(skyway_deps INTERFACE
  GLM_FORCE_LEFT_HANDED GLM_ENABLE_EXPERIMENTAL)

if(SKYWAY_BUILD_TESTS)
  find_package(GTest REQUIRED)
  # The clip tests encode their own Ogg Vorbis files.
  pkg_check_modules(VORBISENC REQUIRED IMPORTED_TARGET vorbisenc vorbis ogg)
endif()
if(SKYWAY_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
