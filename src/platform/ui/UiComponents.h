#pragma once
// Registers the UI components with a scene file registry under their own names:
// "RectTransform", "Canvas", "CanvasGroup", "UiImage", "Text", "Button", "Slider",
// "InputField", "Outline", "RectMask", "EventTrigger", "Animator", "PagedScrollView".
// Pictures and fonts are not stored in scene files; code that builds a screen sets them.
namespace sky {

class ComponentRegistry;

void registerUiComponents(ComponentRegistry& registry);

}  // namespace sky
