#pragma once
// A fuel stop: a vehicle driving into its box gets `fuel` litres, up to a full tank.
//
// A vehicle counts once per visit, however many of its colliders (body, centre, bumpers)
// come into the box: it is refuelled when the first of them enters, and again only after
// all of them have left.
#include <map>

#include "platform/core/Component.h"

namespace sky {

class RavoVehicleController;

class GasStation : public Component {
public:
    int fuel = 20;  ///< l added on each visit

    void onStart() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;

    template <class V>
    void fields(V& v) {
        v("fuel", fuel);
    }

private:
    /// Colliders of each vehicle inside the box now.
    std::map<const RavoVehicleController*, int> inside_;
};

}  // namespace sky
