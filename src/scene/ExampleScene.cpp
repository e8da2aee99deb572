/*
 * Drives a key help panel and the switch between day and night. onAwake looks up the scene's
 * objects by path, finds the controller and writes the key names into the texts; onStart then sets
 * the first lighting. From there onUpdate shows or hides the panel by the state of the player
 * object, while the button flips the night flag. Both onStart and the button go through
 * applyLighting, which derives everything from that flag and a saved copy of the day sky. Lookups
 * that find nothing leave empty references, which are tested before use.
 */
#include "scene/ExampleScene.h"

#include <string>

#include "platform/core/Engine.h"
#include "platform/input/KeyCode.h"
#include "platform/render/Renderer.h"
#include "scene/RavoSceneController.h"

namespace sky {
namespace {

template <class T>
T* below(const Transform& root, const char* path) {
    Transform* t = root.find(path);
    return t ? t->gameObject().getComponent<T>() : nullptr;
}

GameObject* objectBelow(const Transform& root, const char* path) {
    Transform* t = root.find(path);
    return t ? &t->gameObject() : nullptr;
}

// Multiplies channel by channel, so a white tint changes nothing; the alpha stays that of the
// first colour.
Color tint(const Color& a, const Color& b) {
    return Color(a.r * b.r, a.g * b.g, a.b * b.b, a.a);
}

}  // namespace

void ExampleScene::onAwake() {
    controllsIsNull = false;
    controls.reset(RavoSceneController::findInScene(engine()));
    const Transform& t = transform();
    canvasScene.reset(objectBelow(t, "Canvas"));
    backGround.reset(below<UiImage>(t, "Canvas/Background"));
    struct Line {
        const char* path;
        Ref<Text>* text;
    };
    const Line lines[] = {
        {"Canvas/Background/ControlText", &controlsText},
        {"Canvas/Background/IncreasedGear", &increaseText},
        {"Canvas/Background/DecreasedGear", &decreaseText},
        {"Canvas/Background/Enter_ExitVehicle", &enterAndExitText},
        {"Canvas/Background/StartTheVehicle", &startVehicleText},
        {"Canvas/Background/Lights", &lightsText},
        {"Canvas/Background/ReloadScene", &reloadText},
        {"Canvas/Background/Horn", &hornText},
        {"Canvas/Background/HandBrake", &handBrakeText},
        {"Canvas/Background/SwitchCameras", &switchCamerasText},
        {"Canvas/Background/Pause", &pauseText},
        {"Canvas/Background/ManualOrAutoGears", &manualOrAutoGearsText},
        {"Canvas/Background/HeightText", &heightText},
    };
    for (const Line& l : lines) l.text->reset(below<Text>(t, l.path));
    dayNightButton.reset(below<Button>(t, "Canvas/DayNightButton"));
    if (Button* b = dayNightButton.get()) {
        // Starts from an empty event, so a press runs this one listener; a second copy of it would
        // flip night twice and show no change.
        b->onClick = Button::ButtonClickedEvent();
        b->onClick.addListener([this] { DayNightButton(); });
    }
    lightsObject.reset(objectBelow(t, "Lights"));
    streetLamps.clear();
    if (GameObject* lamps = lightsObject.get()) {
        meshLightsOn.reset(objectBelow(lamps->transform(), "Meshes/lightsOn"));
        meshLightsOff.reset(objectBelow(lamps->transform(), "Meshes/lightsOff"));
        for (Light* l : lamps->getComponentsInChildren<Light>(true)) streetLamps.emplace_back(l);
    }

    RavoSceneController* c = controls.get();
    // With no controller there are no keys to name. The flag set here makes onUpdate return at
    // once, so the panel stays hidden, while the lighting still works because applyLighting does
    // not need the controller.
    if (!c) {
        UIVisualizer = false;
        controllsIsNull = true;
        EnableUI(false);
        if (GameObject* canvas = canvasScene.get()) canvas->setActive(false);
        return;
    }
    if (GameObject* canvas = canvasScene.get()) canvas->setActive(true);
    EnableUI(UIVisualizer);
    // Taken once here; onUpdate watches this field and does not ask the controller again.
    player = c->player;
    playerIsNull = !player;

    using C = Controls::Command;
    // Key names are read while the table below is built, so a key changed after onAwake does not
    // alter the shown text.
    auto key = [&](C command) { return std::string(keyName(c->controls.key(command))); };
    const std::pair<Ref<Text>*, std::string> texts[] = {
        {&increaseText, "Increased Gear: " + key(C::increasedGear)},
        {&decreaseText, "Decreased Gear: " + key(C::decreasedGear)},
        {&enterAndExitText, "Enter/Exit Vehicle: " + key(C::enterEndExit)},
        {&startVehicleText, "Start the vehicle: " + key(C::startTheVehicle)},
        {&reloadText, "Reload Scene: " + key(C::reloadScene)},
        {&hornText, "Horn: " + key(C::hornInput)},
        {&handBrakeText, "Hand Brake: " + key(C::handBrakeInput)},
        {&switchCamerasText, "Switch Cameras: " + key(C::switchingCameras)},
        {&pauseText, "Pause: " + key(C::pause)},
        {&manualOrAutoGearsText, "ManualOrAutoGears: " + key(C::manualOrAutoGears)},
        {&heightText, "Height: " + key(C::changeSuspensionHeight)},
        {&lightsText, "Lights = '" + key(C::mainLightsInput) + "', '" + key(C::warningLightsInput) +
                          "', '" + key(C::headlightsInput) + "', '" + key(C::extraLightsInput) +
                          "', '" + key(C::flashesLeftAlert) + "', '" + key(C::flashesRightAlert) +
                          "'"},
    };
    for (const auto& [text, line] : texts)
        if (Text* t2 = text->get()) t2->setText(line);
}

void ExampleScene::onStart() {
    // The flag has to be set before applyLighting, which reads it for every choice it makes.
    night = initialState == StartD::Night;
    applyLighting();
    if (GameObject* sun = DirectionalLight.get()) sun->setActive(true);
}

void ExampleScene::DayNightButton() {
    night = !night;
    applyLighting();
}

void ExampleScene::applyLighting() {
    if (GameObject* sun = DirectionalLight.get()) {
        // By night the sun sits below the horizon and gives nothing.
        sun->transform().setLocalEulerAngles(night ? Vec3(-70.0f, -30.0f, 0.0f)
                                                   : Vec3(50.0f, -30.0f, 0.0f));
        if (Light* l = sun->getComponent<Light>()) l->intensity = night ? 0.0f : 1.0f;
    }
    // The sky is this renderer's ambient light and what glossy paint mirrors, so its colour
    // stands for both: the authored sky by day, tinted down to the night colour by night.
    if (Renderer* renderer = engine().system<Renderer>()) {
        RenderSettings& r = renderer->settings();
        // The untinted sky is saved on the first call only. Tinting the current values instead
        // would darken them at each switch: a channel of 0.8 under a night tint of 0.5 would go to
        // 0.4, then 0.2, and day would not bring it back. Later changes made elsewhere to these
        // colours are overwritten at the next switch.
        if (!haveDaySky_) {
            daySky_ = r;
            haveDaySky_ = true;
        }
        const Color& sky = night ? nightColor : dayColor;
        r.skyZenith = tint(daySky_.skyZenith, sky);
        r.skyHorizon = tint(daySky_.skyHorizon, sky);
        r.skyGround = tint(daySky_.skyGround, sky);
        r.fogColor = tint(daySky_.fogColor, sky);
        // The disc shows by day only if the saved settings had it on.
        r.sunDisc = daySky_.sunDisc && !night;
    }
    // With the option off, the lamps and both lamp meshes keep whatever state they have, by day as
    // well as by night.
    if (!enableStreetLampsOnNight) return;
    for (const auto& lamp : streetLamps)
        if (Light* l = lamp.get()) l->setEnabled(night);
    // The lit and unlit meshes are switched in opposite directions, so one replaces the other.
    if (GameObject* on = meshLightsOn.get()) on->setActive(night);
    if (GameObject* off = meshLightsOff.get()) off->setActive(!night);
}

// Gathers the texts that were found, leaving out empty references so callers can use each pointer
// without a test.
std::vector<Text*> ExampleScene::helpTexts() const {
    std::vector<Text*> all;
    for (const Ref<Text>* t :
         {&controlsText, &increaseText, &decreaseText, &enterAndExitText, &startVehicleText,
          &lightsText, &reloadText, &hornText, &handBrakeText, &switchCamerasText, &pauseText,
          &manualOrAutoGearsText, &heightText})
        if (Text* text = t->get()) all.push_back(text);
    return all;
}

void ExampleScene::EnableUI(bool enable) {
    UiImage* bg = backGround.get();
    // The background's own active flag stands for the state of the whole panel, which makes the
    // call from onUpdate cheap when nothing changes. If the background already matches, or is
    // missing, the button and texts are left untouched, so switching one of them elsewhere is not
    // corrected here.
    if (!bg || bg->gameObject().activeSelf() == enable) return;
    bg->gameObject().setActive(enable);
    // The button sits beside the background under the canvas, not below it, so hiding the
    // background would not hide it.
    if (Button* b = dayNightButton.get()) b->gameObject().setActive(enable);
    for (Text* t : helpTexts()) t->gameObject().setActive(enable);
}

void ExampleScene::onUpdate() {
    if (controllsIsNull) return;
    const GameObject* p = player.get();
    // The panel shows while the player object is missing or inactive, and UIVisualizer set to
    // false keeps it hidden in either case.
    EnableUI((!p || !p->activeInHierarchy()) && UIVisualizer);
}

}  // namespace sky
