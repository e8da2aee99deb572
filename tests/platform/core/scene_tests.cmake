skyway_test(scene_tests
  tests/platform/core/SceneFileTest.cpp
)
