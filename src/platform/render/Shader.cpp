/*
 * Keeps one process-wide table of shader descriptions, looked up by name under a mutex. The table
 * is created on first use with its built-in entries already in place, so no lookup can run ahead
 * of them. Entries are overwritten in place or appended and none is removed, so the pointers and
 * references handed out stay valid until the table is destroyed at exit.
 */
#include "platform/render/Shader.h"

#include <algorithm>
#include <deque>
#include <mutex>

namespace sky {
namespace {

struct Registry {
    std::mutex mutex;
    std::deque<Shader> shaders;  // a deque keeps references stable as shaders are added

    // Takes no lock, because the static in registry() is initialised once, before a caller has a
    // Registry to lock. The queue numbers set the draw order: 2000 for opaque geometry, 3000 - 500
    // = 2500 for skid marks, 3000 for the transparent entries.
    Registry() {
        auto add = [&](std::string name, ShaderProgram p, BlendMode b, CullMode c, int queue,
                       bool offset, bool shadows) {
            Shader s;
            s.name = std::move(name);
            s.program = p;
            s.blend = b;
            s.cull = c;
            s.renderQueue = queue;
            s.depthOffset = offset;
            s.receivesShadows = shadows;
            shaders.push_back(std::move(s));
        };
        using P = ShaderProgram;
        using B = BlendMode;
        using C = CullMode;
        add("Standard", P::Lit, B::Opaque, C::Back, RenderQueue::Geometry, false, true);
        add("Standard/Transparent", P::Lit, B::AlphaBlend, C::Back, RenderQueue::Transparent, false,
            true);
        add("Unlit", P::Unlit, B::Opaque, C::Back, RenderQueue::Geometry, false, false);
        add("Unlit/Transparent", P::Unlit, B::AlphaBlend, C::Back, RenderQueue::Transparent, false,
            false);
        add("Particles", P::Particles, B::AlphaBlend, C::Off, RenderQueue::Transparent, false,
            false);
        add("Particles/Additive", P::Particles, B::Additive, C::Off, RenderQueue::Transparent,
            false, false);
        // Skid marks lie a few centimetres over the road, drawn right after the opaque
        // geometry so transparent things above them still blend over them.
        add("SkidMarks", P::Lit, B::AlphaBlend, C::Off, RenderQueue::Transparent - 500, true, true);
        add("Text", P::Text, B::AlphaBlend, C::Off, RenderQueue::Transparent, false, false);
        add("Hidden/Error", P::Unlit, B::Opaque, C::Off, RenderQueue::Geometry, false, false);
    }

    // The caller must already hold the mutex; std::mutex is not recursive, so locking again here
    // would break find() and add().
    Shader* findLocked(std::string_view name) {
        for (Shader& s : shaders)
            if (s.name == name) return &s;
        return nullptr;
    }
};

Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

const Shader* Shader::find(std::string_view name) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.findLocked(name);
}

const Shader& Shader::add(Shader shader) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // Overwriting in place lets a replaced "Standard" reach everyone holding the earlier pointer,
    // including the one cached in standard().
    if (Shader* existing = r.findLocked(shader.name)) {
        *existing = std::move(shader);
        return *existing;
    }
    r.shaders.push_back(std::move(shader));
    return r.shaders.back();
}

const Shader& Shader::standard() {
    // Not null, since the Registry constructor adds this name; the search is paid for once.
    static const Shader* s = find("Standard");
    return *s;
}

const Shader& Shader::error() {
    static const Shader* s = find("Hidden/Error");
    return *s;
}

std::vector<std::string> Shader::names() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    std::vector<std::string> out;
    for (const Shader& s : r.shaders) out.push_back(s.name);
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace sky
