/*
 * Aims its own transform at the target's current position on every update.
 */
#include "game/SimpleLookAt.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace sky {

void SimpleLookAt::onUpdate() {
    if (Transform* t = target.get()) transform().lookAt(t->position());
}

}  // namespace sky
