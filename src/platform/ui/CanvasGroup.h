#pragma once
// A panel group: fades a whole subtree and switches its interaction and touch reception at
// once. Every group between an element and its canvas counts (alpha multiplies, the flags
// must all be set) up to a group that ignores its parents.
#include "platform/core/Component.h"

namespace sky {

class GameObject;

class CanvasGroup final : public Component {
public:
    float alpha = 1.0f;          ///< 0..1, multiplies every graphic below
    bool interactable = true;    ///< widgets below accept input
    bool blocksRaycasts = true;  ///< elements below receive touches (and hide what is under)
    bool ignoreParentGroups = false;

    /// What the groups above and on `object` allow, combined.
    struct Effect {
        float alpha = 1.0f;
        bool interactable = true;
        bool blocksRaycasts = true;
    };
    static Effect effectOn(const GameObject& object);

    template <class V>
    void fields(V& v) {
        v("alpha", alpha);
        v("interactable", interactable);
        v("blocksRaycasts", blocksRaycasts);
        v("ignoreParentGroups", ignoreParentGroups);
    }
};

}  // namespace sky
