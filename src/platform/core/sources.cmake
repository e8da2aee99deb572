list(APPEND SKYWAY_PLATFORM_SOURCES
  src/platform/core/Component.cpp
  src/platform/core/Curve.cpp
  src/platform/core/Engine.cpp
  src/platform/core/Fields.cpp
  src/platform/core/GameObject.cpp
  src/platform/core/Log.cpp
  src/platform/core/MathUtil.cpp
  src/platform/core/Random.cpp
  src/platform/core/Routine.cpp
  src/platform/core/SceneRegistry.cpp
  src/platform/core/Transform.cpp
)
list(APPEND SKYWAY_PLATFORM_SOURCES src/platform/core/PrefsStore.cpp)
list(APPEND SKYWAY_PLATFORM_SOURCES src/platform/core/ComponentRegistry.cpp src/platform/core/SceneFile.cpp src/platform/core/SceneFileParse.cpp src/platform/core/SceneFileList.cpp src/platform/core/SceneFileSave.cpp src/platform/core/Prefab.cpp)
list(APPEND SKYWAY_PLATFORM_SOURCES src/platform/core/FileRead.cpp)
