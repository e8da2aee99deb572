list(APPEND SKYWAY_PLATFORM_SOURCES
  src/platform/ads/DesktopAdvertSdk.cpp
)
