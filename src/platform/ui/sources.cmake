list(APPEND SKYWAY_PLATFORM_SOURCES
  src/platform/ui/Button.cpp
  src/platform/ui/Canvas.cpp
  src/platform/ui/CanvasGroup.cpp
  src/platform/ui/EventTrigger.cpp
  src/platform/ui/Graphic.cpp
  src/platform/ui/InputField.cpp
  src/platform/ui/Outline.cpp
  src/platform/ui/RectMask.cpp
  src/platform/ui/RectTransform.cpp
  src/platform/ui/Selectable.cpp
  src/platform/ui/Slider.cpp
  src/platform/ui/Text.cpp
  src/platform/ui/UiBatcher.cpp
  src/platform/ui/UiImage.cpp
  src/platform/ui/UiSystem.cpp
  src/platform/ui/Utf8.cpp
)
