#pragma once
// A visible suspension spring: its top stays where it is mounted, it turns towards the wheel
// it rests on and stretches along its local Z axis to reach it.
#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/physics/WheelCollider.h"

namespace sky {

class KeltSuspensionSpringMesh : public Component {
public:
    Ref<GameObject> _springMesh;        ///< the spring; pivot at its top, stretching along local Z
    Ref<WheelCollider> _wheelCollider;  ///< the wheel the spring rests on
    float _springPointOffset = 0.0f;    ///< m, lower end shifted along the wheel's right axis
    float _sizeAdjustment = 1.0f;       ///< length multiplier, at least 0.01
    bool lookAt = true;                 ///< turn the spring towards its lower end

    /// The length multiplier, raised to 0.01 when lower.
    void setSizeAdjustment(float s) { _sizeAdjustment = s < 0.01f ? 0.01f : s; }

    template <class V>
    void fields(V& v) {
        v("_springMesh", _springMesh);
        v("_wheelCollider", _wheelCollider);
        v("_springPointOffset", _springPointOffset, Range{-3, 3});
        v("_sizeAdjustment", _sizeAdjustment, Range{0.01, 1e6});
        v("lookAt", lookAt);
    }

    void onUpdate() override;
};

}  // namespace sky
