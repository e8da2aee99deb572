#pragma once
// Switches the UI's focus navigation on while its object is active (a menu's canvas): the
// arrow keys, a pad's d-pad and stick move the focus, Enter or A presses. `firstSelected`
// gets the focus when the screen opens, so a pad can press at once.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace sky {

class GameObject;

class UiNavigation : public Component {
public:
    Ref<GameObject> firstSelected;

    void onEnable() override;
    void onStart() override;
    void onDisable() override;

    template <class V>
    void fields(V& v) {
        v("firstSelected", firstSelected);
    }
};

}  // namespace sky
