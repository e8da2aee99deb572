skyway_test(render_tests
  tests/platform/render/RendererTest.cpp
  tests/platform/render/SceneResourceTest.cpp
  tests/platform/render/TextureFontTest.cpp
)
skyway_test(render_gl_tests
  tests/platform/render/GlRendererTest.cpp
)
