#pragma once
// A small bar of next and previous buttons that moves the driver from one registered car to
// the next, for levels with several cars. The buttons show only while somebody drives and
// there is more than one car to choose from; a walking player gets in by a door instead.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/ui/Button.h"

namespace sky {

class RavoSceneController;

class UI_ChangeVehiclesKelt : public Component {
public:
    Ref<RavoSceneController> controls;
    bool error = false;  ///< the bar cannot work and stays inert
    Ref<Button> nextVehicle, previousVehicle;
    bool playerIsNull = false;  ///< the controller has no player
    int nextVehicleInt = 0;     ///< new index minus old index of the last switch
    int nextIndex = -1;         ///< the last search's active car, -1 for none
    bool canCheckUI = false;    ///< the bar may update its visibility

    void NextVehicle();
    void PreviousVehicle();
    /// Moves the driver from the car at `previous` to the one at the controller's
    /// currentVehicle (or the nearest active one in the direction of travel).
    void EnableVehicle(int previous);
    void EnableUI(bool enable);
    void CheckIfPlayerIsNull();

    void onStart() override;
    void onUpdate() override;

private:
    Routine YieldToCheckUI();
    void step(int direction);
    void holdVisibility();
};

}  // namespace sky
