skyway_test(game_tests
  tests/game/StoredPrefsTest.cpp
  tests/game/ProgressionTest.cpp
)
