skyway_test(sandbox_tests
  tests/content/sandbox/SandboxFixture.cpp
  tests/content/sandbox/SandboxSceneTest.cpp
)
skyway_test(sandbox_gl_tests
  tests/content/sandbox/SandboxScreenshotTest.cpp
)
