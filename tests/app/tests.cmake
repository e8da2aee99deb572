skyway_test(app_tests
  tests/app/CommandLineTest.cpp
  tests/app/GameHostTest.cpp
  tests/app/ReadmeTest.cpp
)
target_compile_definitions(app_tests PRIVATE SKYWAY_EXE="$<TARGET_FILE:skyway>")
add_dependencies(app_tests skyway)
