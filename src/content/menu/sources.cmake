list(APPEND SKYWAY_GAME_SOURCES
  src/content/menu/MenuComponents.cpp
  src/content/menu/MenuScenes.cpp
  src/content/menu/MenuStage.cpp
)
