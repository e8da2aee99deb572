/*
 * Keeps two meshes: base_, filled by the subclass through populateMesh(), and final_, a copy
 * reshaped by the effects. mesh() rebuilds each only when its inputs differ from those recorded at
 * the last build. The tint is worked out from the clock on demand and is no mesh input, so a fade
 * causes no rebuild.
 */
#include "platform/ui/Graphic.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace sky {

void AppendLocalQuad(std::vector<Vertex2D>& out, Vec2 min, Vec2 max, Color color, Vec2 uvMin,
                     Vec2 uvMax) {
    Vertex2D v00{min, uvMin, color};
    Vertex2D v10{{max.x, min.y}, {uvMax.x, uvMin.y}, color};
    Vertex2D v11{max, uvMax, color};
    Vertex2D v01{{min.x, max.y}, {uvMin.x, uvMax.y}, color};
    out.insert(out.end(), {v00, v10, v11, v00, v11, v01});
}

RectTransform& Graphic::rectTransform() const {
    // The cached pointer is looked up again once its component is destroyed, and one is added if
    // the object has none.
    if (!rect_ || rect_->isDestroyed()) {
        rect_ = getComponent<RectTransform>();
        if (!rect_) rect_ = &gameObject().addComponent<RectTransform>();
    }
    return *rect_;
}

double Graphic::now(bool realTime) const {
    const Time& t = engine().time();
    return realTime ? t.realtimeSinceStartup : t.time;
}

void Graphic::crossFadeColor(const Color& target, float duration, bool ignoreTimeScale) {
    if (!(duration > 0.0f)) {
        tintFrom_ = tintTo_ = target;
        fadeDuration_ = 0.0f;
        return;
    }
    if (target == tintTo_) return;  // already on its way there
    // Must be read before the fields below change: a fade that interrupts another starts from the
    // tint now shown, without a jump.
    tintFrom_ = tint();
    tintTo_ = target;
    fadeRealTime_ = ignoreTimeScale;
    fadeStart_ = now(ignoreTimeScale);
    fadeDuration_ = duration;
}

Color Graphic::tint() const {
    if (fadeDuration_ <= 0.0f) return tintTo_;
    // 0.05 s into a 0.2 s fade, t is 0.25.
    const float t = static_cast<float>((now(fadeRealTime_) - fadeStart_) / fadeDuration_);
    return t >= 1.0f ? tintTo_ : Lerp(tintFrom_, tintTo_, t);
}

const std::vector<Vertex2D>& Graphic::mesh() {
    std::vector<MeshEffect*> effects;
    for (const auto& c : gameObject().components())
        if (auto* effect = dynamic_cast<MeshEffect*>(c.get()); effect && c->isActiveAndEnabled())
            effects.push_back(effect);
    return mesh(effects);
}

const std::vector<Vertex2D>& Graphic::mesh(const std::vector<MeshEffect*>& effects) {
    const UiRect& r = rectTransform().rect();
    if (dirty_ || contentChanged() || !(r == builtRect_) || color != builtColor_) {
        base_.clear();
        populateMesh(base_);
        builtRect_ = r;
        builtColor_ = color;
        dirty_ = false;
        // The reshaped mesh was made from the old base, so the effects must run again.
        finalValid_ = false;
    }
    if (effects.empty()) return base_;
    // The reshaped mesh stands while the base and every effect's settings stay the same.
    bool same = finalValid_ && builtEffects_.size() == effects.size();
    for (std::size_t i = 0; same && i < effects.size(); ++i)
        same = builtEffects_[i].first == effects[i] &&
               builtEffects_[i].second == effects[i]->effectKey();
    if (!same) {
        // Starts from the base each time, so effects never stack on their own earlier result.
        final_ = base_;
        builtEffects_.clear();
        for (MeshEffect* e : effects) {
            e->modifyMesh(final_);
            builtEffects_.emplace_back(e, e->effectKey());
        }
        finalValid_ = true;
    }
    return final_;
}

}  // namespace sky
