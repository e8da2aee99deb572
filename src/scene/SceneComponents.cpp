#include "scene/SceneComponents.h"

#include "platform/core/ComponentRegistry.h"
#include "scene/Joystick.h"
#include "scene/RavoButton.h"
#include "scene/TouchIcon.h"

namespace sky {

void registerSceneComponents(ComponentRegistry& registry) {
    registry.add<RavoButton>("RavoButton");
    registry.add<Joystick>("Joystick");
    registry.add<TouchIcon>("TouchIcon");
}

}  // namespace sky
