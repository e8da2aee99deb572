list(APPEND SKYWAY_GAME_SOURCES
  src/content/sandbox/SandboxCarVisual.cpp
  src/content/sandbox/SandboxCourseLook.cpp
  src/content/sandbox/SandboxDriver.cpp
  src/content/sandbox/SandboxPlainCar.cpp
  src/content/sandbox/SandboxPlainCarCamera.cpp
  src/content/sandbox/SandboxScene.cpp
  src/content/sandbox/SandboxStateHash.cpp
)
