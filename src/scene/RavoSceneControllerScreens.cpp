// The level's screens as far as the controller runs them: finding the level UI below its
// "Canvas" child, the pause and finish screens, restart and quit, the stuck offer, the
// steering buttons in tilt mode, and the back, reload and pause keys of the frame step.
#include <string>

#include "customisation/ControlSettings.h"
#include "platform/app/AppServices.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"
#include "scene/RavoButton.h"
#include "scene/RavoSceneController.h"

namespace sky {
namespace {

/// Takes the component of type T from the object at `path` below `root`; a level whose UI
/// lacks it gets an error naming the path (the screens cannot run without it).
template <class T>
void lookUp(Ref<T>& out, Transform& root, const std::string& owner, const char* path,
            const char* kind) {
    Transform* t = root.find(path);
    T* c = t ? t->gameObject().getComponent<T>() : nullptr;
    if (!c) Log::error(owner + ": the level UI has no " + kind + " at \"" + path + "\"");
    out.reset(c);
}

void lookUpObject(Ref<GameObject>& out, Transform& root, const std::string& owner,
                  const char* path) {
    Transform* t = root.find(path);
    if (!t) Log::error(owner + ": the level UI has no object at \"" + path + "\"");
    out.reset(t ? &t->gameObject() : nullptr);
}

}  // namespace

void RavoSceneController::InitializeUI() {
    const AppServices* app = engine().system<AppServices>();
    const Input* in = input();
    const bool phone =
        (app && app->platform() == RuntimePlatform::Android) || (in && in->emulatesTouchScreen());
    selectControls = phone ? ControlType::mobileButton : ControlType::windows;

    Transform& root = transform();
    const std::string& owner = gameObject().name();
    if (Transform* canvas = root.find("Canvas")) {
        myCanvas.reset(&canvas->gameObject());
        canvas->gameObject().setActive(true);
        lookUp(pauseFade, root, owner, "Canvas/PauseFade", "image");
        lookUpObject(pausedUI, root, owner, "Canvas/PausedUI");
        lookUpObject(finishUI, root, owner, "Canvas/FinishUI");
        lookUp(buttonPause, root, owner, "Canvas/Default/pause", "button");
        lookUp(buttonResume, root, owner, "Canvas/PausedUI/Buttons/resume", "button");
        lookUp(buttonRestart, root, owner, "Canvas/PausedUI/Buttons/restart", "button");
        lookUp(buttonQuit, root, owner, "Canvas/PausedUI/Buttons/quit", "button");
        lookUp(buttonMusic, root, owner, "Canvas/PausedUI/Buttons/music", "button");
        lookUp(buttonFinishMenu, root, owner, "Canvas/FinishUI/Buttons/menu", "button");
        lookUp(buttonFinishRestart, root, owner, "Canvas/FinishUI/Buttons/restart", "button");
        lookUp(buttonFinishNext, root, owner, "Canvas/FinishUI/Buttons/next", "button");
        struct Steering {
            Ref<RavoButton>& hold;
            Ref<UiImage>* image;
            Ref<Button>& button;
            const char* path;
        };
        for (const Steering& s :
             {Steering{buttonLeft, &buttonLeftImg, buttonLeftBtnComp,
                       "Canvas/Default/RavoButtonLeft"},
              Steering{buttonRight, &buttonRightImg, buttonRightBtnComp,
                       "Canvas/Default/RavoButtonRight"},
              Steering{buttonUp, nullptr, buttonUpBtnComp, "Canvas/Default/RavoButtonUp"},
              Steering{buttonDown, nullptr, buttonDownBtnComp, "Canvas/Default/RavoButtonDown"}}) {
            lookUp(s.hold, root, owner, s.path, "hold button");
            if (s.image) lookUp(*s.image, root, owner, s.path, "image");
            lookUp(s.button, root, owner, s.path, "button");
        }
        lookUpObject(stuckUI, root, owner, "Canvas/Default/stuckUI");
        lookUp(buttonStuckRestart, root, owner, "Canvas/Default/stuckUI/stuckrestart", "button");
        lookUp(slider, root, owner, "Canvas/PausedUI/Buttons/Slider", "slider");
        sliderGO.reset(slider ? &slider->gameObject() : nullptr);
        lookUp(sliderText, root, owner, "Canvas/PausedUI/Buttons/sliderText", "text");
    }
    // Without a "Canvas" the controller drives without touch controls or screens (the test
    // course, a car's stand-in controller).

    enterAndExitTextBool = false;
    interactBool = false;
    if (Text* hint = enterOrExitVehicleText.get()) {
        const KeyCode key = controls.key(Controls::Command::enterEndExit);
        hint->setText("Press '" + std::string(keyName(key)) + "' to enter the vehicle.");
        hint->setEnabled(false);
    }
    enterAndExitBoolMobile = false;
    sceneName = engine().activeSceneName();
    SetVoidsOnMobileButtons();

    if (GameObject* wheel = androidInputVolant.get()) {
        maxAngle = 200.0f;
        rotateSpeed = 200.0f;
        rectT.reset(wheel->getComponent<RectTransform>());
        InitEventsSystem();
        UpdateRect();
    }
    timerOptimizationLoop = 0.0f;
}

// ---- pause and finish ---------------------------------------------------------------------

void RavoSceneController::Mobile_Pause(bool finish) {
    if (error) return;
    pause = !pause;
    for (const Ref<RavoButton>* b : {&buttonUp, &buttonDown, &buttonLeft, &buttonRight})
        if (RavoButton* hold = b->get()) hold->StopPress();
    for (const Ref<Button>* b :
         {&buttonLeftBtnComp, &buttonRightBtnComp, &buttonUpBtnComp, &buttonDownBtnComp})
        if (Button* button = b->get()) {
            button->setInteractable(!pause);
            button->setEnabled(!pause);
        }
    HideLeftRightButton(ControlSettings::GetControl(engine()) == ControlSettings::CTRL_TILT);
    if (finish) {
        SetStuck(false);
        if (GameObject* o = finishUI.get()) o->setActive(pause);
    } else {
        if (GameObject* o = pausedUI.get()) o->setActive(pause);
    }
    if (UiImage* fade = pauseFade.get()) fade->gameObject().setActive(pause);
}

void RavoSceneController::onApplicationPause(bool paused) {
    Log::info(std::string("App paused") + (paused ? "True" : "False"));
    // Going to the background opens the pause screen.
    if (paused && !pause) Mobile_Pause(false);
}

void RavoSceneController::backKeyStep() {
    const AppServices* app = engine().system<AppServices>();
    if (!app || app->platform() != RuntimePlatform::Android) return;
    const Input* in = input();
    // The phone's back key arrives as Escape.
    if (!in || !in->getKeyDown(KeyCode::Escape)) return;
    if (pause)
        Mobile_Quit();
    else
        Mobile_Pause(false);
}

// ---- restart and quit ---------------------------------------------------------------------

void RavoSceneController::Mobile_Restart() {
    if (error) return;
    startRoutine(RestartCoroutine());
}

void RavoSceneController::Mobile_Quit() {
    if (error) return;
    startRoutine(QuitCoroutine());
}

Routine RavoSceneController::RestartCoroutine() {
    // Real time: the game may be easing to a stop behind the pause screen.
    co_await realSeconds(0.1f);
    // A scene outside the numbered build (a test or preview scene) comes back by its name.
    const int index = engine().activeSceneIndex();
    if (index >= 0)
        engine().loadScene(index);
    else
        engine().loadScene(engine().activeSceneName());
}

Routine RavoSceneController::QuitCoroutine() {
    co_await realSeconds(0.1f);
    engine().loadScene("MainMenuScene");
}

// ---- the stuck offer ----------------------------------------------------------------------

void RavoSceneController::SetStuck(bool isStuck) {
    const float now = static_cast<float>(engine().time().time);
    if (now <= lastRestart + 3.0f || now <= oneSecondCheck) return;
    oneSecondCheck = now + 1.5f;
    stuck = isStuck;
    if (GameObject* offer = stuckUI.get())
        if (offer->activeSelf() != stuck) offer->setActive(stuck);
}

// ---- tilt mode ----------------------------------------------------------------------------

void RavoSceneController::HideLeftRightButton(bool hide) {
    for (const Ref<Button>* b : {&buttonLeftBtnComp, &buttonRightBtnComp})
        if (Button* button = b->get()) button->setInteractable(!hide);
    const Color tint(1.0f, 1.0f, 1.0f, hide ? 0.0f : 1.0f);
    for (const Ref<UiImage>* i : {&buttonLeftImg, &buttonRightImg})
        if (UiImage* image = i->get()) image->color = tint;
}

void RavoSceneController::HideTiltSensitivityUI(bool hide) {
    if (Slider* s = slider.get()) s->setInteractable(!hide);
    if (GameObject* o = sliderGO.get(); o && !hide) o->setActive(true);
    if (Text* t = sliderText.get()) t->color = Color(1.0f, 1.0f, 1.0f, hide ? 0.0f : 1.0f);
}

}  // namespace sky
