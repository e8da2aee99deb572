#pragma once
// A free camera for looking round a scene: the mouse turns it, the movement axes fly it
// along where it looks, LeftShift flies faster. It moves by a fixed amount per frame, which
// is all a look round needs.
#include "platform/core/Component.h"
#include "platform/core/MathUtil.h"

namespace sky {

class FlyCamera : public Component {
public:
    Vec3 _angles{0.0f};       ///< degrees, world Euler angles
    float speed = 1.0f;       ///< m per frame
    float fastSpeed = 2.0f;   ///< m per frame with LeftShift held
    float mouseSpeed = 4.0f;  ///< degrees per unit of mouse axis

    template <class V>
    void fields(V& v) {
        v("speed", speed);
        v("fastSpeed", fastSpeed);
        v("mouseSpeed", mouseSpeed);
    }

    void onEnable() override;
    void onUpdate() override;
};

}  // namespace sky
