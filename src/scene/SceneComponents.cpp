/*
 * Links each component type to the name string it is registered under; RavoButton, for one, goes
 * in as "RavoButton". A type needs its own add call here, with its header included above, for the
 * registry to receive it from this function.
 */
#include "scene/SceneComponents.h"

#include "platform/core/ComponentRegistry.h"
#include "scene/ExampleScene.h"
#include "scene/FlyCamera.h"
#include "scene/Joystick.h"
#include "scene/RavoButton.h"
#include "scene/RavoRigidbodyController.h"
#include "scene/TouchIcon.h"
#include "scene/UI_ChangeVehiclesKelt.h"

namespace sky {

void registerSceneComponents(ComponentRegistry& registry) {
    registry.add<RavoButton>("RavoButton");
    registry.add<Joystick>("Joystick");
    registry.add<TouchIcon>("TouchIcon");
    registry.add<RavoRigidbodyController>("RavoRigidbodyController");
    registry.add<UI_ChangeVehiclesKelt>("UI_ChangeVehiclesKelt");
    registry.add<ExampleScene>("ExampleScene");
    registry.add<FlyCamera>("FlyCamera");
}

}  // namespace sky
