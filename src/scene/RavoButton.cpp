#include "scene/RavoButton.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/MathUtil.h"

namespace sky {

void RavoButton::onPointerDown(PointerEventData&) {
    pressing = true;
}

void RavoButton::onPointerUp(PointerEventData&) {
    pressing = false;
}

void RavoButton::onUpdate() {
    // Scaled time: while the game eases to a stop the button hardly moves.
    const float step = engine().time().deltaTime * sensibility;
    buttonInput += pressing ? step : -step;
    buttonInput = std::isfinite(buttonInput) ? Clamp01(buttonInput) : 0.0f;
}

}  // namespace sky
