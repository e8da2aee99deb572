list(APPEND SKYWAY_GAME_SOURCES
  src/content/example/ExampleParts.cpp
  src/content/example/ExampleSceneRegistration.cpp
)
