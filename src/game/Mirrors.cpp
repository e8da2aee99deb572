#include "game/Mirrors.h"

#include "platform/core/GameObject.h"
#include "platform/render/MeshRenderer.h"

namespace sky {

void Mirrors::onStart() {
    if (enableMirrors) {
        for (const Ref<GameObject>& camera : camerasArray)
            if (GameObject* o = camera.get()) o->setActive(true);
        return;
    }
    for (const Ref<GameObject>& mirror : mirrorsArray)
        if (GameObject* o = mirror.get())
            if (MeshRenderer* r = o->getComponent<MeshRenderer>())
                r->setSharedMaterial(standardMaterial);
}

}  // namespace sky
