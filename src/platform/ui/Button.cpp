/*
 * Pointer clicks go through press(), which drops them while inactive or not interactable.
 */
#include "platform/ui/Button.h"

namespace sky {

void Button::onPointerClick(PointerEventData&) {
    press();
}

void Button::press() {
    if (!isActiveAndEnabled() || !isInteractable()) return;
    onClick.invoke();
}

}  // namespace sky
