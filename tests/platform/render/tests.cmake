skyway_test(render_tests
  tests/platform/render/TextureFontTest.cpp
)
