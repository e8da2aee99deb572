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

add_library(skyway_deps INTERFACE)
target_include_directories(skyway_deps SYSTEM INTERFACE ${BULLET_INCLUDE_DIRS})
target_link_libraries(skyway_deps INTERFACE
  SDL2::SDL2 PkgConfig::EPOXY OpenAL::OpenAL glm::glm nlohmann_json::nlohmann_json
  PkgConfig::STB TinyGLTF::TinyGLTF ${BULLET_LIBRARIES} Threads::Threads)
target_compile_definitions(skyway_deps INTERFACE
  GLM_FORCE_LEFT_HANDED GLM_ENABLE_EXPERIMENTAL)

if(SKYWAY_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(SKYWAY_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
