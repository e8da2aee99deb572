#pragma once
// The car's lamps: main lights (low and high beam), headlights, brake, reverse, blinkers and
// extra lights (steady or a pulsing beacon). Start-up configures every light source of the
// records and switches all groups off; the requests switch groups on and off; every frame
// the light sources take their enabled flag and intensity and the lit or unlit lamp glass
// is shown. The rules act on whatever objects the records name: a missing light or glass
// object is skipped, and a group without lights still switches its glass.
#include "platform/core/MathUtil.h"
#include "platform/render/Light.h"

namespace sky {

class RavoVehicleController;

class VehicleLights {
public:
    /// Clears the light switches, disables every light source and shows the unlit glass.
    static void DisableAllLightsOnStart(RavoVehicleController& car);
    /// Which groups the car has, the main lights' ranges, and every source configured.
    static void SetLightValuesStart(RavoVehicleController& car);
    /// Configures one light source (and activates its object when it is inactive).
    static void SetLightsValues(Light& light, LightType type, bool startLightOn,
                                const Color& lightColor, float intensity, bool shadows,
                                LightRenderMode rendType);
    /// Every frame while the car manages its lights.
    static void LightsManager(RavoVehicleController& car);

    // Requests, from the player's keys and buttons.
    /// Off, then low beam, then high beam, then off; both beams on: nothing changes.
    static void MainLightsRequest(RavoVehicleController& car);
    static void HeadlightsRequest(RavoVehicleController& car);
    static void ExtraLightsRequest(RavoVehicleController& car);
    /// Ignored while the warning lights are on.
    static void RightBlinkerRequest(RavoVehicleController& car);
    static void LeftBlinkerRequest(RavoVehicleController& car);
    /// The warning lights; both blinkers follow them.
    static void WarningLightsRequest(RavoVehicleController& car);

    /// The blink and beacon pulse: rises from 0 to `amplitude` in amplitude / speed seconds
    /// of game time and falls back in the same time.
    static float Pulse(double gameTime, float speed, float amplitude);
};

}  // namespace sky
