skyway_test(ui_tests
  tests/platform/ui/UiLayoutTest.cpp
  tests/platform/ui/UiPointerTest.cpp
  tests/platform/ui/UiTextInputTest.cpp
  tests/platform/ui/UiAnimatorTest.cpp
  tests/platform/ui/UiScrollViewTest.cpp
  tests/platform/ui/UiGalleryTest.cpp
)
