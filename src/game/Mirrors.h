#pragma once
// The car's rear-view mirrors. Each mirror camera looks back from the car and draws into a
// texture of its own, which a mirror surface shows. The cameras wait switched off in the
// scene: with mirrors on they are switched on; with them off (a slower phone, which should
// not pay for a second picture of the world every frame), each mirror surface is given a
// plain material instead and the cameras stay as they are.
//
// AddCarMirrors fits a car with its mirrors: a camera behind each mirror glass of the car's
// model, or, for a model without mirror glass, one rear-view camera above the tail whose
// picture shows as a strip at the top of the HUD.
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace sky {

class Engine;
class Material;
class Transform;

/// The mirror glass a car's model may carry: each glass looks out along its own +Z (the way
/// its picture is taken) and its texture coordinates span the picture.
inline constexpr const char* kMirrorGlassNames[2] = {"MirrorGlassLeft", "MirrorGlassRight"};

class Mirrors : public Component {
public:
    bool enableMirrors = true;
    std::shared_ptr<Material> standardMaterial;
    std::vector<Ref<GameObject>> camerasArray;  ///< carry the mirror cameras
    std::vector<Ref<GameObject>> mirrorsArray;  ///< carry the mirror surfaces' renderers
    /// The HUD's rear-view strip of a car without mirror glass; shown only with mirrors on
    /// (with them off it would show a picture nobody draws).
    Ref<GameObject> rearViewStrip;

    void onStart() override;

    template <class V>
    void fields(V& v) {
        v("enableMirrors", enableMirrors);
        v("camerasArray", camerasArray);
        v("mirrorsArray", mirrorsArray);
        v("rearViewStrip", rearViewStrip);
    }
};

/// Fits `car` with its mirrors (see above) on a child "Mirrors" of the car and returns its
/// component; the rear-view strip, when the car needs one, goes on `hudCanvas`.
Mirrors& AddCarMirrors(Engine& engine, GameObject& car, Transform& hudCanvas,
                       bool enableMirrors = true);

}  // namespace sky
