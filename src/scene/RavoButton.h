#pragma once
// An on-screen hold button (steering, pedals, zoom): while a finger is down on it its value
// rises towards 1 at `sensibility` per second, and falls back towards 0 at the same rate
// once the finger lifts, so a tap gives a short nudge and a hold the full value.
#include "platform/core/Component.h"
#include "platform/ui/PointerEvents.h"

namespace sky {

class RavoButton : public Component, public PointerDownHandler, public PointerUpHandler {
public:
    float buttonInput = 0;  ///< 0 … 1, the button's analogue value
    float sensibility = 3;  ///< 1/s, rate of rise and fall
    bool pressing = false;  ///< a finger is down on the button

    void onPointerDown(PointerEventData& e) override;
    void onPointerUp(PointerEventData& e) override;
    /// Lets go as if the finger had lifted (the pause and finish screens).
    void StopPress() { pressing = false; }
    void SetSensibility(float sens) { sensibility = sens; }

    void onUpdate() override;
    /// A hidden button never hears its finger lift; it lets go as it goes.
    void onDisable() override { pressing = false; }

    template <class V>
    void fields(V& v) {
        v("sensibility", sensibility);
    }
};

}  // namespace sky
