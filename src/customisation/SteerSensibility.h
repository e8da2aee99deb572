#pragma once
// The on-screen steering buttons soften with speed: at standstill a held button turns the
// wheel twice as fast as at 100 km/h and above, falling linearly in between, so parking is
// quick and a fast straight does not twitch. One sits next to each steering button of the
// level's UI.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace sky {

class RavoButton;
class RavoSceneController;
class RavoVehicleController;

class SteerSensibility : public Component {
public:
    // Fixed by the constructor, not by scenes.
    int kmhCap;               ///< km/h at and above which the lowest responsiveness applies
    float targetSensibility;  ///< 1/s at kmhCap and above
    float startSensibility;   ///< 1/s at standstill
    float dif;                ///< 1/s lost between standstill and kmhCap

    /// The car whose speed is read; the car the level's scene controller drives when not set.
    Ref<RavoVehicleController> car;
    Ref<RavoButton> button;  ///< the steering button; the one on this object when not set

    SteerSensibility();

    /// The responsiveness at `kmh` km/h.
    float sensibilityAt(float kmh) const;

    void onUpdate() override;

    template <class V>
    void fields(V& v) {
        v("car", car);
        v("button", button);
    }

private:
    Ref<RavoSceneController> controller_;  ///< the level's, once found
};

}  // namespace sky
