#pragma once
// Small scenes for the scene controller's tests: a headless engine with injected input, the
// UI on a screen of a chosen size, and builders for the controller (bare, or with the level
// UI prefab), plain cars and an on-foot player. Nothing moves unless a test adds physics, so
// positions and distances stay exactly as placed.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Fields.h"
#include "platform/core/MathUtil.h"
#include "platform/core/PrefsStore.h"
#include "platform/input/Input.h"
#include "platform/ui/UiSystem.h"
#include "scene/RavoSceneController.h"
#include "vehicle/RavoVehicleController.h"

namespace sky::test {

class SceneRig {
public:
    /// `input` may be an input system that polls SDL (the gamepad tests).
    explicit SceneRig(Vec2 screen = Vec2(1920.0f, 1080.0f),
                      Input::Source input = Input::Source::Injected);
    ~SceneRig();

    Engine engine;
    Input* input = nullptr;
    UiSystem* ui = nullptr;
    std::unique_ptr<PrefsStore> prefs;  ///< a store of its own in a fresh folder

    /// Everything made inside `build` wakes together when it returns, as a scene does.
    void build(const std::function<void()>& build);
    /// Registers the scene "Small" (built by `build` each time it loads) and loads it, so
    /// the controller knows its scene's name and can reload it.
    void loadAsScene(const std::function<void(SceneRig&)>& build);

    RavoSceneController& bareController(const std::string& name = "ControlGravi");
    /// The level UI prefab, with `overrides` on its controller's fields.
    RavoSceneController& levelUi(const Json& controllerFields = Json::object());
    /// A car on the default records (no stand-in controller template), facing +Z.
    RavoVehicleController& car(const std::string& name, Vec3 position = Vec3(0.0f));
    GameObject& player(Vec3 position = Vec3(0.0f));

    RavoSceneController& controller() const;
    void frames(int n, float dt = 0.1f);

    /// The UI screen point (pixels from the bottom-left) at the middle of an element, and
    /// at a point given in the element's own local space.
    Vec2 screenPoint(const GameObject& element, Vec2 local = Vec2(0.0f)) const;
    /// A finger on the screen at a UI screen point.
    void touch(std::int64_t finger, TouchAction action, Vec2 screen);
    /// A tap (down in one frame, up in the next) in the middle of an element.
    void tap(const GameObject& element);
    /// A key pressed down for one frame and let go in the next.
    void pressKey(KeyCode key);

private:
    RavoSceneController* controller_ = nullptr;
};

/// The object at `path` below the controller's object; null (and a failure) when missing.
GameObject* uiObject(const RavoSceneController& c, const std::string& path);

}  // namespace sky::test
