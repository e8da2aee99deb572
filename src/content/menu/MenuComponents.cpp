/*
 * Ties the menu's and rating prompt's component classes to the type names used in scene files. Run
 * it before loadMenuSceneFile reads a scene with the same registry, since a type missing there is
 * cut from the scene with a warning instead of failing the load.
 */
#include "content/menu/MenuComponents.h"

#include "content/menu/MenuStage.h"
#include "game/ButtonSound.h"
#include "game/MenuEventLink.h"
#include "game/MenuIcon.h"
#include "game/MenuManager.h"
#include "game/Music.h"
#include "game/PlayGame.h"
#include "game/RollSFX.h"
#include "game/ScrollSnapBase.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "services/Rate.h"
#include "services/RateManager.h"

namespace sky {

void registerMenuComponents(ComponentRegistry& registry) {
    registry.add<MenuManager>("MenuManager");
    registry.add<ScrollSnapBase>("ScrollSnapBase");
    registry.add<MenuEventLink>("MenuEventLink");
    registry.add<MenuIcon>("MenuIcon");
    registry.add<MenuStage>("MenuStage");
    registry.add<Rate>("Rate");
    registry.add<RateManager>("RateManager");
}

}  // namespace sky
