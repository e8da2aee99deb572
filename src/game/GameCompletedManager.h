#pragma once
// The little scene shown once after the last level: its play button leads back to the
// main menu.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace sky {

class GameCompletedManager : public Component {
public:
    Ref<GameObject> play;  ///< carries the button

    void onStart() override;

    template <class V>
    void fields(V& v) {
        v("play", play);
    }

private:
    Routine toMainMenu();
};

}  // namespace sky
