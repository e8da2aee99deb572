// Scene and prefab files: the JSON scene loader with every component type the game
// registers, on a fresh engine per input. A scene that loads is also saved and loaded back.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "app/GameSetup.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sky::fuzz::quietEngine();
    sky::registerAllComponentsOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    sky::SceneLoadOptions options;
    options.log = false;
    sky::Engine engine;
    const sky::SceneLoadResult result =
        sky::SceneFile::loadText(engine, text, "fuzz.json", options);
    if (!result.ok()) {
        sky::fuzz::require(result.roots.empty() && engine.rootObjects().empty(),
                           "a failed load leaves nothing behind");
        return 0;
    }
    const sky::Json saved = sky::SceneFile::save(engine);
    sky::Engine again;
    const sky::SceneLoadResult back =
        sky::SceneFile::loadText(again, saved.dump(), "saved.json", options);
    sky::fuzz::require(back.ok(), "a loaded scene's saved form loads again");
    return 0;
}
