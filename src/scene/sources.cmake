list(APPEND SKYWAY_GAME_SOURCES
  src/scene/DriveScene.cpp
  src/scene/RavoAIFollowTargetExample.cpp
  src/scene/RavoSceneController.cpp
  src/scene/SimpleRuteExample.cpp
)
