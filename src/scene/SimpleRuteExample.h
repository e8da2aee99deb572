#pragma once
// A target that loops along a list of points at a steady speed, for an AI driver to chase.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/MathUtil.h"

namespace sky {

class SimpleRuteExample : public Component {
public:
    std::vector<Vec3> positions;  ///< world points, visited in order and then from the first
    float moveSpeed = 10.0f;      ///< m/s
    int index = 0;                ///< the point being approached

    template <class V>
    void fields(V& v) {
        v("positions", positions);
        v("moveSpeed", moveSpeed);
        v("index", index);
    }

    void onUpdate() override;
};

}  // namespace sky
