#pragma once
// The level's restart hook, placed on the full-screen fade: when the fade-out has covered
// the screen (the end of its animator state `afterState`) the level's scene controller on
// "ControlGravi" restarts the level, with an advert first when one is due.
#include <string>

#include "platform/core/Component.h"

namespace sky {

class Restart : public Component {
public:
    /// The state of the animator on this object whose end restarts the level; empty: none
    /// (RestartScene is then called by whoever owns the fade).
    std::string afterState = "FadeIn";

    void RestartScene();
    void onStart() override;

    template <class V>
    void fields(V& v) {
        v("afterState", afterState);
    }
};

}  // namespace sky
