// The level's screens: finding the level UI below the controller's "Canvas" child, the
// pause and finish screens, restart, next and quit (a click, a short real-time wait, an
// advert when one is due, then the scene), the move an advert's close carries out, the
// music button, the stuck offer, the steering buttons in tilt mode, and the back key.
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "customisation/ControlSettings.h"
#include "game/ButtonSound.h"
#include "game/GameMusic.h"
#include "game/Levels.h"
#include "game/Music.h"
#include "game/OutOfMap.h"
#include "game/PlayGame.h"
#include "game/PlayRecord.h"
#include "game/StoredPrefs.h"
#include "platform/app/AppServices.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/render/Texture.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"
#include "scene/RavoButton.h"
#include "scene/RavoSceneController.h"
#include "vehicle/RavoVehicleController.h"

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

template <class T>
void optional(Ref<T>& out, Transform& root, const char* path) {
    Transform* t = root.find(path);
    out.reset(t ? t->gameObject().getComponent<T>() : nullptr);
}

/// The music button's two pictures, drawn at the button's shape: a rounded bar, and the
/// same bar struck through when the sound is off.
Sprite musicPicture(bool struck) {
    const int w = 208, h = 40;
    auto t = std::make_shared<Texture>(w, h, Color(0.0f));
    t->wrapMode = WrapMode::Clamp;
    const float r = 12.0f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            const float cx = std::clamp(px, r, w - r), cy = std::clamp(py, r, h - r);
            float a = Clamp01(r - std::hypot(px - cx, py - cy) + 0.5f);
            // The stroke runs corner to corner through the bar's middle third.
            const float along = (px - w * 0.5f) * (static_cast<float>(h) / w) - (py - h * 0.5f);
            if (struck && std::fabs(along) < 2.0f && std::fabs(px - w * 0.5f) < w * 0.2f) a = 0.0f;
            t->setPixel(x, y, Color(1.0f, 1.0f, 1.0f, a));
        }
    t->apply();
    return Sprite::fromTexture(t);
}

/// "1:05.32": minutes and seconds to a hundredth.
std::string clockTime(float seconds) {
    const int hundredths = static_cast<int>(std::lround(std::max(seconds, 0.0f) * 100.0f));
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d.%02d", hundredths / 6000, hundredths / 100 % 60,
                  hundredths % 100);
    return text;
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
        gameMusic.reset(soundtrack ? soundtrack->getComponent<GameMusic>() : nullptr);
        // From the second level on, the level's own soundtrack has given way to the one that
        // came through the load: that one is the music to switch and to remove.
        if (!gameMusic)
            if (GameObject* playing = engine().findWithTag("GameMusic"))
                gameMusic.reset(playing->getComponent<GameMusic>());
        btnSound.reset(btnClickSFX ? btnClickSFX->getComponent<ButtonSound>() : nullptr);
        oom.reset(outOfMap ? outOfMap->getComponent<OutOfMap>() : nullptr);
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
        optional(finishLevelText, root, "Canvas/FinishUI/LevelText");
        optional(finishTimeText, root, "Canvas/FinishUI/TimeText");
        optional(pausedLevelText, root, "Canvas/PausedUI/LevelText");
        optional(musicText, root, "Canvas/PausedUI/Buttons/music/Text");
        const std::string level = currentLevel > 0 ? "LEVEL " + std::to_string(currentLevel) : "";
        for (Text* t : {finishLevelText.get(), pausedLevelText.get()})
            if (t) t->setText(level);
        if (!musicOn.valid()) musicOn = musicPicture(false);
        if (!musicOff.valid()) musicOff = musicPicture(true);
        updatePlaying();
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
    wireScreenButtons();

    if (GameObject* wheel = androidInputVolant.get()) {
        maxAngle = 200.0f;
        rotateSpeed = 200.0f;
        rectT.reset(wheel->getComponent<RectTransform>());
        InitEventsSystem();
        UpdateRect();
    }
    timerOptimizationLoop = 0.0f;
    if (currentLevel >= 1) PlayRecord::levelStarted(engine(), currentLevel, lastRestart);
}

void RavoSceneController::wireScreenButtons() {
    Ref<RavoSceneController> self(this);
    auto wire = [&self](const Ref<Button>& button, void (*act)(RavoSceneController&)) {
        Button* b = button.get();
        if (!b) return;
        b->onClick = {};
        b->onClick.addListener([self, act] {
            if (RavoSceneController* c = self.get()) act(*c);
        });
    };
    wire(buttonFinishNext, [](RavoSceneController& c) { c.Mobile_Next(); });
    wire(buttonMusic, [](RavoSceneController& c) { c.Mobile_Music(); });
    // The run's record tells a restart from the stuck offer from one chosen on a screen.
    wire(buttonStuckRestart, [](RavoSceneController& c) {
        PlayRecord::noteRestartReason(c.engine(), "stuck");
        c.Mobile_Restart();
    });
}

// ---- pause and finish ---------------------------------------------------------------------

void RavoSceneController::Mobile_Pause(bool finish) {
    if (error) return;
    // A restart fade can be left paused, but not paused.
    if (OutOfMap* o = oom.get(); o && o->restartInProgress && !pause) return;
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
        if (pause) {
            if (Text* t = finishTimeText.get()) t->setText("TIME  " + clockTime(attemptSeconds()));
            PlayRecord::levelFinished(engine());
        }
        Levels::SetCompletedLevels(engine(), currentLevel);
    } else {
        clickSound();
        if (GameObject* o = pausedUI.get()) o->setActive(pause);
        updatePlaying();
    }
    if (UiImage* fade = pauseFade.get()) fade->gameObject().setActive(pause);
    muteCarSounds(pause);
}

void RavoSceneController::muteCarSounds(bool mute) {
    // The car knows its own sources, and that with sound off it keeps them muted itself.
    if (RavoVehicleController* v = car ? car->getComponent<RavoVehicleController>() : nullptr)
        v->MuteSfxWhilePaused(mute);
}

float RavoSceneController::attemptSeconds() const {
    return static_cast<float>(engine().time().time) - lastRestart;
}

void RavoSceneController::onApplicationPause(bool paused) {
    if (adShown && !paused) {
        // Back from the advert: the move it postponed.
        Log::info("onapppause adShown called");
        adShown = false;
        if (closeAction == AdmobService::CloseAction::NEXT)
            PlayGame::PlayNextLevel(engine(), engine().activeSceneIndex());
        else
            engine().loadScene(engine().activeSceneIndex());
        return;
    }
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

// ---- restart, next and quit ------------------------------------------------------------

void RavoSceneController::Mobile_Restart() {
    if (error) return;
    startRoutine(RestartCoroutine());
}

void RavoSceneController::Mobile_Next() {
    if (error) return;
    startRoutine(NextCoroutine());
}

void RavoSceneController::Mobile_Quit() {
    if (error) return;
    startRoutine(QuitCoroutine());
}

void RavoSceneController::clickSound() {
    if (ButtonSound* b = btnSound.get()) b->PlaySoundIfEnabled();
}

void RavoSceneController::showInterstitial(AdmobService::CloseAction action) {
    adShown = true;
    closeAction = action;
    if (AdmobService* a = admob.get()) a->ShowInterstitialAd();
}

Routine RavoSceneController::RestartCoroutine() {
    if (pause || stuck) clickSound();
    PlayRecord::noteRestartReason(engine(), "restart");
    // Real time: the game may be easing to a stop behind the pause screen.
    co_await realSeconds(0.1f);
    if (AdmobService* a = admob.get(); a && a->CanShowInterstitial()) {
        showInterstitial(AdmobService::CloseAction::RESTART);
        if (pause) Mobile_Pause(false);
        co_return;
    }
    // A scene outside the numbered build (a test or preview scene) comes back by its name.
    const int index = engine().activeSceneIndex();
    if (index >= 0)
        engine().loadScene(index);
    else
        engine().loadScene(engine().activeSceneName());
}

Routine RavoSceneController::NextCoroutine() {
    clickSound();
    co_await realSeconds(0.1f);
    const AdmobService* a = admob.get();
    if (PlayGame::ShouldShowRatePrompt(engine()) || !a || !a->CanShowInterstitial())
        PlayGame::PlayNextLevel(engine(), engine().activeSceneIndex());
    else
        showInterstitial(AdmobService::CloseAction::NEXT);
}

Routine RavoSceneController::QuitCoroutine() {
    clickSound();
    co_await realSeconds(0.1f);
    if (GameMusic* m = gameMusic.get()) m->DestroyMusic();
    engine().loadScene("MainMenuScene");
}

// ---- the music button ---------------------------------------------------------------------

void RavoSceneController::Mobile_Music() {
    if (error) return;
    // Before the switch: the click is heard when the sound goes off, not when it comes on.
    clickSound();
    Music::toggleStored(engine());
    updatePlaying();
}

void RavoSceneController::updatePlaying() {
    GameMusic* music = gameMusic.get();
    UiImage* image = buttonMusic ? buttonMusic->getComponent<UiImage>() : nullptr;
    const bool on = Music::soundOn(engine());
    if (on) {
        if (music && !music->isPlaying()) music->PlayMusic();
    } else if (music) {
        music->StopMusic();
    }
    if (image && (on ? musicOn : musicOff).valid()) {
        image->sprite = on ? musicOn : musicOff;
        image->type = UiImage::Type::Simple;
        image->setVerticesDirty();
    }
    if (Text* t = musicText.get()) t->setText(on ? "MUSIC: ON" : "MUSIC: OFF");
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
