/*
 * Enters the demonstration scene in the engine's scene list, bound to its data file.
 */
#include "content/example/ExampleSceneRegistration.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneFile.h"

namespace sky {

void registerExampleScene(Engine& engine) {
    SceneFile::addScene(engine.scenes(), kExampleSceneName, -1, kExampleSceneFile);
}

}  // namespace sky
