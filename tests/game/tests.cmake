skyway_test(game_tests
  tests/game/StoredPrefsTest.cpp
  tests/game/ProgressionTest.cpp
)
skyway_test(game_flow_tests
  tests/game/FlowRig.cpp
  tests/game/TriggersTest.cpp
  tests/game/FlowTest.cpp
  tests/game/MusicTest.cpp
  tests/game/FinishDurabilityTest.cpp
)
skyway_test(level_file_tests
  tests/game/FlowRig.cpp
  tests/game/LevelFilesTest.cpp
  tests/game/LevelWatchTest.cpp
)
skyway_test(game_run_tests
  tests/game/RunReportTest.cpp
)
target_compile_definitions(game_run_tests PRIVATE SKYWAY_EXE="$<TARGET_FILE:skyway>")
add_dependencies(game_run_tests skyway)
skyway_test(game_gl_tests
  tests/game/ScreensPictureTest.cpp
)
