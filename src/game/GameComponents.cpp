#include "game/GameComponents.h"

#include "game/ButtonSound.h"
#include "game/ClapSound.h"
#include "game/GameCompletedManager.h"
#include "game/GameMusic.h"
#include "game/Music.h"
#include "game/PlayGame.h"
#include "game/Restart.h"
#include "game/RollSFX.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/ui/Button.h"

namespace sky {

void registerGameComponents(ComponentRegistry& registry) {
    registry.add<PlayGame>("PlayGame");
    registry.add<Restart>("Restart");
    registry.add<GameCompletedManager>("GameCompletedManager");
    registry.add<Music>("Music");
    registry.add<GameMusic>("GameMusic");
    registry.add<ButtonSound>("ButtonSound");
    registry.add<ClapSound>("ClapSound");
    registry.add<RollSFX>("RollSFX");
}

}  // namespace sky
