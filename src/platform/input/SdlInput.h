#pragma once
// The SDL side of input: key code translation, the gamepads and the accelerometer that SDL
// opens, and the turning of SDL events into plain InputEvents.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <vector>

#include "platform/input/InputEvent.h"
#include "platform/input/KeyCode.h"

union SDL_Event;
struct _SDL_GameController;
struct _SDL_Sensor;

namespace sky {

/// Our key code for an SDL key: by the key's meaning in the current layout first (so the
/// key labelled T is "T"), else by its physical place (layouts without Latin letters), and
/// the Android back key as Escape. KeyCode::None for keys we do not name.
KeyCode keyCodeFromSdl(int sdlKeycode, int sdlScancode);

/// An accelerometer reading (m/s^2 in the device's own axes, as SDL gives it: the reaction
/// to gravity, +9.8 on z when lying face up) as g in screen axes for the display
/// orientation (an SDL_DisplayOrientation value).
glm::vec3 accelerationFromSdl(const float metresPerSecond2[3], int sdlOrientation);

/// Opens and closes the devices SDL reports. Initialises SDL's event, game-controller and
/// sensor parts for its lifetime.
class SdlInputDevices {
public:
    SdlInputDevices();
    ~SdlInputDevices();
    SdlInputDevices(const SdlInputDevices&) = delete;
    SdlInputDevices& operator=(const SdlInputDevices&) = delete;

    bool eventsReady() const { return events_; }
    /// Opens a newly attached game controller; its platform id, or -1.
    int openController(int deviceIndex, std::string& name);
    /// Closes it; false when it was not open.
    bool closeController(int instanceId);
    bool isOpenController(int instanceId) const;
    int accelerometerId() const { return accelId_; }

private:
    struct Controller {
        _SDL_GameController* handle;
        int id;
    };
    std::vector<Controller> controllers_;
    _SDL_Sensor* accel_ = nullptr;
    int accelId_ = -1;
    bool events_ = false;
    bool controllersReady_ = false;
    bool sensorsReady_ = false;
};

/// Appends the plain events for one SDL event; false when the event is not input (window,
/// lifecycle, quit, ...). Gamepad plugging and the accelerometer need `devices`; without
/// them those events are taken as input and dropped. Touches are scaled to the size of
/// their window, or to `fallbackWindowSize` when it is unknown.
bool translateSdlEvent(const SDL_Event& event, SdlInputDevices* devices,
                       glm::vec2 fallbackWindowSize, std::vector<InputEvent>& out);

}  // namespace sky
