skyway_test(game_tests
  tests/game/StoredPrefsTest.cpp
  tests/game/ProgressionTest.cpp
)
skyway_test(game_flow_tests
  tests/game/FlowRig.cpp
  tests/game/TriggersTest.cpp
)
