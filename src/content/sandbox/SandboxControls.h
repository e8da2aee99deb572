#pragma once
// What a driver asks of the car in one frame: the controller's five inputs and the handbrake.
namespace sky {

struct SandboxControls {
    float vertical = 0;     ///< throttle positive, brake and reverse negative, -1 … 1
    float horizontal = 0;   ///< steering, -1 full left … 1 full right
    float mouseX = 0;       ///< the "Mouse X" axis this frame
    float mouseY = 0;       ///< the "Mouse Y" axis this frame
    float scrollWheel = 0;  ///< the "Mouse ScrollWheel" axis this frame
    bool handbrake = false;
};

}  // namespace sky
