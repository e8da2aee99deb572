list(APPEND SKYWAY_GAME_SOURCES
  src/scene/Controls.cpp
  src/scene/DriveScene.cpp
  src/scene/Joystick.cpp
  src/scene/RavoAIFollowTargetExample.cpp
  src/scene/RavoButton.cpp
  src/scene/RavoSceneController.cpp
  src/scene/RavoSceneControllerInput.cpp
  src/scene/RavoSceneControllerOnFoot.cpp
  src/scene/RavoSceneControllerScreens.cpp
  src/scene/RavoSceneControllerTouch.cpp
  src/scene/SceneComponents.cpp
  src/scene/SimpleRuteExample.cpp
  src/scene/TouchIcon.cpp
  src/scene/TouchUiPreviewScene.cpp
)
