list(APPEND SKYWAY_GAME_SOURCES
  src/services/AdmobService.cpp
  src/services/AdvertSettings.cpp
)
