/*
 * Ties the customisation components to the names by which scene and prefab files refer to them.
 * The registry is filled in one call, which has to come before a file using these names is loaded.
 */
#include "customisation/CustomisationComponents.h"

#include "customisation/CarColor.h"
#include "customisation/CarText.h"
#include "customisation/ColorApply.h"
#include "customisation/ControlSettings.h"
#include "customisation/FormatTextHolder.h"
#include "customisation/Sensitivity.h"
#include "customisation/SteerSensibility.h"
#include "customisation/TextApply.h"
#include "game/ButtonSound.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"
#include "scene/RavoButton.h"
#include "scene/RavoSceneController.h"
#include "vehicle/RavoVehicleController.h"

namespace sky {

void registerCustomisationComponents(ComponentRegistry& registry) {
    // The string is what the files contain, so renaming a class here must leave its string alone
    // or change the files with it.
    registry.add<CarColor>("CarColor");
    registry.add<ColorApply>("ColorApply");
    registry.add<CarText>("CarText");
    registry.add<FormatTextHolder>("FormatTextHolder");
    // The 3D text's header and the UI text's cannot meet in one file.
    TextApply::Register(registry);
    registry.add<ControlSettings>("ControlSettings");
    registry.add<Sensitivity>("Sensitivity");
    registry.add<SteerSensibility>("SteerSensibility");
}

}  // namespace sky
