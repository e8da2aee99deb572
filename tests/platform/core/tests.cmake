skyway_test(core_tests
  tests/platform/core/LifecycleTest.cpp
)
include(${CMAKE_CURRENT_LIST_DIR}/store_tests.cmake OPTIONAL)
