skyway_test(scene_tests
  tests/platform/core/SceneFileTest.cpp
  tests/platform/core/SceneFileDamageTest.cpp
)
