// The level UI as data: the prefab holds every path the controller looks up and wires, a
// level file only places it, a level UI that lacks a path is told so by name, the touch
// layout fits 16:9, 20:9 and 4:3 screens without overlaps, and a desktop started with
// --touch drives it with the mouse as a finger.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SceneRig.h"
#include "app/CommandLine.h"
#include "app/GameHost.h"
#include "content/CarPrefab.h"
#include "platform/core/Log.h"
#include "platform/core/SceneFile.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"
#include "scene/TouchUiPreviewScene.h"
#include "support/TestSupport.h"

namespace sky {
namespace {

using test::SceneRig;
using test::uiObject;
using Scheme = RavoSceneController::ControlType;

// Builds the level UI from its prefab with one car, lets the controller start, and then checks
// three things: that each lookup gave an object, that the screens begin closed, and that the
// buttons carry exactly one listener.
TEST(LevelUi, ThePrefabHoldsEveryPathAndEveryButtonIsWired) {
    SceneRig rig;
    // The capture has to exist before the build, so that errors logged while the prefab loads are
    // caught along with those of the first frame.
    LogCapture log;
    rig.build([&] {
        rig.levelUi({{"startingVehicleName", "Ravo"}});
        rig.car("Ravo");
    });
    // The controller's references are read after this frame, since it looks up and wires the UI as
    // it starts.
    rig.frames(1);
    for (const LogLine& l : log.lines()) EXPECT_NE(l.level, LogLevel::Error) << l.text;
    RavoSceneController& c = rig.controller();
    ASSERT_TRUE(c.myCanvas);
    EXPECT_TRUE(c.myCanvas->activeInHierarchy()) << "shown once the controller starts";

    // Each reference is reduced to a name and a bool, so one run lists all the missing ones by
    // name instead of stopping at the first.
    const std::vector<std::pair<const char*, bool>> found = {
        {"pauseFade", static_cast<bool>(c.pauseFade)},
        {"pausedUI", static_cast<bool>(c.pausedUI)},
        {"finishUI", static_cast<bool>(c.finishUI)},
        {"stuckUI", static_cast<bool>(c.stuckUI)},
        {"buttonPause", static_cast<bool>(c.buttonPause)},
        {"buttonResume", static_cast<bool>(c.buttonResume)},
        {"buttonRestart", static_cast<bool>(c.buttonRestart)},
        {"buttonQuit", static_cast<bool>(c.buttonQuit)},
        {"buttonMusic", static_cast<bool>(c.buttonMusic)},
        {"buttonFinishMenu", static_cast<bool>(c.buttonFinishMenu)},
        {"buttonFinishRestart", static_cast<bool>(c.buttonFinishRestart)},
        {"buttonFinishNext", static_cast<bool>(c.buttonFinishNext)},
        {"buttonStuckRestart", static_cast<bool>(c.buttonStuckRestart)},
        {"buttonLeft", static_cast<bool>(c.buttonLeft)},
        {"buttonRight", static_cast<bool>(c.buttonRight)},
        {"buttonUp", static_cast<bool>(c.buttonUp)},
        {"buttonDown", static_cast<bool>(c.buttonDown)},
        {"buttonLeftBtnComp", static_cast<bool>(c.buttonLeftBtnComp)},
        {"buttonRightBtnComp", static_cast<bool>(c.buttonRightBtnComp)},
        {"buttonUpBtnComp", static_cast<bool>(c.buttonUpBtnComp)},
        {"buttonDownBtnComp", static_cast<bool>(c.buttonDownBtnComp)},
        {"buttonLeftImg", static_cast<bool>(c.buttonLeftImg)},
        {"buttonRightImg", static_cast<bool>(c.buttonRightImg)},
        {"slider", static_cast<bool>(c.slider)},
        {"sliderGO", static_cast<bool>(c.sliderGO)},
        {"sliderText", static_cast<bool>(c.sliderText)},
        {"joystickMove", static_cast<bool>(c.joystickMove)},
        {"joystickRotate", static_cast<bool>(c.joystickRotate)},
        {"joystickCamera", static_cast<bool>(c.joystickCamera)},
        {"buttonScrollUp", static_cast<bool>(c.buttonScrollUp)},
        {"buttonScrollDown", static_cast<bool>(c.buttonScrollDown)},
        {"enterOrExitVehicleText", static_cast<bool>(c.enterOrExitVehicleText)},
        {"androidInputVolant", static_cast<bool>(c.androidInputVolant)},
        {"rectT", static_cast<bool>(c.rectT)},
    };
    for (const auto& [name, ok] : found) EXPECT_TRUE(ok) << name;

    // Screens start closed; their buttons carry the controller's handlers only.
    EXPECT_FALSE(c.pausedUI->activeSelf());
    EXPECT_FALSE(c.finishUI->activeSelf());
    EXPECT_FALSE(c.stuckUI->activeSelf());
    EXPECT_FALSE(c.pauseFade->gameObject().activeSelf());
    // Exactly one listener is asked for: 0 would mean the button was found but not wired, 2 that
    // it was wired twice and one tap would run its handler two times. The music and next-level
    // buttons are not in this list; for them the test checks presence alone.
    for (Button* b :
         {c.buttonPause.get(), c.buttonResume.get(), c.buttonRestart.get(), c.buttonQuit.get(),
          c.buttonStuckRestart.get(), c.buttonFinishMenu.get(), c.buttonFinishRestart.get()})
        EXPECT_EQ(b->onClick.listenerCount(), 1) << b->gameObject().name();

    // Every command has its button but the pause command: the pause screen's button serves.
    for (int i = 0; i < Controls::kCommandCount; ++i) {
        const auto command = Controls::command(i);
        Controls::Binding b = c.controls.binding(command);
        const bool isPause = command == Controls::Command::pause;
        // Both expectations turn on isPause: for the pause command the binding must have no button
        // and be disabled, for any other command it must have one and be enabled. A new command
        // therefore needs its button in the prefab, or this loop fails with the command's name.
        EXPECT_EQ(static_cast<bool>(b.button), !isPause) << Controls::commandName(command);
        EXPECT_EQ(b.buttonEnabled, !isPause) << Controls::commandName(command);
        if (b.button) {
            EXPECT_EQ(b.button->onClick.listenerCount(), 1);
        }
    }
    // The hint names the key, so this text has to change together with the default key for getting
    // in. The text component starts disabled because no walker is near a door here.
    EXPECT_EQ(c.enterOrExitVehicleText->text(), "Press 'T' to enter the vehicle.");
    EXPECT_FALSE(c.enterOrExitVehicleText->enabled());
}

// Loads a scene whose single entry is the prefab with two overridden controller fields, adds a car
// from code, and checks that the overrides arrived, that the controller took this car and that the
// prefab's own paths still resolve.
TEST(LevelUi, ALevelFileOnlyPlacesIt) {
    SceneRig rig;
    LogCapture log;
    RavoVehicleController* car = nullptr;
    rig.build([&] {
        // The startingVehicleName given here has to match the name put into the spawn below; that
        // is how the controller is told which car to take.
        const SceneLoadResult r = SceneFile::loadText(rig.engine, R"({"objects": [
            {"prefab": "prefabs/ControlGravi.json",
             "overrides": {"": {"RavoSceneController": {"startingVehicleName": "Car",
                                                        "disableVehicleByDistance": false}}}}
        ]})",
                                                      "Level1.json");
        // The message after << is evaluated only when the check fails, so front() is not called on
        // an empty list. A failing ASSERT inside this lambda leaves the lambda and not the test,
        // so the code after the build still runs.
        ASSERT_TRUE(r.ok()) << r.errors.front();
        EXPECT_TRUE(r.warnings.empty()) << r.warnings.front();
        CarSpawn spawn;
        spawn.name = "Car";
        spawn.recordsFile.clear();
        car = spawnCar(rig.engine, spawn)->getComponent<RavoVehicleController>();
    });
    rig.frames(1);
    // The level-restart hook finds the controller by its object's name.
    GameObject* control = rig.engine.find("ControlGravi");
    ASSERT_NE(control, nullptr);
    auto* c = control->getComponent<RavoSceneController>();
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->disableVehicleByDistance);
    // Compares the object itself and not its name, so taking some other car would fail.
    EXPECT_EQ(c->vehicleCode.get(), car);
    // One path deep in the prefab stands for the rest here; the test above goes through them in
    // full.
    EXPECT_TRUE(c->buttonFinishNext);
    for (const LogLine& l : log.lines()) EXPECT_NE(l.level, LogLevel::Error) << l.text;
}

// Gives the controller a hand-written UI that has the pause button and nothing else it looks for,
// then checks that the gaps are logged with their paths, that the path which does exist is not
// reported, and that the car is still handed to the player.
TEST(LevelUi, AMissingPathIsNamedAndTheLevelStillDrives) {
    SceneRig rig;
    LogCapture log;
    RavoVehicleController* car = nullptr;
    rig.build([&] {
        // Of the paths the controller looks up, this tree supplies Canvas/Default/pause. The names
        // and the nesting form that path, so renaming any object on the way would turn it into one
        // more missing path.
        const SceneLoadResult r = SceneFile::loadText(rig.engine, R"({"objects": [
            {"name": "ControlGravi", "components": [{"type": "RavoSceneController"}],
             "children": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
               {"name": "Default", "components": [{"type": "RectTransform"}], "children": [
                 {"name": "pause", "components": [{"type": "RectTransform"}, {"type": "UiImage"},
                                                  {"type": "Button"}]}]}]}]}
        ]})",
                                                      "Level2.json");
        ASSERT_TRUE(r.ok()) << r.errors.front();
        CarSpawn spawn;
        spawn.recordsFile.clear();
        car = spawnCar(rig.engine, spawn)->getComponent<RavoVehicleController>();
    });
    rig.frames(1);
    // The message must give the controller's object, the kind of part and the full path, which is
    // what someone editing a level needs to find the gap. The next check covers a hold button,
    // which is reported with a wording of its own.
    EXPECT_TRUE(log.contains(LogLevel::Error,
                             "ControlGravi: the level UI has no button at "
                             "\"Canvas/PausedUI/Buttons/resume\""));
    EXPECT_TRUE(log.contains(LogLevel::Error, "no hold button at \"Canvas/Default/RavoButtonUp\""));
    // The quotes are part of the searched text, so it matches this exact path and not a longer one
    // that begins the same way. No level is given, so a mention at any level fails the check.
    EXPECT_FALSE(log.contains("\"Canvas/Default/pause\""));
    // Neither the scene nor the spawn sets a car name in this test, so it also relies on the
    // defaults of the two working together.
    EXPECT_EQ(car->_vehicleState, RavoVehicleController::ControlState::isPlayer);
    auto* c = rig.engine.find("ControlGravi")->getComponent<RavoSceneController>();
    c->Mobile_Pause(false);  // no screens to show, and nothing breaks
    EXPECT_TRUE(c->pause);
}

// ---- layout ---------------------------------------------------------------------------------

struct Screen {
    // Becomes the last part of the test's name and part of a temporary folder's name, so it must
    // be unique among the values and hold only letters, digits or underscores, as GoogleTest
    // requires.
    const char* name;
    Vec2 pixels;
};

class TouchLayout : public ::testing::TestWithParam<Screen> {};

// For each control scheme in turn, switches on the shared controls and the scheme's own, lays the
// canvas out and measures the screen rectangles. Limits are fractions of the screen height, so the
// same rules serve all three sizes. The pause and finish panels and the captions are checked once
// at the end.
TEST_P(TouchLayout, ControlsFitTheScreenStayApartAndKeepTheirShape) {
    const Screen& s = GetParam();
    SceneRig rig(s.pixels);
    rig.build([&] {
        rig.levelUi({{"startingVehicleName", "Ravo"}});
        rig.car("Ravo");
    });
    rig.frames(1);
    RavoSceneController& c = rig.controller();
    // These are shown next to any of the schemes, so they must keep clear of each scheme's own
    // controls as well as of one another.
    const std::vector<std::string> common = {
        "Horn",       "HandBrake",     "GearUp", "GearDown",       "ZoomIn",
        "ZoomOut",    "Camera",        "Engine", "GearMode",       "Height",
        "EnterExit",  "IndicatorLeft", "Hazard", "IndicatorRight", "MainLights",
        "Headlights", "ExtraLights",   "Reload", "pause",          "stuckUI"};
    // Controls of different schemes are not compared with each other and may share a place: the
    // wheel can sit where the left and right buttons are. The pedals are listed twice because two
    // schemes use them.
    const std::vector<std::pair<const char*, std::vector<std::string>>> schemes = {
        {"buttons",
         {"RavoButtonLeft", "RavoButtonRight", "RavoButtonUp", "RavoButtonDown", "JoystickCamera"}},
        {"wheel", {"SteeringWheel", "RavoButtonUp", "RavoButtonDown", "JoystickCamera"}},
        {"sticks", {"JoystickMove", "JoystickLook"}},
    };
    // On the 2400 by 1080 screen the edge margin comes to 10.8 pixels, the smallest allowed
    // control to 86.4 and the smallest thumb control to 194.4.
    const float h = s.pixels.y;
    for (const auto& [scheme, own] : schemes) {
        SCOPED_TRACE(scheme);
        std::vector<std::string> names = common;
        names.insert(names.end(), own.begin(), own.end());
        std::vector<std::pair<std::string, UiRect>> rects;
        for (const std::string& n : names) {
            GameObject* o = uiObject(c, "Canvas/Default/" + n);
            ASSERT_NE(o, nullptr);
            // Switched on by hand, because the controller shows just what suits the current scheme
            // and car. All of them go on before the layout, so that they are placed together.
            o->setActive(true);
        }
        // No frame runs between switching the controls on and measuring them, so the layout is
        // requested directly; without it the rectangles could be out of date.
        rig.ui->layout();
        for (const std::string& n : names) {
            const UiRect r =
                uiObject(c, "Canvas/Default/" + n)->getComponent<RectTransform>()->screenRect();
            rects.emplace_back(n, r);
            // On the screen, a little in from its edges.
            EXPECT_GE(r.min.x, 0.01f * h) << n;
            EXPECT_GE(r.min.y, 0.01f * h) << n;
            EXPECT_LE(r.max().x, s.pixels.x - 0.01f * h) << n;
            EXPECT_LE(r.max().y, h - 0.01f * h) << n;
            // Big enough for a thumb: the secondary buttons at least 8 % of the height.
            EXPECT_GE(std::min(r.width(), r.height()), 0.08f * h) << n;
        }
        // Starting j at i + 1 visits each pair once: the buttons scheme has 25 controls and so 300
        // pairs. Two rectangles are apart if one ends before the other begins along x or y. Shared
        // edges pass: spans of 100 to 200 and 200 to 300 count as apart.
        for (std::size_t i = 0; i < rects.size(); ++i)
            for (std::size_t j = i + 1; j < rects.size(); ++j) {
                const UiRect& a = rects[i].second;
                const UiRect& b = rects[j].second;
                const bool apart = a.max().x <= b.min.x || b.max().x <= a.min.x ||
                                   a.max().y <= b.min.y || b.max().y <= a.min.y;
                EXPECT_TRUE(apart) << rects[i].first << " and " << rects[j].first;
            }
        for (const std::string& n : own) {
            const UiRect r =
                uiObject(c, "Canvas/Default/" + n)->getComponent<RectTransform>()->screenRect();
            // The thumbs' controls are big: near a fifth of the screen's height or more.
            EXPECT_GE(std::min(r.width(), r.height()), 0.18f * h) << n;
        }
        // rfind with position 0 tests whether the name starts with the given text. The wheel, the
        // joysticks and the left and right buttons go on to the check; the pedals and the
        // secondary buttons are skipped and may be oblong. Half a pixel is allowed for rounding.
        for (const auto& [n, r] : rects) {
            if (n != "SteeringWheel" && n.rfind("Joystick", 0) != 0 &&
                n.rfind("RavoButtonL", 0) != 0 && n.rfind("RavoButtonR", 0) != 0)
                continue;
            EXPECT_NEAR(r.width(), r.height(), 0.5f) << n << " is drawn round: not stretched";
        }
        // Leaves just the shared controls on, so the next scheme is laid out without this one's; a
        // pedal that it also uses is switched on again there.
        for (const std::string& n : own) uiObject(c, "Canvas/Default/" + n)->setActive(false);
    }
    // The two screens fit too.
    for (const char* panel : {"Canvas/PausedUI/Panel", "Canvas/FinishUI/Panel"}) {
        // The screens start closed, so the panel's parent is opened before the layout. Unlike the
        // controls, a panel may reach right up to the screen's edge.
        uiObject(c, panel)->transform().parent()->gameObject().setActive(true);
        rig.ui->layout();
        const UiRect r = uiObject(c, panel)->getComponent<RectTransform>()->screenRect();
        EXPECT_GE(r.min.y, 0.0f) << panel;
        EXPECT_LE(r.max().y, h) << panel;
        EXPECT_GE(r.min.x, 0.0f) << panel;
        EXPECT_LE(r.max().x, s.pixels.x) << panel;
    }
    // Every caption fits inside what it labels.
    for (Text* t : c.myCanvas->getComponentsInChildren<Text>(true)) {
        if (t->text().empty()) continue;
        const RectTransform& label = t->rectTransform();
        const Vec2 need = t->preferredSize();
        // The width is held to the label's own, within half a unit, while the height may run to
        // 1.6 times the label's: a label 30 high accepts text up to 48 high.
        EXPECT_LE(need.x, label.rect().size.x + 0.5f) << t->text();
        EXPECT_LE(need.y, label.rect().size.y * 1.6f) << t->text();
        // Font sizes are in canvas units, so the canvas scale turns them into screen pixels first:
        // at a scale of 0.5 a caption needs a size of at least 24 to reach the 12 pixels.
        EXPECT_GE(t->fontSize * c.myCanvas->getComponent<Canvas>()->scaleFactor(), 12.0f)
            << t->text() << ": too small to read";
    }
}

// The function at the end names each case after its screen, so a failure shows which shape broke
// instead of a bare index.
INSTANTIATE_TEST_SUITE_P(Screens, TouchLayout,
                         ::testing::Values(Screen{"Wide16by9", Vec2(1280.0f, 720.0f)},
                                           Screen{"Phone20by9", Vec2(2400.0f, 1080.0f)},
                                           Screen{"Tablet4by3", Vec2(1440.0f, 1080.0f)}),
                         [](const auto& info) { return std::string(info.param.name); });

// In a real level the touch controls share the screen with the level's HUD (the speed and
// the level, top left) and the rear-view strip (top right): neither may hide a control, nor a
// control the speed.
class TouchLayoutInALevel : public ::testing::TestWithParam<Screen> {};

// Starts the whole game host without a window instead of the scene rig, because the HUD and the
// rear-view strip have to be there beside the touch controls of a real level.
TEST_P(TouchLayoutInALevel, ControlsKeepClearOfTheHudAndTheRearView) {
    const Screen& s = GetParam();
    Options o;
    o.headless = true;
    o.touch = true;
    o.display.width = static_cast<int>(s.pixels.x);
    o.display.height = static_cast<int>(s.pixels.y);
    // Each screen size gets its own preferences file, so settings saved by one run cannot change
    // another.
    o.prefs = test::tempDir(std::string("touch-level-") + s.name) + "/prefs.json";
    GameHost host;
    std::string error;
    ASSERT_TRUE(host.start(o, error)) << error;
    Engine& engine = host.engine();
    ASSERT_TRUE(engine.loadSceneNow("Level1"));
    test::runFrames(engine, 2);
    auto* c = engine.find("ControlGravi")->getComponent<RavoSceneController>();
    ASSERT_NE(c, nullptr);
    // Confirms that the touch option reached the controller before anything is measured.
    ASSERT_EQ(c->selectControls, Scheme::mobileButton);

    std::vector<std::pair<std::string, UiRect>> hud;
    for (const char* name : {"KeltGauges", "RearView"}) {
        GameObject* o = engine.find(name);
        ASSERT_NE(o, nullptr) << name;
        EXPECT_TRUE(o->activeInHierarchy()) << name << " is shown in a level";
        // The rectangle is stored by value, as it stands after the two frames and before the test
        // switches on further controls.
        hud.emplace_back(name, o->getComponent<RectTransform>()->screenRect());
    }
    // Every control the controller may show, whatever the scheme and the car.
    Transform* controls = c->transform().find("Canvas/Default");
    ASSERT_NE(controls, nullptr);
    // This puts controls of different schemes on screen together, where they may overlap. That
    // does no harm here, as each is compared with the HUD parts and not with the other controls.
    for (Transform* t : controls->children()) t->gameObject().setActive(true);
    host.ui().layout();
    for (Transform* t : controls->children()) {
        const UiRect r = t->gameObject().getComponent<RectTransform>()->screenRect();
        for (const auto& [name, h] : hud) {
            const bool apart = r.max().x <= h.min.x || h.max().x <= r.min.x ||
                               r.max().y <= h.min.y || h.max().y <= r.min.y;
            EXPECT_TRUE(apart) << t->gameObject().name() << " and " << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, TouchLayoutInALevel,
                         ::testing::Values(Screen{"Wide16by9", Vec2(1280.0f, 720.0f)},
                                           Screen{"Phone20by9", Vec2(2400.0f, 1080.0f)},
                                           Screen{"Tablet4by3", Vec2(1440.0f, 1080.0f)}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- a desktop acting as a phone ------------------------------------------------------------

TEST(LevelUi, WithTouchTheDesktopShowsTheTouchControlsAndTheMouseIsAFinger) {
    // Makes the same mouse press at the same place with and without the touch option. The desktop
    // pass shows that the press moves the car because of the option, and not because any click
    // would.
    for (const bool touch : {true, false}) {
        SCOPED_TRACE(touch ? "--touch" : "desktop");
        Options o;
        o.headless = true;
        o.touch = touch;
        // Separate folders keep the preferences of the touch pass out of the desktop pass.
        o.prefs = test::tempDir(touch ? "touch-host" : "desk-host") + "/prefs.json";
        GameHost host;
        std::string error;
        ASSERT_TRUE(host.start(o, error)) << error;
        Engine& engine = host.engine();
        ASSERT_TRUE(engine.loadSceneNow(kTouchUiPreviewScene));
        test::runFrames(engine, 2);
        auto* c = engine.find("ControlGravi")->getComponent<RavoSceneController>();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->selectControls, touch ? Scheme::mobileButton : Scheme::windows);
        RavoButton& gas = *c->buttonUp;
        EXPECT_EQ(gas.gameObject().activeInHierarchy(), touch);

        // The mouse presses where the gas pedal is drawn (window points: top-left origin).
        const RectTransform& rect = *gas.getComponent<RectTransform>();
        const Vec2 at = rect.localToScreenPoint(rect.rect().center());
        // Screen points count y from the bottom and window points from the top, so y is flipped:
        // on a screen 720 high, a pedal centre at 100 is pressed at 620. The desktop pass uses the
        // hidden pedal's rectangle in the same way.
        const Vec2 window(at.x, host.ui().screenSize().y - at.y);
        Input& in = *host.app().input;
        // The button stays down through the 60 frames, because the pedal input climbs gradually; a
        // short click would not bring it above 0.9.
        in.injectMouseButton(0, true, window);
        test::runFrames(engine, 60);
        auto* car = c->vehicleCode.get();
        ASSERT_NE(car, nullptr);
        if (touch) {
            EXPECT_TRUE(gas.pressing);
            EXPECT_EQ(in.touchCount(), 1) << "the mouse is a finger";
            EXPECT_GT(car->verticalInput, 0.9f);
        } else {
            EXPECT_FALSE(gas.pressing);
            EXPECT_FLOAT_EQ(car->verticalInput, 0.0f);
        }
        in.injectMouseButton(0, false, window);
        // The input also falls back gradually, so time has to pass before it is compared with a
        // small limit instead of exactly 0.
        test::runFrames(engine, 60);
        EXPECT_FALSE(gas.pressing);
        EXPECT_LT(car->verticalInput, 0.05f);
    }
}

}  // namespace
}  // namespace sky
