#include "game/SurvivingObject.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"

namespace sky {

bool keepFirstOfTag(Component& component, std::string_view tag) {
    Engine& engine = component.engine();
    GameObject& self = component.gameObject();
    for (GameObject* o : engine.findObjectsWithTag(tag)) {
        if (o == &self || o->isDestroyed()) continue;
        // A copy that played on waking would be heard for a frame over the survivor.
        for (AudioSource* s : self.getComponents<AudioSource>()) {
            s->setPlayOnAwake(false);
            s->stop();
        }
        engine.destroy(self);
        return false;
    }
    engine.keepAcrossLoads(self);
    return true;
}

}  // namespace sky
