skyway_test(core_tests
  tests/platform/core/LifecycleTest.cpp
  tests/platform/core/MathTest.cpp
  tests/platform/core/RoutineTest.cpp
  tests/platform/core/SceneLoadTest.cpp
)
include(${CMAKE_CURRENT_LIST_DIR}/store_tests.cmake OPTIONAL)
include(${CMAKE_CURRENT_LIST_DIR}/scene_tests.cmake OPTIONAL)
