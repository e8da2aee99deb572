/*
 * Ties each UI component class to the string that stands for it in a component registry.
 */
#include "platform/ui/UiComponents.h"

#include "platform/core/ComponentRegistry.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/FocusHighlight.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Outline.h"
#include "platform/ui/PagedScrollView.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiNavigation.h"

namespace sky {

// The strings are separate from the class names: renaming a class leaves its string, and so the
// name used in scene files, as it was. A new component needs its own line here and its include
// above. Selectable, UiNavigation and FocusHighlight are registered too, besides the names listed
// in the header.
void registerUiComponents(ComponentRegistry& registry) {
    registry.add<RectTransform>("RectTransform");
    registry.add<Canvas>("Canvas");
    registry.add<CanvasGroup>("CanvasGroup");
    registry.add<UiImage>("UiImage");
    registry.add<Text>("Text");
    registry.add<Selectable>("Selectable");
    registry.add<Button>("Button");
    registry.add<Slider>("Slider");
    registry.add<InputField>("InputField");
    registry.add<Outline>("Outline");
    registry.add<RectMask>("RectMask");
    registry.add<EventTrigger>("EventTrigger");
    registry.add<Animator>("Animator");
    registry.add<PagedScrollView>("PagedScrollView");
    registry.add<UiNavigation>("UiNavigation");
    registry.add<FocusHighlight>("FocusHighlight");
}

}  // namespace sky
