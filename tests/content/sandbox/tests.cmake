skyway_test(sandbox_tests
  tests/content/sandbox/SandboxFixture.cpp
  tests/content/sandbox/SandboxSceneTest.cpp
)
