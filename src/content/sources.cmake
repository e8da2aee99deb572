list(APPEND SKYWAY_GAME_SOURCES
  src/content/CarModel.cpp
  src/content/TestCourse.cpp
)
