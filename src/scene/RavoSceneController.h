#pragma once
// The level's scene controller: the registry of drivable vehicles, who starts in control,
// the hand-over of the first vehicle, the stuck offer and the switching off of far
// vehicles. Input mapping, touch controls and the in-level screens build on this class.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace sky {

class Engine;
class RavoVehicleController;

class RavoSceneController : public Component {
public:
    enum class ControlType : int {
        windows = 0,         ///< keyboard and mouse axes; no touch controls
        mobileJoystick = 1,  ///< on-screen joysticks
        mobileButton = 2,    ///< hold buttons or device tilt
        mobileVolant = 3,    ///< on-screen steering wheel plus pedals
    };
    enum class StartMode : int {
        StartInThePlayer = 0,   ///< the level starts on foot
        StartInTheVehicle = 1,  ///< the player drives the starting vehicle
        AIInControl = 2,        ///< the starting vehicle is handed to an AI
    };

    // ---- settings ---------------------------------------------------------------------
    ControlType selectControls = ControlType::windows;
    StartMode _StartingMode = StartMode::StartInTheVehicle;
    std::string startingVehicleName = "VehicleName";
    Ref<GameObject> player;                ///< the on-foot player; optional
    bool disableVehicleByDistance = true;  ///< switch off vehicles far from the player
    float distanceDisable = 500.0f;        ///< m

    // ---- run-time state ---------------------------------------------------------------
    std::vector<Ref<GameObject>> vehicles;   ///< every enabled vehicle, in registration order
    int currentVehicle = 0;                  ///< index in vehicles of the active vehicle
    Ref<RavoVehicleController> vehicleCode;  ///< vehicle at currentVehicle, each frame
    int lastCountOfList = 0;
    bool error = false;
    bool stuck = false;                  ///< the stuck offer is up
    float lastRestart = 0.0f;            ///< s of game time when the controller was created
    float oneSecondCheck = 0.0f;         ///< s of game time, earliest next stuck update
    float timerOptimizationLoop = 0.0f;  ///< s since the last far-vehicle pass

    template <class V>
    void fields(V& v) {
        v("selectControls", selectControls);
        v("_StartingMode", _StartingMode);
        v("startingVehicleName", startingVehicleName);
        v("player", player);
        v("disableVehicleByDistance", disableVehicleByDistance);
        v("distanceDisable", distanceDisable);
    }

    // ---- operations -------------------------------------------------------------------
    /// Hands the first vehicle to arrive after start-up to its driver.
    void SetUpFirstVehicleOnRunTime();
    /// The stuck report of every vehicle, every frame; follows it at most every 1.5 s.
    void SetStuck(bool isStuck);
    bool IsStuck() const { return stuck; }
    /// Shows the touch controls that fit the active vehicle (touch controls come later).
    void EnableOrDisableButtons(bool insideInCar);

    /// The scene's controller: the first one whose object is active (or about to come to
    /// life in the same scene build); null when there is none.
    static RavoSceneController* findInScene(Engine& engine);

    void onAwake() override;
    void onStart() override;
    void onUpdate() override;

private:
    RavoVehicleController* vehicleAt(int index) const;
    void farVehiclePass(bool inside);
};

}  // namespace sky
