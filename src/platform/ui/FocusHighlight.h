#pragma once
// Marks the focused widget for a player on a pad or a keyboard: this element (a frame, its
// picture up to the scene) moves over the selected widget, a little larger than it, and
// hides while nothing is focused or the player uses a pointer. Put it last in its canvas,
// so it draws over the widgets, and leave it no raycast target.
#include "platform/core/Component.h"

namespace sky {

class FocusHighlight : public Component {
public:
    float padding = 12.0f;  ///< canvas units around the widget

    void onLateUpdate() override;

    template <class V>
    void fields(V& v) {
        v("padding", padding);
    }

private:
    void show(bool visible);
};

}  // namespace sky
