skyway_test(scene_controller_tests
  tests/scene/SceneRig.cpp
  tests/scene/SceneControllerStartupTest.cpp
  tests/scene/DriverInputTest.cpp
)
