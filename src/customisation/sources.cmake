list(APPEND SKYWAY_GAME_SOURCES
  src/customisation/CarColor.cpp
  src/customisation/CarText.cpp
  src/customisation/ControlSettings.cpp
  src/customisation/Sensitivity.cpp
)
