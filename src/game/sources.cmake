list(APPEND SKYWAY_GAME_SOURCES
  src/game/Levels.cpp
  src/game/Music.cpp
  src/game/StoredPrefs.cpp
)
