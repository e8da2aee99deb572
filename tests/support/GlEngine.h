#pragma once
// An engine drawing with the GL renderer into a hidden offscreen window, as the picture tests
// set it up. The engine must go before the window (its GPU copies need the context).
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Engine.h"
#include "platform/render/GlRenderer.h"
#include "support/OffscreenGl.h"

namespace sky::test {

/// Opens the window and the engine, with `before` adding the systems that must come ahead of
/// the renderer; empty when all went well, else why not.
inline std::string openGlEngine(int width, int height, bool gles, std::unique_ptr<Window>& window,
                                std::unique_ptr<Engine>& engine, GlRenderer*& renderer,
                                const std::function<void(Engine&)>& before = {}) {
    std::string error;
    window = openOffscreenWindow(width, height, gles, error);
    if (!window) return error.empty() ? "the offscreen window did not open" : error;
    engine = std::make_unique<Engine>();
    if (before) before(*engine);
    const glm::ivec2 size = window->drawableSize();
    renderer = &engine->addSystem<GlRenderer>(size.x, size.y);
    return renderer->ok() ? std::string() : "the renderer did not start: " + renderer->error();
}

}  // namespace sky::test
