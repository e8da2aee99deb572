list(APPEND SKYWAY_GAME_SOURCES
  src/customisation/CarColor.cpp
  src/customisation/CarPaintPictures.cpp
  src/customisation/CarText.cpp
  src/customisation/ColorApply.cpp
  src/customisation/ControlSettings.cpp
  src/customisation/CustomisationComponents.cpp
  src/customisation/FormatTextHolder.cpp
  src/customisation/Sensitivity.cpp
  src/customisation/SteerSensibility.cpp
  src/customisation/TextApply.cpp
)
