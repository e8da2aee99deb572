list(APPEND SKYWAY_GAME_SOURCES
  src/game/ButtonSound.cpp
  src/game/ClapSound.cpp
  src/game/FlowScenes.cpp
  src/game/FlowUi.cpp
  src/game/GameComponents.cpp
  src/game/GameCompletedManager.cpp
  src/game/GameMusic.cpp
  src/game/LevelCourse.cpp
  src/game/Levels.cpp
  src/game/Music.cpp
  src/game/PlayGame.cpp
  src/game/Restart.cpp
  src/game/RollSFX.cpp
  src/game/StoredPrefs.cpp
  src/game/SurvivingObject.cpp
)
