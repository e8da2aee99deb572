#include "platform/ui/CanvasGroup.h"

#include <algorithm>
#include <typeinfo>

#include "platform/core/GameObject.h"

namespace sky {

CanvasGroup::Effect CanvasGroup::effectOn(const GameObject& object) {
    Effect e;
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        bool stop = false;
        // Every selectable asks every frame: no list is made for the answer.
        for (const auto& c : t->gameObject().components()) {
            // Nothing derives from a panel group, so its own class is the whole test.
            if (typeid(*c) != typeid(CanvasGroup)) continue;
            auto* g = static_cast<CanvasGroup*>(c.get());
            if (!g->isActiveAndEnabled()) continue;
            e.alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
            e.interactable = e.interactable && g->interactable;
            e.blocksRaycasts = e.blocksRaycasts && g->blocksRaycasts;
            if (g->ignoreParentGroups) stop = true;
        }
        if (stop) break;
    }
    return e;
}

}  // namespace sky
