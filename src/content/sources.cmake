list(APPEND SKYWAY_GAME_SOURCES
  src/content/TestCourse.cpp
)
