skyway_test(ui_tests
  tests/platform/ui/UiLayoutTest.cpp
)
