list(APPEND SKYWAY_GAME_SOURCES
  src/customisation/ControlSettings.cpp
)
