/*
 * onStart takes the transform from COM once, so a COM assigned later is not followed; onUpdate
 * reads that transform's position anew each frame.
 */
#include "game/ShadowBlobFollow.h"

#include "platform/core/GameObject.h"
#include "platform/core/MathUtil.h"

namespace sky {

void ShadowBlobFollow::onStart() {
    targetPos.reset(COM ? &COM->transform() : nullptr);
}

void ShadowBlobFollow::onUpdate() {
    if (Transform* t = targetPos.get()) transform().setPosition(t->position() + kWorldUp * dist);
}

}  // namespace sky
