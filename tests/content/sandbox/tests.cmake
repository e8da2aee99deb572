skyway_test(sandbox_tests
  tests/content/sandbox/SandboxFixture.cpp
  tests/content/sandbox/SandboxSceneTest.cpp
  tests/content/sandbox/SandboxGameCarTest.cpp
)
skyway_test(sandbox_gl_tests
  tests/content/sandbox/SandboxScreenshotTest.cpp
)

# The determinism check runs the same scene again in processes of its own.
add_executable(sandbox_state_hash
  ${PROJECT_SOURCE_DIR}/tests/content/sandbox/SandboxHashMain.cpp
  ${PROJECT_SOURCE_DIR}/tests/content/sandbox/SandboxDeterminism.cpp)
target_link_libraries(sandbox_state_hash PRIVATE skyway_game)
target_include_directories(sandbox_state_hash PRIVATE ${PROJECT_SOURCE_DIR}/tests/content/sandbox)
skyway_warnings(sandbox_state_hash)
skyway_test(sandbox_determinism_tests
  tests/content/sandbox/SandboxDeterminism.cpp
  tests/content/sandbox/SandboxDeterminismTest.cpp
)
if(TARGET sandbox_determinism_tests)
  add_dependencies(sandbox_determinism_tests sandbox_state_hash)
  target_compile_definitions(sandbox_determinism_tests PRIVATE
    SANDBOX_HASH_TOOL="$<TARGET_FILE:sandbox_state_hash>")
endif()
