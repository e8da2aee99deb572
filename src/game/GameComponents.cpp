/*
 * Fills the given registry with the game flow's component types, each under a fixed name, so that
 * a scene or prefab file naming one can have it created. It keeps no state of its own, and it has
 * to run before such files are loaded.
 */
#include "game/GameComponents.h"

#include "game/ButtonSound.h"
#include "game/ClapSound.h"
#include "game/DeathOfMap.h"
#include "game/Finish.h"
#include "game/GameCompletedManager.h"
#include "game/GameMusic.h"
#include "game/GasStation.h"
#include "game/KeltGauges.h"
#include "game/Mirrors.h"
#include "game/Music.h"
#include "game/OutOfMap.h"
#include "game/PlayGame.h"
#include "game/Restart.h"
#include "game/RollSFX.h"
#include "game/ShadowBlobFollow.h"
#include "game/SimpleLookAt.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "scene/RavoSceneController.h"
#include "services/AdmobService.h"
#include "services/AnalyticsDisabler.h"
#include "services/AppStyle.h"

namespace sky {

// The string is what files refer to, separate from the C++ class: renaming a class leaves them
// working, while changing a string cuts off the files that use it. Another type needs an add like
// these, here or in a function of its own as TextApply has.
void registerGameComponents(ComponentRegistry& registry) {
    registry.add<PlayGame>("PlayGame");
    registry.add<Restart>("Restart");
    registry.add<GameCompletedManager>("GameCompletedManager");
    registry.add<Music>("Music");
    registry.add<GameMusic>("GameMusic");
    registry.add<ButtonSound>("ButtonSound");
    registry.add<ClapSound>("ClapSound");
    registry.add<RollSFX>("RollSFX");
    registry.add<Finish>("Finish");
    registry.add<OutOfMap>("OutOfMap");
    registry.add<DeathOfMap>("DeathOfMap");
    registry.add<GasStation>("GasStation");
    registry.add<KeltGauges>("KeltGauges");
    registry.add<ShadowBlobFollow>("ShadowBlobFollow");
    registry.add<SimpleLookAt>("SimpleLookAt");
    registry.add<Mirrors>("Mirrors");
    registry.add<AdmobService>("AdmobService");
    registry.add<AppStyle>("AppStyle");
    registry.add<AnalyticsDisabler>("AnalyticsDisabler");
}

}  // namespace sky
