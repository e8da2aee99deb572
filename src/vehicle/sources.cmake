list(APPEND SKYWAY_GAME_SOURCES
  src/vehicle/DrivingFormulas.cpp
  src/vehicle/DrivingRecords.cpp
)
