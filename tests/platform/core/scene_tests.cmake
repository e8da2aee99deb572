skyway_test(scene_tests
  tests/platform/core/SceneFileTest.cpp
  tests/platform/core/SceneFileDamageTest.cpp
  tests/platform/core/FileReadTest.cpp
)
# Scene files belong to the engine layer, which knows nothing of the game: link the platform
# alone, so these tests build and run whatever state the game folders are in.
if(TARGET scene_tests)
  set_property(TARGET scene_tests PROPERTY LINK_LIBRARIES
    skyway_platform skyway_test_support GTest::gtest GTest::gmock GTest::gtest_main)
endif()
