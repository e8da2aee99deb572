/*
 * Looks up the rectangle a mask clips to and caches it, adding a RectTransform where the object
 * has none.
 */
#include "platform/ui/RectMask.h"

#include "platform/core/GameObject.h"

namespace sky {

RectTransform& RectMask::rectTransform() const {
    if (!rect_ || rect_->isDestroyed()) {
        rect_ = getComponent<RectTransform>();
        if (!rect_) rect_ = &gameObject().addComponent<RectTransform>();
    }
    return *rect_;
}

}  // namespace sky
