#pragma once
// A blob shadow that hangs `dist` metres above the car's centre object (projected down by
// its own look) and follows it every frame without turning.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace sky {

class ShadowBlobFollow : public Component {
public:
    Ref<GameObject> COM;
    float dist = 5;  ///< m above the followed object
    Ref<Transform> targetPos;

    void onStart() override;
    void onUpdate() override;

    template <class V>
    void fields(V& v) {
        v("COM", COM);
        v("dist", dist);
    }
};

}  // namespace sky
