skyway_test(course_tests
  tests/content/course/CourseFixture.cpp
  tests/content/course/LevelFileTest.cpp
  tests/content/course/CourseCollidersTest.cpp
  tests/content/course/CourseVolumesTest.cpp
  tests/content/course/CourseDriveTest.cpp
)
if(TARGET course_tests AND TARGET skyway_texgen)
  # The generator runs again in the test, to see it paints what the build painted.
  add_dependencies(course_tests skyway_texgen)
  target_compile_definitions(course_tests PRIVATE SKYWAY_TEXGEN="$<TARGET_FILE:skyway_texgen>")
endif()
skyway_test(course_gl_tests
  tests/content/course/CourseFixture.cpp
  tests/content/course/CoursePictureTest.cpp
)
