#pragma once
// How fast the touch controls pass their values on to the driver's inputs, per second.
// Stored with the scene.
#include "platform/core/Fields.h"

namespace sky {

struct SensibilityControlsMobile {
    float speedScrollWheelMobile = 0.5f;  ///< 1/s, zoom speed of the zoom buttons
    float speedJoystickMove = 5.0f;       ///< 1/s, move stick's sideways value to the steering
    float speedJoystickCamera = 0.4f;     ///< gain of the look stick (joystick scheme)
    float speedButtonMove = 5.0f;         ///< 1/s, accelerate/brake buttons to the pedal
    float speedButtonDirection = 5.0f;    ///< 1/s, left/right buttons (or tilt) to the steering
    float _speedJoystickCamera = 0.4f;    ///< gain of the camera stick (button and wheel schemes)
    float speedMobileVolant = 10.0f;      ///< 1/s, steering wheel to the steering

    template <class V>
    void fields(V& v) {
        v("speedScrollWheelMobile", speedScrollWheelMobile, Range{0.1, 5});
        v("speedJoystickMove", speedJoystickMove, Range{0.1, 10});
        v("speedJoystickCamera", speedJoystickCamera, Range{0.1, 10});
        v("speedButtonMove", speedButtonMove, Range{0.5, 10});
        v("speedButtonDirection", speedButtonDirection, Range{0.5, 10});
        v("_speedJoystickCamera", _speedJoystickCamera, Range{0.1, 10});
        v("speedMobileVolant", speedMobileVolant, Range{1, 15});
    }
};

}  // namespace sky
