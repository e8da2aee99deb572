skyway_test(input_tests
  tests/platform/input/InputTest.cpp
  tests/platform/input/KeyCodeTest.cpp
)
