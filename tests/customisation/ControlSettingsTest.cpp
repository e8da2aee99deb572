// The steering mode and the tilt sensitivity: the pause screen's two choices reaching the
// level's steering buttons and slider, the choice held into the next level, the slider's
// drag steering at once and stored on release, the menu's instance dimming its slider, and
// the steering buttons softening with speed.
#include <gtest/gtest.h>

#include "customisation/ControlSettings.h"
#include "customisation/Sensitivity.h"
#include "customisation/SteerSensibility.h"
#include "game/ButtonSound.h"
#include "platform/audio/AudioClips.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/SceneFile.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"
#include "scene/SceneRig.h"

namespace sky {
namespace {

using Scheme = RavoSceneController::ControlType;
constexpr float kDt = 0.1f;

/// Puts the app-wide multiplier back after a test.
struct TiltMultiplierGuard {
    // The value in force when the guard is made is the one put back, so a test that must undo what
    // a scene load does to this static makes its guard before the level.
    float kept = Sensitivity::TILT_MULTIPLIER;
    ~TiltMultiplierGuard() { Sensitivity::TILT_MULTIPLIER = kept; }
};

/// A level as the course builds one: the level UI prefab, its controller driving the car,
/// a click sound, the phone's touch screen.
struct Level {
    // The one frame at the end lets the scene's components run their start-up work, so a test
    // finds the buttons and the slider already set for the stored mode.
    explicit Level(test::SceneRig& r) : rig(r) {
        rig.input->setTouchScreenEmulation(true);
        // The builder captures `this` and sets `car` on each build, so the Level has to stay alive
        // and in place for as long as the scene can be built.
        rig.loadAsScene([this](test::SceneRig& s) {
            s.levelUi({{"startingVehicleName", "Ravo"}});
            car = &s.car("Ravo");
            GameObject& click = s.engine.createObject("Click");
            // Kept from playing on awake, so that clicks() counts presses and not the sound's own
            // start.
            click.addComponent<AudioSource>().setPlayOnAwake(false);
            click.getComponent<AudioSource>()->setClip(AudioClips::get("carousel_roll"));
            click.addComponent<ButtonSound>();
            s.controller().btnClickSFX.reset(&click);
        });
        rig.frames(1, kDt);
    }
    // Looked up on each call, because a scene load replaces the controller and a reference from
    // before the load no longer holds.
    RavoSceneController& c() const { return rig.controller(); }
    // The path continues below the pause screen's buttons: "ControlMode/tilt" stands for
    // Canvas/PausedUI/Buttons/ControlMode/tilt. It must exist, since the result is dereferenced
    // unchecked.
    GameObject& pauseObject(const std::string& path) const {
        return *test::uiObject(c(), "Canvas/PausedUI/Buttons/" + path);
    }
    ControlSettings& settings() const {
        return *pauseObject("ControlMode").getComponent<ControlSettings>();
    }
    // Mobile_Pause is a toggle, so this opens the screen only when it is closed; called on a
    // paused level it would resume it. The argument false picks the pause screen, true the finish
    // screen.
    void openPause() const {
        c().Mobile_Pause(false);
        rig.frames(1, kDt);
    }
    int clicks() const { return c().btnSound->audio->playCount(); }

    test::SceneRig& rig;
    RavoVehicleController* car = nullptr;
};

TEST(ControlMode, TiltChosenInThePauseScreenHidesTheSideButtonsAndHoldsInTheNextLevel) {
    test::SceneRig rig;
    Level level(rig);
    RavoSceneController& c = level.c();
    ASSERT_EQ(c.selectControls, Scheme::mobileButton);
    EXPECT_TRUE(c.buttonLeftBtnComp->interactable()) << "a fresh install steers by buttons";

    level.openPause();
    ControlSettings& s = level.settings();
    EXPECT_EQ(s.sceneController.get(), &c) << "the prefab wires its controller";
    EXPECT_EQ(s.touchImage->sprite, s.touchSelectedSprite);
    EXPECT_EQ(s.tiltImage->sprite, s.tiltSprite);
    EXPECT_NE(s.touchSelectedSprite, s.touchSprite) << "selected and plain differ";
    EXPECT_FALSE(c.slider->interactable()) << "the tilt slider is off in button mode";
    EXPECT_FLOAT_EQ(c.sliderText->color.a, 0.0f);

    // Counted once the screen is open, so the comparison below covers the tap alone.
    const int pauseClicks = level.clicks();
    rig.tap(level.pauseObject("ControlMode/tilt"));
    EXPECT_EQ(rig.prefs->getInt("O", -1), ControlSettings::CTRL_TILT);
    EXPECT_EQ(level.clicks(), pauseClicks + 1) << "the level's click";
    EXPECT_EQ(s.touchImage->sprite, s.touchSprite);
    EXPECT_EQ(s.tiltImage->sprite, s.tiltSelectedSprite);
    // Hiding has two halves: the button stops taking presses, and its picture goes to alpha 0.
    // Each is checked on both sides, since one without the other would leave an invisible button
    // that still steers or a visible one that does not.
    EXPECT_FALSE(c.buttonLeftBtnComp->interactable());
    EXPECT_FALSE(c.buttonRightBtnComp->interactable());
    EXPECT_FLOAT_EQ(c.buttonLeftImg->color.a, 0.0f);
    EXPECT_FLOAT_EQ(c.buttonRightImg->color.a, 0.0f);
    EXPECT_TRUE(c.slider->interactable());
    EXPECT_TRUE(c.sliderGO->activeSelf());
    EXPECT_FLOAT_EQ(c.sliderText->color.a, 1.0f);

    // Back to the road: the phone's roll steers, times the multiplier in force.
    TiltMultiplierGuard guard;
    // Written straight into the static, past the slider and the store, to give the roll below a
    // round factor.
    Sensitivity::TILT_MULTIPLIER = 3.0f;
    c.Mobile_Pause(false);
    c.sensitivityOfMobileControls.speedButtonDirection = 10.0f;
    // The vector is about one unit long, like gravity on a phone lying nearly flat and rolled a
    // little. Its x of 0.2 times the multiplier 3 gives the 0.6 expected below.
    rig.input->injectAcceleration(glm::vec3(0.2f, 0.0f, -0.98f));
    rig.frames(2, kDt);
    EXPECT_NEAR(c.RavobuttonHorizontal, 0.6f, 1e-5f);

    // The next level starts in tilt mode.
    ASSERT_TRUE(rig.engine.loadSceneNow("Small"));
    rig.frames(1, kDt);
    RavoSceneController& next = rig.controller();
    // The old controller belonged to the scene just replaced, so from here on only its address is
    // used.
    EXPECT_NE(&next, &c);
    EXPECT_FALSE(next.buttonLeftBtnComp->interactable());
    EXPECT_FLOAT_EQ(next.buttonRightImg->color.a, 0.0f);
}

TEST(ControlMode, ChoosingTheStoredModeWritesNothingButRefreshesTheLevel) {
    test::SceneRig rig;
    Level level(rig);
    level.openPause();
    // Something else hid the buttons meanwhile; the choice puts them back.
    level.c().HideLeftRightButton(true);
    const int pauseClicks = level.clicks();
    // No mode was ever stored, and buttons are what a missing key means, so this tap picks the
    // mode already in force. The missing key afterwards shows that the write was skipped, while
    // the refresh and the click still happened.
    rig.tap(level.pauseObject("ControlMode/touch"));
    EXPECT_FALSE(rig.prefs->hasKey("O"));
    EXPECT_TRUE(level.c().buttonLeftBtnComp->interactable());
    EXPECT_FLOAT_EQ(level.c().buttonLeftImg->color.a, 1.0f);
    EXPECT_EQ(level.clicks(), pauseClicks + 1);
}

TEST(TiltSlider, DraggingSteersAtOnceAndOnlyTheReleaseStores) {
    // Made before the level, because loading it already sets the multiplier from the store.
    TiltMultiplierGuard guard;
    test::SceneRig rig;
    // Stored before the level is built, so that the slider comes up live; in button mode it takes
    // no input and could not be dragged.
    rig.prefs->setInt("O", ControlSettings::CTRL_TILT);
    Level level(rig);
    level.openPause();
    Slider& slider = *level.c().slider;
    EXPECT_FLOAT_EQ(Sensitivity::TILT_MULTIPLIER, 2.25f);
    EXPECT_FLOAT_EQ(slider.value(), 2.25f);
    ASSERT_TRUE(slider.interactable());

    // Grab the handle and pull it past the right end (the slider reaches 4 there).
    const GameObject& handle = slider.handleRect->gameObject();
    const Vec2 from = rig.screenPoint(handle);
    // The target lies beyond the slider's end on purpose: the value has to stop at the maximum of
    // 4 however far the finger goes.
    const Vec2 end = rig.screenPoint(slider.gameObject(), Vec2(400.0f, 0.0f));
    rig.touch(1, TouchAction::Down, from);
    rig.frames(1, kDt);
    // The finger moves in quarters with a frame after each, so the slider sees a real drag: step 1
    // is a quarter of the way, step 4 is at `end`.
    for (int step = 1; step <= 4; ++step) {
        rig.touch(1, TouchAction::Move, from + (end - from) * (static_cast<float>(step) / 4.0f));
        rig.frames(1, kDt);
    }
    EXPECT_FLOAT_EQ(slider.value(), 4.0f);
    EXPECT_FLOAT_EQ(Sensitivity::TILT_MULTIPLIER, 4.0f) << "steers while dragging";
    EXPECT_FALSE(rig.prefs->hasKey("SM")) << "stored only on release";
    // Released where the last move ended, so letting go stores the value without changing it.
    rig.touch(1, TouchAction::Up, end);
    rig.frames(1, kDt);
    EXPECT_FLOAT_EQ(rig.prefs->getFloat("SM", -1), 4.0f);

    // The next run starts where the player left it.
    Sensitivity::TILT_MULTIPLIER = 2.25f;
    // The static outlives a scene load, which is why it was first set back by hand: the 4 read
    // below can then only come from the stored "SM".
    ASSERT_TRUE(rig.engine.loadSceneNow("Small"));
    rig.frames(1, kDt);
    level.openPause();
    EXPECT_FLOAT_EQ(Sensitivity::TILT_MULTIPLIER, 4.0f);
    EXPECT_FLOAT_EQ(rig.controller().slider->value(), 4.0f);
}

TEST(ControlMode, TheMenusSliderIsDimmedInButtonModeAndLiveInTiltMode) {
    TiltMultiplierGuard guard;
    // Different from the 2.25 expected below, so that the check proves the value was loaded and
    // not merely left over.
    Sensitivity::TILT_MULTIPLIER = 1.0f;
    test::SceneRig rig;
    // Component fields name other objects by their "id". "touch" fills both the button and the
    // image reference because that object carries both components. No sprites are given, which
    // leaves the panel to use its default pictures.
    const std::string scene = R"({"objects": [
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Settings", "components": [{"type": "RectTransform",
            "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1]}},
           {"type": "ControlSettings", "fields": {"btnTouchControl": "touch", "btnTiltControl": "tilt",
             "touchImage": "touch", "tiltImage": "tilt", "isMainMenu": true, "slider": "slider",
             "text": "caption", "sliderFill": "fill"}}],
         "children": [
           {"name": "Touch", "id": "touch", "components": [{"type": "RectTransform",
              "fields": {"anchoredPosition": [-200, 0], "sizeDelta": [160, 160]}},
              {"type": "UiImage"}, {"type": "Button"}]},
           {"name": "Tilt", "id": "tilt", "components": [{"type": "RectTransform",
              "fields": {"anchoredPosition": [200, 0], "sizeDelta": [160, 160]}},
              {"type": "UiImage"}, {"type": "Button"}]},
           {"name": "Caption", "id": "caption", "components": [{"type": "RectTransform"}, {"type": "Text",
              "fields": {"text": "Tilt sensitivity"}}]},
           {"name": "Slider", "id": "slider", "components": [{"type": "RectTransform",
              "fields": {"anchoredPosition": [0, -200], "sizeDelta": [500, 40]}}, {"type": "UiImage"},
              {"type": "Slider", "fields": {"minValue": 1, "maxValue": 4, "fillRect": "fill"}},
              {"type": "Sensitivity"}],
            "children": [{"name": "Fill", "id": "fill", "components": [{"type": "RectTransform"},
              {"type": "UiImage"}]}]}]}]}]})";
    rig.build([&] {
        const SceneLoadResult r = SceneFile::loadText(rig.engine, scene, "settings-panel.json");
        // ASSERT_TRUE leaves only this lambda, not the test, so after a failed load the null check
        // further down is what stops the test.
        ASSERT_TRUE(r.ok()) << r.errors.front();
    });
    rig.frames(1);
    auto* s = rig.engine.findObjectOfType<ControlSettings>();
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(Sensitivity::TILT_MULTIPLIER, 2.25f) << "the store's value, on a fresh install";
    EXPECT_FLOAT_EQ(s->slider->value(), 2.25f);
    EXPECT_FALSE(s->slider->interactable());
    // The menu dims to half, where the level's slider text goes to alpha 0 in the same mode.
    EXPECT_FLOAT_EQ(s->text->color.a, 0.5f);
    EXPECT_FLOAT_EQ(s->sliderFill->color.a, 0.5f);
    // Checked before the comparison, which two unset sprites could pass as well.
    EXPECT_TRUE(s->touchImage->sprite.valid()) << "the drawn pictures";
    EXPECT_EQ(s->touchImage->sprite, ControlSettings::defaultPictures().touchSelected);

    rig.tap(s->btnTiltControl->gameObject());
    EXPECT_EQ(rig.prefs->getInt("O", -1), ControlSettings::CTRL_TILT);
    EXPECT_TRUE(s->slider->interactable());
    EXPECT_FLOAT_EQ(s->text->color.a, 1.0f);
    EXPECT_FLOAT_EQ(s->sliderFill->color.a, 1.0f);
    EXPECT_EQ(s->tiltImage->sprite, ControlSettings::defaultPictures().tiltSelected);
}

TEST(SteerSensibility, TheSteeringButtonsSoftenWithSpeed) {
    const SteerSensibility s;
    // The figures lie on a straight line from 6 at rest to 3 at 100 km/h, a loss of 0.03 per km/h:
    // at 25 km/h it is 6 - 0.75 = 5.25, at 99 km/h 3.03. From 100 km/h on it stays at 3, which the
    // 150 checks.
    const std::pair<float, float> figures[] = {{0.0f, 6.0f},   {25.0f, 5.25f}, {50.0f, 4.5f},
                                               {99.0f, 3.03f}, {100.0f, 3.0f}, {150.0f, 3.0f}};
    for (const auto& [kmh, sensibility] : figures)
        EXPECT_NEAR(s.sensibilityAt(kmh), sensibility, 1e-5f) << kmh << " km/h";

    // In a level, each steering button follows the car the player drives.
    test::SceneRig rig;
    Level level(rig);
    RavoButton& left = *level.c().buttonLeft;
    RavoButton& right = *level.c().buttonRight;
    for (const auto& [kmh, sensibility] : figures) {
        // The speed is set by hand just before the frame in which the buttons read it, so no
        // driving is needed.
        level.car->KMh = kmh;
        rig.frames(1, kDt);
        EXPECT_NEAR(left.sensibility, sensibility, 1e-5f) << kmh << " km/h";
        EXPECT_NEAR(right.sensibility, sensibility, 1e-5f) << kmh << " km/h";
    }
}

}  // namespace
}  // namespace sky
