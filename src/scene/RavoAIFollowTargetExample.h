#pragma once
// An example AI driver: it steers the car on its own object towards a target point and
// holds a wished speed that drops as the target comes near. It drives only through the
// car's AI settings, the way any outside driver must.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

namespace sky {

class RavoVehicleController;

class RavoAIFollowTargetExample : public Component {
public:
    Ref<Transform> _target;                        ///< the point to follow
    float vehicleSpeedKMh = 38.0f;                 ///< km/h, speed wished while following
    Ref<RavoVehicleController> _AILogicComponent;  ///< the car on the same object
    float logicAiVerticalInput = 0;                ///< throttle being built, -1 … 1
    float vehicleCurrentSpeed = 0;                 ///< km/h, last read
    float speedToFollow = 0;                       ///< km/h, current wished speed

    template <class V>
    void fields(V& v) {
        v("_target", _target);
        v("vehicleSpeedKMh", vehicleSpeedKMh);
    }

    void onStart() override;
    void onUpdate() override;
};

}  // namespace sky
