/*
 * Paints the car body by setting the stored colour on two entries of its material list. Each
 * component paints once when it starts, and ApplyAll repeats that for the started ones after the
 * stored colour changes. Apply reads the colour from the store each time, so a new choice must be
 * stored before ApplyAll is called.
 */
#include "customisation/ColorApply.h"

#include <string>

#include "customisation/CarColor.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/PrefsStore.h"
#include "platform/render/MeshRenderer.h"

namespace sky {

void ColorApply::onStart() {
    // Lets ApplyAll pass over components that have not started; they read the current colour in
    // their own onStart.
    started_ = true;
    Apply();
}

bool ColorApply::Apply() {
    // Without a player (a tool, a picture of the model) there is no choice to show: the
    // model keeps the paint it was made with.
    if (!engine().prefs()) return false;
    MeshRenderer* body = renderer.get();
    if (!body) {
        Log::error(gameObject().name() +
                   ": ColorApply has no body renderer; the car keeps its paint");
        return false;
    }
    const std::size_t slots = body->sharedMaterials().size();
    // Testing the higher index covers both: a list of 8 ends at entry 7 and is refused, 9 is
    // enough.
    if (slots <= static_cast<std::size_t>(kPaintSlot2)) {
        Log::error(body->gameObject().name() + ": the body has " + std::to_string(slots) +
                   " materials; the paint needs entries " + std::to_string(kPaintSlot) + " and " +
                   std::to_string(kPaintSlot2) + ", so the car keeps its paint");
        return false;
    }
    const Color paint = CarColor::GetCarColor(engine());
    const auto& own = body->materials();
    for (int slot : {kPaintSlot, kPaintSlot2}) {
        Material* m = own[static_cast<std::size_t>(slot)].get();
        if (!m) {
            Log::error(body->gameObject().name() + ": material " + std::to_string(slot) +
                       " of the body is empty; it cannot take the paint");
            // An empty entry is logged and skipped; the other one is still painted and the result
            // stays true.
            continue;
        }
        m->setColor(paint);
    }
    return true;
}

ColorApply* ColorApply::AddTo(GameObject& car, GameObject* body) {
    MeshRenderer* r = body ? body->getComponent<MeshRenderer>() : nullptr;
    if (!r) return nullptr;
    auto& apply = car.addComponent<ColorApply>();
    apply.renderer.reset(r);
    return &apply;
}

void ColorApply::ApplyAll(Engine& engine) {
    for (ColorApply* a : engine.findObjectsOfType<ColorApply>())
        if (a->started_) a->Apply();
}

}  // namespace sky
