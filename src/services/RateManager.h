#pragma once
// The rating prompt's continue button: on to the next unfinished level. The prompt's flag
// is already stored, so this never comes back to the prompt.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace sky {

class GameObject;

class RateManager : public Component {
public:
    Ref<GameObject> play;  ///< carries the continue button

    void onStart() override;

    template <class V>
    void fields(V& v) {
        v("play", play);
    }

private:
    Routine playOn();
};

}  // namespace sky
