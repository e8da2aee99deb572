/*
 * Late in each frame, converts the selected object's screen rectangle into the parent's local
 * space and lays this element over it, or hides it when a needed piece is missing.
 */
#include "platform/ui/FocusHighlight.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace sky {

// Switches only the graphics: this component stays enabled and can show them again.
void FocusHighlight::show(bool visible) {
    for (Graphic* g : gameObject().getComponents<Graphic>())
        if (g->enabled() != visible) g->setEnabled(visible);
}

void FocusHighlight::onLateUpdate() {
    const UiSystem* ui = engine().system<UiSystem>();
    RectTransform* self = getComponent<RectTransform>();
    const RectTransform* parent = self ? self->parentRect() : nullptr;
    const GameObject* target = ui ? ui->selectedGameObject() : nullptr;
    const RectTransform* r = target ? target->getComponent<RectTransform>() : nullptr;
    if (!ui || !ui->focusVisible() || !parent || !r) {
        show(false);
        return;
    }
    const UiRect box = r->screenRect();
    Vec2 lo, hi;
    if (!parent->screenPointToLocal(box.min, lo) || !parent->screenPointToLocal(box.max(), hi)) {
        show(false);
        return;
    }
    // Sorted per axis, so the size stays positive when the parent's transform flips the corners.
    // With padding 12, a 200 by 50 box gets a 224 by 74 frame.
    const Vec2 mn = glm::min(lo, hi), mx = glm::max(lo, hi);
    const Vec2 middle = (mn + mx) * 0.5f;
    // Anchored at the parent's middle, whatever the scene set, so the numbers below hold.
    self->setLayout(Vec2(0.5f), Vec2(0.5f), Vec2(0.5f), middle - parent->rect().center(),
                    mx - mn + Vec2(2.0f * padding));
    show(true);
}

}  // namespace sky
