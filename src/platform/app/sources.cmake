list(APPEND SKYWAY_PLATFORM_SOURCES
  src/platform/app/AndroidBridge.cpp
  src/platform/app/AppLifecycle.cpp
  src/platform/app/AppRunner.cpp
  src/platform/app/AppSetup.cpp
  src/platform/app/FramePacer.cpp
  src/platform/app/InputUiBridge.cpp
  src/platform/app/LinkPolicy.cpp
  src/platform/app/PlatformAppServices.cpp
  src/platform/app/Window.cpp
)
