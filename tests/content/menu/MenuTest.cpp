// The main menu as a player meets it, headless: the carousel's arithmetic and looks, the
// panels, the back key, the continue action, a whole trip from the menu into a level made
// with the mouse and a finger, the same trip with a pad and the keys, and the rating prompt.
// Scenes come from the game's own scene files; the levels are tiny stand-in roads.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "content/menu/MenuScenes.h"
#include "customisation/CarPaintPictures.h"
#include "game/FlowRig.h"
#include "game/Levels.h"
#include "game/MenuManager.h"
#include "game/PlayGame.h"
#include "game/ScrollSnapBase.h"
#include "platform/app/PlatformAppServices.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Outline.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiSystem.h"
#include "support/TestSupport.h"
#include "vehicle/RavoVehicleController.h"

namespace sky {
namespace {

using test::FlowRig;

/// The menu loaded in a rig whose player has finished `completed` levels.
struct MenuRig {
    // The completed count is set before the scene loads because the menu chooses its opening page
    // from it: with one level done it opens on level 2. The few frames after loading let the scene
    // start up before the menu and the carousel are looked up.
    explicit MenuRig(const std::string& name, int completed = 0, int levels = 3)
        : rig(name, levels) {
        if (completed > 0) Levels::SetCompletedLevels(rig.engine, completed);
        EXPECT_TRUE(rig.load("MainMenuScene"));
        rig.frames(3);
        menu = rig.engine.findObjectOfType<MenuManager>();
        carousel = rig.engine.findObjectOfType<ScrollSnapBase>(true);
    }
    // The path runs from the Canvas, as in "MainPanel/Levels". It gives null when the canvas or a
    // part of the path is missing, so tests that dereference the result directly rely on the path
    // being right.
    GameObject* object(std::string_view path) const {
        GameObject* canvas = rig.engine.find("Canvas");
        Transform* t = canvas ? canvas->transform().find(path) : nullptr;
        return t ? &t->gameObject() : nullptr;
    }
    /// Frames until the carousel rests on a page.
    void settle() {
        // Waits at most 600 frames, then runs one more, so that the checks see the carousel and
        // its play button after the movement has ended.
        rig.until([&] { return !carousel->isMoving(); }, 600);
        rig.frames(1);
    }
    // Pages run against the level numbers: page 59 is level 1, page 57 is level 3 and page 0 is
    // level 60, so page p shows level 60 - p. The index is not checked here and must lie in 0 to
    // 59.
    GameObject& entry(int p) const {
        return *carousel->ChildObjects[static_cast<std::size_t>(p)].get();
    }
    // Inactive entries have to give their label too: on a fresh install entry 0 is switched off
    // and must still read LEVEL 60.
    Text& label(int p) const { return *entry(p).getComponentInChildren<Text>(true); }
    Button& play() const { return *carousel->play.get(); }

    // ---- a pointer, in UI screen pixels (bottom-left origin) --------------------------
    static glm::vec2 window(Vec2 screen) { return {screen.x, 720.0f - screen.y}; }
    // The result counts y upwards from the bottom, while injected events count it down from the
    // top of a 720-pixel window. Pass it through window() before injecting it: a y of 700 here is
    // 20 there. The object must have a RectTransform.
    static Vec2 centre(const GameObject& o) {
        return o.getComponent<RectTransform>()->screenRect().center();
    }
    // The press and the release fall in separate frames, so the UI sees each one happen. The point
    // is worked out once, which keeps the release where the press was even if the widget moves in
    // between. Two frames have run when this returns.
    void click(const GameObject& o) {
        const glm::vec2 at = window(centre(o));
        rig.input->injectMouseMove(at);
        rig.input->injectMouseButton(0, true, at);
        rig.frames(1);
        rig.input->injectMouseButton(0, false, at);
        rig.frames(1);
    }
    /// A finger drag of `by` screen pixels, in `steps` moves a frame apart.
    void drag(Vec2 from, Vec2 by, int steps) {
        // The number of steps sets the speed, as each move takes one frame: the same distance is a
        // flick in 2 steps and a slow push in 40.
        rig.input->injectTouch(0, TouchAction::Down, window(from));
        rig.frames(1);
        for (int i = 1; i <= steps; ++i) {
            // The cast keeps the division in floating point; between integers i / steps would be 0
            // until the last move. With 6 steps, the third puts the finger exactly halfway.
            rig.input->injectTouch(0, TouchAction::Move,
                                   window(from + by * (static_cast<float>(i) / steps)));
            rig.frames(1);
        }
        // Lifted at the point of the last move with no pause, so the finger is let go at the speed
        // of the drag, which is what tells a flick from a push.
        rig.input->injectTouch(0, TouchAction::Up, window(from + by));
        rig.frames(1);
    }
    // Also presses pad buttons, which have key codes of their own. The key is down for one frame
    // and up for the next, so two calls in a row make two separate presses.
    void key(KeyCode k) {
        rig.input->injectKey(k, true);
        rig.frames(1);
        rig.input->injectKey(k, false);
        rig.frames(1);
    }
    /// Screen pixels of one carousel entry: 100 units, shown larger by the viewport.
    float entryPixels() const {
        // The viewport's height in pixels over its height in units is the scale: 300 units drawn
        // 400 pixels high would make an entry about 133 pixels. Drags are given as parts of this,
        // so they do not depend on how the canvas is scaled.
        const RectTransform* viewport = carousel->content->parentRect();
        return viewport->screenRect().height() / viewport->rect().height() * 100.0f;
    }

    // The two pointers below refer to objects of the menu scene. Once a level has replaced it, go
    // on with the rig alone, as the trips below do.
    FlowRig rig;
    MenuManager* menu = nullptr;
    ScrollSnapBase* carousel = nullptr;
};

// Alpha is compared as well, because it is all that sets a neighbour's white text apart from the
// middle one's.
void expectColor(const Color& c, const Color& want, const std::string& what) {
    EXPECT_NEAR(c.r, want.r, 1e-4f) << what;
    EXPECT_NEAR(c.g, want.g, 1e-4f) << what;
    EXPECT_NEAR(c.b, want.b, 1e-4f) << what;
    EXPECT_NEAR(c.a, want.a, 1e-4f) << what;
}

// ---- the carousel ----------------------------------------------------------------------

TEST(Carousel, TheMiddleEntryComesFromTheContentOffsetRoundingHalvesToEven) {
    struct Case {
        float top;
        int expected;
    };
    // Entries are 100 units apart, so the answer is 59 less the rounded value of -top / 100, kept
    // within the list. For -150 that is 1.5, rounded to 2, giving 57; for -250 it is 2.5, also
    // rounded to 2, giving 57 again. Rounding has to come before the subtraction: 58.5 rounded to
    // even would give 58 for -50, not 59. The last two tops do not fit an int, so they must be
    // limited before any conversion.
    const Case cases[] = {
        {0.0f, 59},     {120.0f, 59},  {-49.0f, 59},   {-50.0f, 59},  {-51.0f, 58},
        {-150.0f, 57},  {-250.0f, 57}, {-350.0f, 55},  {-5900.0f, 0}, {-5950.0f, 0},
        {-10000.0f, 0}, {-1e30f, 0},   {-INFINITY, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScrollSnapBase::middleEntry(c.top, 60), c.expected) << "top " << c.top;
    // Here 0 - 1 would be -1, so the lower limit has to hold for the shortest list as well.
    EXPECT_EQ(ScrollSnapBase::middleEntry(-100.0f, 1), 0) << "a one-entry list stays on it";
}

TEST(Carousel, AFreshInstallOpensOnLevelOneWhiteOutlinedWithALivePlayButton) {
    MenuRig m("carousel-fresh");
    ASSERT_NE(m.carousel, nullptr);
    // Stops the test here if the list is short, since the entries are indexed up to 59 below.
    ASSERT_EQ(m.carousel->ChildObjects.size(), 60u);
    EXPECT_EQ(m.carousel->StartingScreen, 59);
    EXPECT_EQ(m.carousel->prostredni, 59);
    EXPECT_FLOAT_EQ(m.carousel->top, 0.0f);
    EXPECT_EQ(m.label(59).text(), "LEVEL 1");
    EXPECT_EQ(m.label(0).text(), "LEVEL 60");
    expectColor(m.label(59).color, Color(1, 1, 1, 1), "middle text");
    expectColor(m.label(59).getComponent<Outline>()->effectColor, Color(0, 0, 0, 1), "outline");
    expectColor(m.label(58).color, Color(1, 1, 1, 0.5f), "neighbour text");
    expectColor(m.label(58).getComponent<Outline>()->effectColor, Color(0, 0, 0, 0), "neighbour");
    // Level 1 is the last page, so it has a neighbour on one side only. Pages 58 and 59 stay on
    // and the other 58 are switched off.
    for (int p = 0; p < 58; ++p) EXPECT_FALSE(m.entry(p).activeSelf()) << "entry " << p;
    EXPECT_TRUE(m.play().enabled());
    EXPECT_EQ(m.play().getComponent<Animator>()->currentStateName(), "FloatingBtn");
    expectColor(m.play().getComponent<UiImage>()->color, m.carousel->on, "play tint");
    // Level 2 below is locked and says so.
    EXPECT_TRUE(m.entry(58).transform().find("Lock")->gameObject().activeSelf());
    EXPECT_FALSE(m.entry(59).transform().find("Lock")->gameObject().activeSelf());
}

TEST(Carousel, LevelThreeWithOneCompletedIsGreyAndItsPlayButtonDead) {
    MenuRig m("carousel-locked", 1);
    EXPECT_EQ(m.carousel->prostredni, 58) << "opens on level 2, the next to play";
    // Page 57 is level 3. With one level done, level 2 is the furthest that may be played, so this
    // page can be looked at but not started.
    m.carousel->GoToScreen(57);
    m.settle();
    EXPECT_EQ(m.carousel->prostredni, 57);
    // Two entries away from page 59, at 100 units each.
    EXPECT_FLOAT_EQ(m.carousel->top, -200.0f);
    expectColor(m.label(57).color, Color(0.7f, 0.7f, 0.7f, 1), "locked middle text");
    EXPECT_FALSE(m.play().enabled());
    EXPECT_EQ(m.play().getComponent<Animator>()->currentStateName(), "Idle");
    expectColor(m.play().getComponent<UiImage>()->color, m.carousel->off, "play tint");
    // The level panel has to be in front first. Behind the main panel it takes no clicks at all,
    // and the dead button would pass this test without being tried.
    m.menu->ShowLevelSelect();
    m.rig.frames(2);
    m.click(m.play().gameObject());
    // Time enough for a wrongly started zoom-out to show, either as a change of scene or in the
    // button's animation state.
    m.rig.frames(60);
    EXPECT_EQ(m.rig.scene(), "MainMenuScene") << "a dead play button takes no click";
    EXPECT_NE(m.play().getComponent<Animator>()->currentStateName(), "ZoomOutLevels");
}

TEST(Carousel, WithEveryLevelDoneTheDefaultPageIsIgnoredAndLevelSixtyRestsInTheMiddle) {
    MenuRig m("carousel-all", Levels::NUMBER_OF_LEVELS);
    // The opening page goes down by one for each finished level, from 59 with none done, so sixty
    // levels give -1, which is no page. The list must still come to rest on a real one, page 0.
    EXPECT_EQ(m.carousel->StartingScreen, -1);
    m.settle();
    EXPECT_EQ(m.carousel->prostredni, 0);
    EXPECT_EQ(m.label(0).text(), "LEVEL 60");
    EXPECT_TRUE(m.play().enabled());
}

TEST(Carousel, AfterTheZoomOutStartsScrollingRestylesEntriesButLeavesThePlayButton) {
    MenuRig m("carousel-zoom", 1);
    // From here on the play button must keep its look: a later restyle would put it back to Idle
    // and cut off the zoom-out that leads into the level.
    m.carousel->StartZoomOut();
    EXPECT_FALSE(m.carousel->enableChanges);
    EXPECT_EQ(m.play().getComponent<Animator>()->currentStateName(), "ZoomOutLevels");
    m.carousel->GoToScreen(50);  // a locked level
    // Looked at after a few frames rather than at rest, because the button has to hold while the
    // entries are passing under it.
    m.rig.frames(5);
    EXPECT_LT(m.carousel->prostredni, 58) << "the entries still follow";
    EXPECT_TRUE(m.play().enabled());
    EXPECT_EQ(m.play().getComponent<Animator>()->currentStateName(), "ZoomOutLevels");
    expectColor(m.play().getComponent<UiImage>()->color, m.carousel->on, "play tint");
}

// ---- the panels and the back key --------------------------------------------------------

TEST(Menu, ThePanelsSwitchAndTheLevelSelectStaysAwakeButHiddenBehindTheMainPanel) {
    MenuRig m("menu-panels");
    GameObject* main = m.menu->menuElements.get();
    GameObject* levels = m.menu->levelSelectElements.get();
    GameObject* settings = m.menu->settingsElements.get();
    GameObject* paint = m.menu->paintElements.get();
    ASSERT_TRUE(main && levels && settings && paint);
    // One letter for each panel that is active, in the order main, levels, settings, paint, and a
    // dash for one that is not. "ML--" is the main panel with the level select active behind it.
    auto shown = [&] {
        return std::string(main->activeSelf() ? "M" : "-") + (levels->activeSelf() ? "L" : "-") +
               (settings->activeSelf() ? "S" : "-") + (paint->activeSelf() ? "P" : "-");
    };
    EXPECT_EQ(shown(), "ML--");
    EXPECT_FALSE(m.menu->levelSelectShown);
    // The level select is hidden through its canvas group, not switched off: it is fully
    // transparent and lets clicks through to what lies around it. Both values have to change
    // together, or an unseen panel would catch the clicks.
    EXPECT_EQ(m.menu->cgLevels->alpha, 0.0f);
    EXPECT_FALSE(m.menu->cgLevels->blocksRaycasts);

    m.click(*m.object("MainPanel/Levels"));
    EXPECT_EQ(shown(), "-L--");
    EXPECT_TRUE(m.menu->levelSelectShown);
    EXPECT_EQ(m.menu->cgLevels->alpha, 1.0f);
    EXPECT_TRUE(m.menu->cgLevels->blocksRaycasts);

    m.click(*m.object("LevelSelectPanel/Back"));
    EXPECT_EQ(shown(), "ML--");
    m.click(*m.object("MainPanel/Settings"));
    EXPECT_EQ(shown(), "--S-");
    m.click(*m.object("SettingsPanel/Back"));
    m.click(*m.object("MainPanel/Paint"));
    EXPECT_EQ(shown(), "---P");
    EXPECT_FALSE(m.menu->levelSelectShown);
    // From one side panel straight to the other (a shortcut a later screen may add): never
    // both at once.
    m.menu->ShowSettings();
    EXPECT_EQ(shown(), "--S-");
    m.menu->ShowPaint();
    EXPECT_EQ(shown(), "---P");

    // Called with only the paint panel showing, yet all four groups must stop taking clicks, so
    // that no panel can be used whichever one is in front.
    m.menu->BlockUIInteraction();
    for (CanvasGroup* g : {m.menu->cgMenu.get(), m.menu->cgLevels.get(), m.menu->cgSettings.get(),
                           m.menu->cgPaint.get()})
        EXPECT_FALSE(g->blocksRaycasts);
}

TEST(Menu, TheBackKeyQuitsOnAndroidAndElsewhereOnlyStepsBackFromASidePanel) {
    {
        // The block ends this rig before the second one is made, so the two engines never exist
        // together.
        MenuRig m("menu-back-desktop");
        m.menu->ShowSettings();
        m.key(KeyCode::Escape);
        EXPECT_TRUE(m.menu->menuElements->activeSelf()) << "back to the main panel";
        // The second press comes with the main panel already in front, where there is nothing left
        // to step back from. Off Android it must do nothing.
        m.key(KeyCode::Escape);
        EXPECT_FALSE(m.rig.engine.quitRequested());
    }
    MenuRig m("menu-back-android");
    // Set before the key goes down. The same press on the same main panel that did nothing above
    // now asks the engine to quit.
    m.rig.app->setPlatform(RuntimePlatform::Android);
    m.key(KeyCode::Escape);
    EXPECT_TRUE(m.rig.engine.quitRequested());
}

TEST(Menu, PlayRunsTheContinueFadeWhoseEndPlaysTheNextUnfinishedLevel) {
    MenuRig m("menu-continue", 1);
    // The click itself runs two frames, so the checks after it see the fade under way with the
    // menu still loaded. Only the end of the fade may load the level, and with one level done that
    // is level 2.
    m.click(*m.object("MainPanel/Continue"));
    EXPECT_EQ(m.menu->menuElements->getComponent<Animator>()->currentStateName(), "Continue");
    EXPECT_FALSE(m.menu->cgMenu->blocksRaycasts) << "no second press during the fade";
    EXPECT_EQ(m.rig.scene(), "MainMenuScene");
    ASSERT_TRUE(m.rig.until([&] { return m.rig.scene() == "Level2"; }, 120));
}

// ---- whole trips --------------------------------------------------------------------------

TEST(MenuFlow, WithTheMouseAndAFingerFromTheMenuIntoLevelTwo) {
    MenuRig m("menu-pointer-trip", 1);
    m.click(*m.object("MainPanel/Levels"));
    ASSERT_TRUE(m.menu->levelSelectShown);
    // It opens on level 2 (one level done); drag back to level 1 and on again to level 2.
    EXPECT_EQ(m.carousel->prostredni, 58);
    // Taken once and used for every drag: the content moves inside the carousel while the
    // carousel's own rectangle stays in place.
    const Vec2 middle = MenuRig::centre(m.carousel->gameObject());
    // A negative y is downwards here. One entry's height brings the offset from -100 up to 0,
    // which is page 59.
    m.drag(middle, Vec2(0.0f, -m.entryPixels()), 6);  // content down: the level above
    m.settle();
    EXPECT_EQ(m.carousel->prostredni, 59);
    EXPECT_EQ(m.label(59).text(), "LEVEL 1");
    // Half an entry and a little more is enough: the view snaps to the nearer entry.
    m.drag(middle, Vec2(0.0f, m.entryPixels() * 0.6f), 6);
    m.settle();
    ASSERT_EQ(m.carousel->prostredni, 58);
    // Exactly one entry from the top, so the view has snapped to the page and not stopped where
    // the finger left it, at 0.6 of an entry.
    EXPECT_FLOAT_EQ(m.carousel->top, -100.0f);
    // A slow short push springs back; a quick flick as short turns one entry.
    m.drag(middle, Vec2(0.0f, m.entryPixels() * 0.4f), 40);
    m.settle();
    EXPECT_EQ(m.carousel->prostredni, 58);
    // The same 0.4 of an entry as the slow push, but in 2 frames in place of 40, so twenty times
    // as fast. The distance alone would spring back; the speed is what turns the page.
    m.drag(middle, Vec2(0.0f, m.entryPixels() * 0.4f), 2);
    m.settle();
    EXPECT_EQ(m.carousel->prostredni, 57);
    // A flick the other way returns to level 2. The test needs that as well, because the play
    // button is dead on level 3.
    m.drag(middle, Vec2(0.0f, -m.entryPixels() * 0.4f), 2);
    m.settle();
    ASSERT_EQ(m.carousel->prostredni, 58);
    EXPECT_TRUE(m.play().enabled());

    m.click(m.play().gameObject());
    EXPECT_EQ(m.play().getComponent<Animator>()->currentStateName(), "ZoomOutLevels");
    EXPECT_EQ(m.rig.scene(), "MainMenuScene") << "the level waits for the zoom-out";
    ASSERT_TRUE(m.rig.until([&] { return m.rig.scene() == "Level2"; }, 120));
}

TEST(MenuFlow, WithAPadFromTheMenuIntoLevelTwoAndTheFocusAlwaysShown) {
    MenuRig m("menu-pad-trip", 1);
    UiSystem& ui = *m.rig.ui;
    EXPECT_TRUE(ui.keyboardNavigation);
    EXPECT_EQ(ui.selectedGameObject(), m.object("MainPanel/Continue")) << "focus starts on PLAY";
    EXPECT_TRUE(ui.focusVisible());
    GameObject* frame = m.object("FocusFrame");
    // One more frame for the focus frame to be placed around the widget that has the focus.
    m.rig.frames(1);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->getComponent<UiImage>()->enabled());
    const UiRect ring = frame->getComponent<RectTransform>()->screenRect();
    EXPECT_TRUE(ring.contains(MenuRig::centre(*m.object("MainPanel/Continue"))));

    m.key(KeyCode::JoystickButton12);  // d-pad down
    EXPECT_EQ(ui.selectedGameObject(), m.object("MainPanel/Levels"));
    m.key(KeyCode::JoystickButton0);  // A
    ASSERT_TRUE(m.menu->levelSelectShown);
    EXPECT_EQ(ui.selectedGameObject(), &m.carousel->gameObject()) << "the carousel has the focus";
    EXPECT_EQ(m.carousel->prostredni, 58);

    // Down to level 3, locked: the play button dies, the focus stays, A does nothing.
    m.key(KeyCode::DownArrow);
    m.settle();
    EXPECT_EQ(m.carousel->prostredni, 57);
    EXPECT_FALSE(m.play().enabled());
    // The button that has just gone dead must not draw the focus to itself or lose it, or the pad
    // could no longer scroll away from the locked level.
    EXPECT_EQ(ui.selectedGameObject(), &m.carousel->gameObject());
    // With the focus on the carousel, A starts the level in the middle, as it does at the end of
    // this trip. On a locked one it must start nothing, even after the wait.
    m.key(KeyCode::JoystickButton0);
    m.rig.frames(40);
    EXPECT_NE(m.play().getComponent<Animator>()->currentStateName(), "ZoomOutLevels");
    m.key(KeyCode::UpArrow);
    m.settle();
    EXPECT_EQ(m.carousel->prostredni, 58);

    // The stick pushed up turns one entry up (level 1), once, however long it is held
    // within the first moment; d-pad down comes back.
    m.rig.input->injectGamepadAxis(0, GamepadAxis::LeftY, -1.0f);
    m.rig.frames(10);
    // An injected axis has to be let go by hand. Left at -1 it would go on pushing upwards against
    // the d-pad press that follows.
    m.rig.input->injectGamepadAxis(0, GamepadAxis::LeftY, 0.0f);
    m.settle();
    EXPECT_EQ(m.carousel->prostredni, 59);
    m.key(KeyCode::JoystickButton12);
    m.settle();
    EXPECT_EQ(m.carousel->prostredni, 58);

    m.key(KeyCode::JoystickButton0);
    ASSERT_TRUE(m.rig.until([&] { return m.rig.scene() == "Level2"; }, 120));
    EXPECT_FALSE(ui.keyboardNavigation) << "the level drives with the arrows again";
}

TEST(MenuFlow, TheKeysReachEveryControlOfEveryPanel) {
    MenuRig m("menu-reach");
    UiSystem& ui = *m.rig.ui;
    // Pairs the method that opens a panel with the member that holds it, so one loop can go
    // through all four. A new panel needs a line in the table below to be covered.
    struct PanelCase {
        void (MenuManager::*show)();
        Ref<GameObject> MenuManager::*root;
    };
    const PanelCase panels[] = {
        {&MenuManager::ShowMainMenu, &MenuManager::menuElements},
        {&MenuManager::ShowLevelSelect, &MenuManager::levelSelectElements},
        {&MenuManager::ShowSettings, &MenuManager::settingsElements},
        {&MenuManager::ShowPaint, &MenuManager::paintElements},
    };
    // The panels are opened one after another on the same menu, without a step back to the main
    // panel in between, so each one has to take the focus over from the one before.
    for (const PanelCase& p : panels) {
        (m.menu->*p.show)();
        m.rig.frames(2);
        GameObject* root = (m.menu->*p.root).get();
        // Every widget the panel shows a pointer, found from the panel's focus by moves.
        std::set<GameObject*> wanted;
        // Only widgets that can be used now and take part in navigation are wanted, so a disabled
        // one is not reported as out of reach.
        for (Selectable* s : root->getComponentsInChildren<Selectable>())
            if (s->isInteractable() && s->navigable) wanted.insert(&s->gameObject());
        ASSERT_NE(ui.selectedGameObject(), nullptr) << root->name();
        std::set<GameObject*> seen{ui.selectedGameObject()};
        std::deque<GameObject*> todo{ui.selectedGameObject()};
        // A breadth-first search over the four moves. Insertion into the set reports whether a
        // widget is new, and only new ones are queued. Moves that lead back, such as right from A
        // to B and left from B to A, therefore cannot keep the loop running.
        while (!todo.empty()) {
            GameObject* at = todo.front();
            todo.pop_front();
            for (MoveDirection d : {MoveDirection::Left, MoveDirection::Right, MoveDirection::Up,
                                    MoveDirection::Down})
                if (GameObject* next = ui.findSelectable(at, d); next && seen.insert(next).second)
                    todo.push_back(next);
        }
        for (GameObject* w : wanted)
            EXPECT_TRUE(seen.count(w)) << root->name() << ": " << w->name() << " is out of reach";
        // Guards the loop above, which would pass without checking anything if the panel had given
        // no widgets.
        EXPECT_GE(wanted.size(), 2u) << root->name();
    }
}

// ---- the scene files --------------------------------------------------------------------

TEST(MenuScenes, ComponentsOfAbsentSubsystemsAreLeftOutAndTheRestLoads) {
    FlowRig rig("menu-unknown", 1);
    const std::string dir = test::tempDir("menu-unknown-files");
    const std::string good = dir + "/menu.json";
    // Has one unknown component beside a known one and another on a child, to show that leaving
    // one out costs neither its object, nor the components next to it, nor the children.
    std::ofstream(good) << R"({"objects": [
        {"name": "Panel", "components": [{"type": "CanvasGroup"}, {"type": "NotYetBuilt"}],
         "children": [{"name": "Inner", "components": [{"type": "AlsoMissing", "fields": {"x": 1}}]}]}]})";
    std::vector<std::string> warnings;
    ASSERT_TRUE(loadMenuSceneFile(rig.engine, good, &warnings));
    GameObject* panel = rig.engine.find("Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_NE(panel->getComponent<CanvasGroup>(), nullptr);
    // Exactly one warning for each component left out, in the order of the file. The ASSERT also
    // protects the two index accesses below.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("/objects/0/components/1: component type \"NotYetBuilt\" is not in "
                               "this build; left out"),
              std::string::npos)
        << warnings[0];
    EXPECT_NE(warnings[1].find("/objects/0/children/0/components/0"), std::string::npos);

    // Anything else still fails the load, naming the file.
    const std::string bad = dir + "/bad.json";
    std::ofstream(bad)
        << R"({"objects": [{"name": "X", "components": [{"type": "Text", "fields": {"fontSize": "big"}}]}]})";
    // Started after the good load, so what it holds comes from the failing ones. The type Text is
    // known here and it is the field's value that is wrong, which must not be passed over as an
    // absent component is.
    LogCapture log;
    EXPECT_FALSE(loadMenuSceneFile(rig.engine, bad));
    EXPECT_TRUE(log.contains(LogLevel::Error, "bad.json"));
    EXPECT_FALSE(loadMenuSceneFile(rig.engine, dir + "/absent.json"));
}

// ---- the rating prompt ------------------------------------------------------------------

TEST(RatePrompt, RateOpensTheStorePageEachTimeAndContinuePlaysTheNextUnfinishedLevel) {
    FlowRig rig("rate-prompt", 11);
    std::vector<std::string> opened;
    // Records the address in place of opening a browser and reports success.
    rig.app->setUrlOpener([&](const std::string& url, std::string&) {
        opened.push_back(url);
        return true;
    });
    // Ten finished levels are what brings up the prompt: asking for the next level leads to
    // RateScene first and not to Level11. The rig is made with 11 levels so that there is one to
    // go on to.
    Levels::SetCompletedLevels(rig.engine, 10);
    PlayGame::PlayLastAvailableLevel(rig.engine);
    rig.frames(1);
    ASSERT_EQ(rig.scene(), "RateScene");
    rig.frames(2);
    GameObject* canvas = rig.engine.find("Canvas");
    ASSERT_NE(canvas, nullptr);
    Button* rate = canvas->transform().find("Card/Rate")->gameObject().getComponent<Button>();
    Button* go = canvas->transform().find("Card/Continue")->gameObject().getComponent<Button>();
    ASSERT_TRUE(rate && go);
    // With game time standing still, the short wait before the page opens and the one before the
    // level loads have to run on unscaled time, or neither would ever end.
    rig.engine.setTimeScale(0.0f);  // as a finish screen leaves it
    rate->press();
    rig.frames(2);
    EXPECT_TRUE(opened.empty()) << "a moment passes first";
    rig.frames(10);
    // Pressed again once the first wait is over. Two addresses have to be recorded in the end, so
    // the button must not go dead after its first use.
    rate->press();
    rig.frames(12);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].rfind("https://", 0), 0u) << opened[0];
    EXPECT_EQ(rig.scene(), "RateScene") << "the prompt stays up";
    // The count is still ten, the same that led to the prompt, yet this has to go on to level 11
    // and not show the prompt again.
    go->press();
    ASSERT_TRUE(rig.until([&] { return rig.scene() == "Level11"; }, 60));
}

// The swatch chosen in the menu's paint panel is the paint of the car in the next level.
TEST(MenuFlow, SwatchSevenChosenInTheMenuPaintsTheCarInTheLevel) {
    MenuRig m("menu-paint-trip", 1);
    m.click(*m.object("MainPanel/Paint"));
    GameObject* swatch = m.object("PaintPanel/Card/Swatch7");
    ASSERT_NE(swatch, nullptr);
    m.click(*swatch);
    // The card shows the picture of the car in the chosen paint, not a blank panel.
    GameObject* preview = m.object("PaintPanel/Card/CarPreviewCard/CarPreview");
    ASSERT_NE(preview, nullptr);
    // The pictures are numbered like the swatches, so number 7 has to be the one on the card.
    // Comparing the texture itself also rules out a picture of another paint.
    const auto& pictures = CarPaintPictures::pictures(m.rig.engine);
    EXPECT_EQ(preview->getComponent<UiImage>()->sprite.texture, pictures[7].texture);
    // The Continue button belongs to the main panel, so the trip has to go back there before it
    // can be clicked.
    m.click(*m.object("PaintPanel/Back"));
    m.click(*m.object("MainPanel/Continue"));
    ASSERT_TRUE(m.rig.until([&] { return m.rig.scene() == "Level2"; }, 120));
    m.rig.frames(2);
    const Color want(1.0f, 63.0f / 255.0f, 61.0f / 255.0f, 1.0f);
    ASSERT_NE(m.rig.level.car, nullptr);
    bool painted = false;
    for (MeshRenderer* r : m.rig.level.car->gameObject().getComponentsInChildren<MeshRenderer>()) {
        const auto& mats = r->materials();
        // Slot 8 is read below, so a renderer needs at least nine materials. Those with fewer are
        // passed over as not being the painted body.
        if (mats.size() < 9) continue;
        for (std::size_t slot : {std::size_t{4}, std::size_t{8}}) {
            const Color c = mats[slot]->color();
            EXPECT_NEAR(c.r, want.r, 1e-3f);
            EXPECT_NEAR(c.g, want.g, 1e-3f);
            EXPECT_NEAR(c.b, want.b, 1e-3f);
        }
        painted = true;
    }
    // Without this, a car whose renderers were all passed over would go through the loop unchecked
    // and the test would still succeed.
    EXPECT_TRUE(painted) << "no body renderer with the paint slots";
}

}  // namespace
}  // namespace sky
