# Generators for assets that are produced, not hand-made.

# The sound clips: synthesised from seeded recipes into the build's assets/sounds, where
# the game's sound library looks first.
set(SKYWAY_SOUND_NAMES
  engine_loop horn reverse_siren blinker_tick handbrake air_brake wheel_knock
  collision_1 collision_2 collision_3 wind_loop tyre_squeal
  asphalt_roll gravel_roll grass_roll asphalt_skid gravel_skid grass_skid
  button_click applause carousel_roll menu_music level_music)
set(SKYWAY_SOUNDS_DIR ${CMAKE_BINARY_DIR}/assets/sounds)

add_executable(skyway_soundgen
  tools/soundgen/SoundGen.cpp
  tools/soundgen/Synth.cpp
  tools/soundgen/VehicleSounds.cpp
  tools/soundgen/UiSounds.cpp
  tools/soundgen/Music.cpp
  src/platform/audio/WavFile.cpp)
target_include_directories(skyway_soundgen PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
skyway_warnings(skyway_soundgen)
# The generator always runs optimised: under the sanitizers it would take the build minutes.
target_compile_options(skyway_soundgen PRIVATE -O2)

set(skyway_sound_files)
foreach(sound ${SKYWAY_SOUND_NAMES})
  list(APPEND skyway_sound_files ${SKYWAY_SOUNDS_DIR}/${sound}.wav)
endforeach()
add_custom_command(
  OUTPUT ${skyway_sound_files}
  COMMAND skyway_soundgen ${SKYWAY_SOUNDS_DIR}
  DEPENDS skyway_soundgen
  COMMENT "Synthesising the game's sounds"
  VERBATIM)
add_custom_target(skyway_sounds ALL DEPENDS ${skyway_sound_files})
add_dependencies(skyway_platform skyway_sounds)
set_property(SOURCE src/platform/audio/AudioClips.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS SKYWAY_SOUNDS_DIR="${SKYWAY_SOUNDS_DIR}")

# The car's model: built from profile curves into the build's assets/models, where the car
# prefab looks first. Written through the glTF library, the same one the game reads with.
set(SKYWAY_MODELS_DIR ${CMAKE_BINARY_DIR}/assets/models)
add_executable(skyway_cargen
  tools/cargen/Body.cpp
  tools/cargen/CarGen.cpp
  tools/cargen/GltfWriter.cpp
  tools/cargen/MeshBuilder.cpp
  tools/cargen/Parts.cpp
  tools/cargen/Textures.cpp)
target_include_directories(skyway_cargen PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
target_link_libraries(skyway_cargen PRIVATE glm::glm TinyGLTF::TinyGLTF PkgConfig::STB)
skyway_warnings(skyway_cargen)
target_compile_options(skyway_cargen PRIVATE -O2)
add_custom_command(
  OUTPUT ${SKYWAY_MODELS_DIR}/ravo.glb
  COMMAND skyway_cargen ${SKYWAY_MODELS_DIR}/ravo.glb
  DEPENDS skyway_cargen
  COMMENT "Building the car's model"
  VERBATIM)
add_custom_target(skyway_models ALL DEPENDS ${SKYWAY_MODELS_DIR}/ravo.glb)
add_dependencies(skyway_game skyway_models)
set_property(SOURCE src/content/CarModel.cpp src/content/sandbox/SandboxCarVisual.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS SKYWAY_MODELS_DIR="${SKYWAY_MODELS_DIR}")

# The course textures: tileable grounds with their normal maps, road markings and signs,
# painted from seeded recipes into the build's assets/textures, where the course kit looks
# first.
set(SKYWAY_TEXTURE_NAMES
  asphalt asphalt_n gravel gravel_n grass grass_n dirt dirt_n snow snow_n ice ice_n
  wood wood_n concrete concrete_n marking_centre marking_edge kerb kerb_n chevron arrow finish)
set(SKYWAY_TEXTURES_DIR ${CMAKE_BINARY_DIR}/assets/textures)
add_executable(skyway_texgen
  tools/texgen/TexGen.cpp
  tools/texgen/Canvas.cpp
  tools/texgen/GroundTextures.cpp
  tools/texgen/SignTextures.cpp
  src/platform/render/Image.cpp)
target_include_directories(skyway_texgen PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
target_link_libraries(skyway_texgen PRIVATE glm::glm PkgConfig::STB PNG::PNG)
target_compile_definitions(skyway_texgen PRIVATE GLM_FORCE_LEFT_HANDED GLM_ENABLE_EXPERIMENTAL)
skyway_warnings(skyway_texgen)
target_compile_options(skyway_texgen PRIVATE -O2)
set(skyway_texture_files)
foreach(texture ${SKYWAY_TEXTURE_NAMES})
  list(APPEND skyway_texture_files ${SKYWAY_TEXTURES_DIR}/${texture}.png)
endforeach()
add_custom_command(
  OUTPUT ${skyway_texture_files}
  COMMAND skyway_texgen ${SKYWAY_TEXTURES_DIR}
  DEPENDS skyway_texgen
  COMMENT "Painting the course textures"
  VERBATIM)
add_custom_target(skyway_textures ALL DEPENDS ${skyway_texture_files})
add_dependencies(skyway_game skyway_textures)
set_property(SOURCE src/content/course/CourseTextures.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS SKYWAY_TEXTURES_DIR="${SKYWAY_TEXTURES_DIR}")
