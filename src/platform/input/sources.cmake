list(APPEND SKYWAY_PLATFORM_SOURCES
  src/platform/input/Input.cpp
  src/platform/input/KeyCode.cpp
  src/platform/input/SdlInput.cpp
)
