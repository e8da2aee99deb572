#pragma once
// The car's rear-view mirrors. With mirrors on, the mirror cameras are switched on; with
// them off (a slower phone), each mirror surface is given a plain material instead and the
// cameras stay as they are.
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace sky {

class Material;

class Mirrors : public Component {
public:
    bool enableMirrors = true;
    std::shared_ptr<Material> standardMaterial;
    std::vector<Ref<GameObject>> camerasArray;  ///< carry the mirror cameras
    std::vector<Ref<GameObject>> mirrorsArray;  ///< carry the mirror surfaces' renderers

    void onStart() override;

    template <class V>
    void fields(V& v) {
        v("enableMirrors", enableMirrors);
        v("camerasArray", camerasArray);
        v("mirrorsArray", mirrorsArray);
    }
};

}  // namespace sky
