#include "platform/ui/Canvas.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace sky {

float Canvas::scaleFor(const Vec2& screen, const Vec2& reference, float match) {
    if (!(screen.x > 0.0f) || !(screen.y > 0.0f) || !(reference.x > 0.0f) || !(reference.y > 0.0f))
        return 1.0f;
    // Blending the ratios in log space keeps a screen twice as wide and half as high at
    // scale 1 with match 0.5, which a plain average would not.
    const float logW = std::log2(screen.x / reference.x);
    const float logH = std::log2(screen.y / reference.y);
    const float s = std::exp2(logW + (logH - logW) * Clamp01(match));
    return std::isfinite(s) && s > 0.0f ? s : 1.0f;
}

RectTransform& Canvas::rectTransform() {
    if (!rect_) {
        rect_ = getComponent<RectTransform>();
        if (!rect_) rect_ = &gameObject().addComponent<RectTransform>();
    }
    return *rect_;
}

bool Canvas::isRootCanvas() const {
    for (const Transform* t = transform().parent(); t; t = t->parent())
        if (t->gameObject().getComponent<Canvas>()) return false;
    return true;
}

void Canvas::fitScreen(const Vec2& screenPixels) {
    RectTransform& rt = rectTransform();
    if (!isRootCanvas()) return;
    screen_ = screenPixels;
    scale_ = scaleFor(screenPixels, referenceResolution, matchWidthOrHeight);
    Transform& t = transform();
    const Vec3 scale(scale_, scale_, 1.0f);
    if (t.localScale() != scale) t.setLocalScale(scale);
    if (t.localRotation() != Quat(1.0f, 0.0f, 0.0f, 0.0f))
        t.setLocalRotation(Quat(1.0f, 0.0f, 0.0f, 0.0f));
    // The canvas covers the screen: its centre at the screen centre, world units = pixels.
    rt.setLayout(Vec2(0.0f), Vec2(0.0f), Vec2(0.5f), screenPixels * 0.5f, screenPixels / scale_);
}

void Canvas::onAwake() {
    rectTransform();
}

void Canvas::onEnable() {
    if (auto* ui = engine().system<UiSystem>()) {
        ui->registerCanvas(*this);
        fitScreen(ui->screenSize());
    } else {
        fitScreen(screen_);
    }
}

void Canvas::onDisable() {
    if (auto* ui = engine().system<UiSystem>()) ui->unregisterCanvas(*this);
}

}  // namespace sky
