#pragma once
// Keeps its object's forward axis on a target (a sign that faces the car, a camera prop).
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace sky {

class SimpleLookAt : public Component {
public:
    Ref<Transform> target;  ///< may be empty: then nothing turns

    void onUpdate() override;

    template <class V>
    void fields(V& v) {
        v("target", target);
    }
};

}  // namespace sky
