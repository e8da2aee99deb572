#pragma once
// The rating prompt's rate button: opens the game's store page each time it is pressed.
// The prompt stays up, so a player who comes back from the store can still go on.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace sky {

class GameObject;

class Rate : public Component {
public:
    Ref<GameObject> btn;  ///< carries the rate button

    void onStart() override;

    template <class V>
    void fields(V& v) {
        v("btn", btn);
    }

private:
    Routine openStore();
};

}  // namespace sky
