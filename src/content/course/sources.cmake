list(APPEND SKYWAY_GAME_SOURCES
  src/content/course/CourseBuilder.cpp
  src/content/course/CourseGeometry.cpp
  src/content/course/CourseMeshBuilder.cpp
  src/content/course/CourseMover.cpp
  src/content/course/CoursePath.cpp
  src/content/course/CoursePieceBuilder.cpp
  src/content/course/CoursePreview.cpp
  src/content/course/CourseProps.cpp
  src/content/course/CourseSky.cpp
  src/content/course/CourseSweep.cpp
  src/content/course/CourseTerrain.cpp
  src/content/course/CourseTextures.cpp
  src/content/course/LevelFile.cpp
  src/content/course/LevelRecords.cpp
)
