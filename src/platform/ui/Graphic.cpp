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
    tintFrom_ = tint();
    tintTo_ = target;
    fadeRealTime_ = ignoreTimeScale;
    fadeStart_ = now(ignoreTimeScale);
    fadeDuration_ = duration;
}

Color Graphic::tint() const {
    if (fadeDuration_ <= 0.0f) return tintTo_;
    const float t = static_cast<float>((now(fadeRealTime_) - fadeStart_) / fadeDuration_);
    return t >= 1.0f ? tintTo_ : Lerp(tintFrom_, tintTo_, t);
}

const std::vector<Vertex2D>& Graphic::mesh() {
    const UiRect& r = rectTransform().rect();
    if (dirty_ || contentChanged() || !(r == builtRect_) || color != builtColor_) {
        base_.clear();
        populateMesh(base_);
        builtRect_ = r;
        builtColor_ = color;
        dirty_ = false;
    }
    bool anyEffect = false;
    for (const auto& c : gameObject().components()) {
        auto* effect = dynamic_cast<MeshEffect*>(c.get());
        if (!effect || !c->isActiveAndEnabled()) continue;
        if (!anyEffect) final_ = base_;
        anyEffect = true;
        effect->modifyMesh(final_);
    }
    return anyEffect ? final_ : base_;
}

}  // namespace sky
