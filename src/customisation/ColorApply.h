#pragma once
// The player's paint on the car: when it starts, the car body's paint materials (entries 4
// and 8 of its material list) take the stored colour. The body keeps copies of its own, so
// another car drawn from the same model keeps its paint. The car prefab puts one on every
// car, so each level and the menu's car are painted; the menu repaints at once when the
// player picks a swatch (ApplyAll). An engine without stored preferences (a tool, the
// model's own pictures) has no player's choice to show, and the model keeps its paint.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace sky {

class Engine;
class GameObject;
class MeshRenderer;

class ColorApply : public Component {
public:
    static constexpr int kPaintSlot = 4;
    static constexpr int kPaintSlot2 = 8;

    Ref<MeshRenderer> renderer;  ///< the body's; its list has at least nine entries

    /// Paints the body in the stored colour; false (and an error naming the body) when there
    /// is no body or its material list is too short to hold the paint; false without a word
    /// when the engine has no stored preferences.
    bool Apply();
    /// Every started ColorApply in the scene paints again (the menu, after a swatch).
    static void ApplyAll(Engine& engine);
    /// Gives `car` a ColorApply for the mesh renderer on `body`; null when there is no body
    /// or it has no renderer (a car without a model).
    static ColorApply* AddTo(GameObject& car, GameObject* body);

    void onStart() override;

    template <class V>
    void fields(V& v) {
        v("renderer", renderer);
    }

private:
    bool started_ = false;
};

}  // namespace sky
