#pragma once
// Watching a car nobody plays in: the autopilot's runs and the screenshots taken of them.
// The car's cameras are the player's and go off while the AI drives, which would leave a
// scene without a player without a picture and without ears. While no player drives any car
// of the scene (nor walks it on foot), the spectator keeps the watched car's current camera
// on and moves it as the car would for its player, so the watcher sees and hears what a
// player in that car would. The moment a player takes a car or sets out on foot it stands
// aside and puts the watched car's cameras back off, unless the player took that very car.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace sky {

class RavoVehicleController;

class VehicleCameraSpectator : public Component {
public:
    Ref<RavoVehicleController> car;  ///< the car watched

    template <class V>
    void fields(V& v) {
        v("car", car);
    }

    /// True while the spectator keeps the watched car's camera on.
    bool watching() const { return watching_; }

    void onLateUpdate() override;
    void onDisable() override;

private:
    /// Whether someone plays in the scene: in a car, or on foot.
    bool aPlayerIsAbout(const RavoVehicleController& watched) const;
    /// Puts the watched car's cameras back off (the vehicle's rule for a car without its
    /// player) when the spectator had them on.
    void standAside();

    bool watching_ = false;
};

}  // namespace sky
