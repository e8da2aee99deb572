list(APPEND SKYWAY_GAME_SOURCES
  src/services/AdmobService.cpp
  src/services/AdvertSettings.cpp
  src/services/AnalyticsDisabler.cpp
  src/services/AppStyle.cpp
  src/services/Rate.cpp
  src/services/RateManager.cpp
  src/services/RateSettings.cpp
)
