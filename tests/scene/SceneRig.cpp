/*
 * Sets up a headless engine for one test and gives short calls to fill it, run it and feed it
 * input. The constructor joins preferences, input and UI to the engine; a test then makes its
 * objects inside `build` or `loadAsScene`, so that they wake together. Injected touches and keys
 * take effect when `frames` runs the engine, which `tap` and `pressKey` do themselves.
 * `controller_` points to the controller made last, and `controller()` needs one to have been
 * made.
 */
#include "SceneRig.h"

#include <gtest/gtest.h>

#include "app/GameSetup.h"
#include "content/CarPrefab.h"
#include "platform/app/InputUiBridge.h"
#include "platform/core/Prefab.h"
#include "platform/ui/RectTransform.h"
#include "scene/TouchUiPreviewScene.h"
#include "support/TestSupport.h"

namespace sky::test {

SceneRig::SceneRig(Vec2 screen, Input::Source source) {
    registerAllComponentsOnce();
    // The counter gives each rig its own folder, so a test that makes several rigs in a loop does
    // not carry saved preferences from one to the next.
    static int count = 0;
    prefs = std::make_unique<PrefsStore>(tempDir("scene-rig-" + std::to_string(++count)) +
                                         "/prefs.json");
    engine.setPrefs(prefs.get());
    input = &engine.addSystem<Input>(source);
    input->setWindowSize(static_cast<int>(screen.x), static_cast<int>(screen.y));
    ui = &engine.addSystem<UiSystem>();
    ui->setScreenSize(screen);
    engine.addSystem<InputUiBridge>(*input, *ui, nullptr);
}

// `prefs` is declared after `engine` and so is destroyed before it. The engine holds a plain
// pointer to the store, which has to be cleared while both still exist.
SceneRig::~SceneRig() {
    engine.setPrefs(nullptr);
}

void SceneRig::build(const std::function<void()>& make) {
    Engine::BuildScope scope(engine);
    make();
}

void SceneRig::loadAsScene(const std::function<void(SceneRig&)>& make) {
    // `make` is captured by value because the scene can be loaded again long after this call has
    // returned. The old controller pointer is cleared first, since it belongs to the previous
    // load.
    engine.scenes().add("Small", 7, [this, make](Engine&) {
        controller_ = nullptr;
        build([&] { make(*this); });
        return true;
    });
    ASSERT_TRUE(engine.loadSceneNow("Small"));
}

RavoSceneController& SceneRig::bareController(const std::string& name) {
    controller_ = &engine.createObject(name).addComponent<RavoSceneController>();
    return *controller_;
}

RavoSceneController& SceneRig::levelUi(const Json& fields) {
    std::vector<std::string> errors;
    const Json overrides = {{"", {{"RavoSceneController", fields}}}};
    GameObject* root = Prefab::instantiate(engine, kLevelUiPrefab, nullptr, overrides, &errors);
    EXPECT_NE(root, nullptr) << (errors.empty() ? "" : errors.front());
    controller_ = root ? root->getComponent<RavoSceneController>() : nullptr;
    return *controller_;
}

RavoVehicleController& SceneRig::car(const std::string& name, Vec3 position) {
    CarSpawn spawn;
    spawn.name = name;
    spawn.position = position;
    spawn.recordsFile.clear();
    GameObject* o = spawnCar(engine, spawn);
    EXPECT_NE(o, nullptr);
    return *o->getComponent<RavoVehicleController>();
}

GameObject& SceneRig::player(Vec3 position) {
    GameObject& p = engine.createObject("Player");
    p.transform().setPosition(position);
    return p;
}

RavoSceneController& SceneRig::controller() const {
    EXPECT_NE(controller_, nullptr);
    return *controller_;
}

void SceneRig::frames(int n, float dt) {
    runFrames(engine, n, dt);
}

Vec2 SceneRig::screenPoint(const GameObject& element, Vec2 local) const {
    const auto* rect = element.getComponent<RectTransform>();
    EXPECT_NE(rect, nullptr) << element.name();
    return rect ? rect->localToScreenPoint(rect->rect().center() + local) : Vec2(0.0f);
}

// On a screen 1080 high, a UI point at y = 100 is injected at y = 980.
void SceneRig::touch(std::int64_t finger, TouchAction action, Vec2 screen) {
    // Input takes window points, top-left origin; the UI works from the bottom-left.
    input->injectTouch(finger, action, glm::vec2(screen.x, ui->screenSize().y - screen.y));
}

void SceneRig::tap(const GameObject& element) {
    // The point is worked out once, so the finger lifts where it went down even if the element
    // moves or hides in between.
    const Vec2 at = screenPoint(element);
    touch(1, TouchAction::Down, at);
    frames(1);
    touch(1, TouchAction::Up, at);
    frames(1);
}

// This runs two frames, 0.2 s at the default step, which tests that count time have to include.
void SceneRig::pressKey(KeyCode key) {
    input->injectKey(key, true);
    frames(1);
    input->injectKey(key, false);
    frames(1);
}

GameObject* uiObject(const RavoSceneController& c, const std::string& path) {
    Transform* t = c.transform().find(path);
    EXPECT_NE(t, nullptr) << path;
    return t ? &t->gameObject() : nullptr;
}

}  // namespace sky::test
