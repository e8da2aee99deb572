#pragma once
// Clips everything below it (drawing and touches) to its rectangle on screen; the viewport
// of a scroll view. Clipping follows the rectangle's screen bounds, so it suits rectangles
// that are not rotated.
#include "platform/core/Component.h"
#include "platform/ui/RectTransform.h"

namespace sky {

class RectMask : public Component {
public:
    RectTransform& rectTransform() const;

    template <class V>
    void fields(V&) {}

private:
    mutable RectTransform* rect_ = nullptr;
};

}  // namespace sky
