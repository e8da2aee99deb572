// Moving the focus with keys and a pad: the nearest widget in the direction pressed, only
// widgets a player can see and use, Enter pressing the focused button, widgets that use a
// move for themselves (a slider steps, a page view turns), a text field keeping its caret
// keys while it is edited, the focus frame that follows, and all of it off unless a screen
// asks for it.
#include <gtest/gtest.h>

#include <string>

#include "UiTestScene.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/FocusHighlight.h"
#include "platform/ui/InputField.h"
#include "platform/ui/PagedScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiNavigation.h"

namespace sky {
namespace {

/// Three buttons in a row over two in a row:   A B C
///                                              D   E
struct Grid {
    test::UiScene s;
    // The scene's objects own these buttons; the fixture only points at them, and each is named
    // after its letter so a test can compare names.
    Button *a, *b, *c, *d, *e;
    // Counted in the order a to e, so clicks[1] belongs to B.
    int clicks[5] = {};

    // The click listeners capture this, so a Grid has to stay where it was built: a copied or
    // moved one would leave them counting into the old object. One frame runs before a test sends
    // its first key.
    Grid() {
        a = &button("A", Vec2(500, 700));
        b = &button("B", Vec2(900, 700));
        c = &button("C", Vec2(1300, 700));
        d = &button("D", Vec2(480, 400));
        e = &button("E", Vec2(1300, 380));
        Button* all[] = {a, b, c, d, e};
        for (int i = 0; i < 5; ++i) all[i]->onClick.addListener([this, i] { ++clicks[i]; });
        s.ui.keyboardNavigation = true;
        test::runFrames(s.engine, 1);
    }
    Button& button(const std::string& name, Vec2 centre) {
        UiImage& img = s.image(name, nullptr, centre, Vec2(200, 100));
        return img.gameObject().addComponent<Button>();
    }
    GameObject* selected() const { return s.ui.selectedGameObject(); }
    // Processes the key at once without running a frame, so focus and values can be checked right
    // after it. Whatever is updated per frame, such as the focus frame, still needs runFrames.
    void key(UiKey k) {
        s.ui.injectKey(k);
        s.ui.processEvents();
    }
};

TEST(FocusNavigation, TheFocusGoesToTheNearestWidgetThatWayAndStaysAtTheEdge) {
    Grid g;
    g.key(UiKey::Down);
    EXPECT_EQ(g.selected(), &g.a->gameObject()) << "the first move picks the top-left widget";
    struct Step {
        UiKey key;
        const char* to;
    };
    // Nearest is not plain centre distance. Right from D (480, 400) reaches E, 820 across and 20
    // down, although B is closer at 420 across and 300 up. Likewise Left from A stays put: D's
    // centre is 20 further left, but 300 below.
    const Step path[] = {
        {UiKey::Right, "B"}, {UiKey::Right, "C"}, {UiKey::Right, "C"}, {UiKey::Down, "E"},
        {UiKey::Left, "D"},  {UiKey::Up, "A"},    {UiKey::Up, "A"},    {UiKey::Left, "A"},
        {UiKey::Down, "D"},  {UiKey::Right, "E"}, {UiKey::Up, "C"},
    };
    for (const Step& s : path) {
        g.key(s.key);
        // Stops the test before a null selection is dereferenced for its name.
        ASSERT_NE(g.selected(), nullptr);
        EXPECT_EQ(g.selected()->name(), s.to);
    }
}

TEST(FocusNavigation, HiddenDeafAndDeadWidgetsAreSkipped) {
    Grid g;
    // Each button is ruled out by a different means: B by its own interactable flag, C by a group
    // with zero alpha, and later E by a group that stays visible but blocks no raycasts.
    g.b->setInteractable(false);
    g.c->gameObject().addComponent<CanvasGroup>().alpha = 0.0f;
    g.a->select();
    g.key(UiKey::Right);
    EXPECT_EQ(g.selected(), &g.e->gameObject()) << "B is dead, C invisible: E is the one right";
    g.e->gameObject().addComponent<CanvasGroup>().blocksRaycasts = false;
    g.d->select();
    g.key(UiKey::Right);
    EXPECT_EQ(g.selected(), &g.d->gameObject()) << "nothing usable right of D";
}

TEST(FocusNavigation, AWidgetMarkedNotNavigableIsPassedOver) {
    Grid g;
    // B stays visible and interactable here, so the flag alone makes the focus jump from A to C.
    g.b->navigable = false;  // pressed through something else, as a carousel's play button
    g.a->select();
    g.key(UiKey::Right);
    EXPECT_EQ(g.selected(), &g.c->gameObject());
}

TEST(FocusNavigation, EnterPressesTheFocusedButtonAndNothingMovesWhenNavigationIsOff) {
    Grid g;
    g.b->select();
    g.key(UiKey::Enter);
    EXPECT_EQ(g.clicks[1], 1);
    g.b->setInteractable(false);
    g.key(UiKey::Enter);
    EXPECT_EQ(g.clicks[1], 1) << "a dead button takes no press";

    // The switch gates the keys, not the selection: select() still puts the focus on A, but Right
    // no longer moves it and Enter no longer clicks.
    g.s.ui.keyboardNavigation = false;
    g.a->select();
    g.key(UiKey::Right);
    g.key(UiKey::Enter);
    EXPECT_EQ(g.selected(), &g.a->gameObject());
    EXPECT_EQ(g.clicks[0], 0) << "a level's driving keys never press a selected button";
}

TEST(FocusNavigation, ASliderStepsAlongItselfAndPassesTheFocusOnAcrossIt) {
    Grid g;
    // Placed straight below B and level with D and E, so Left and Right would have a neighbour to
    // go to if the slider did not take those moves itself.
    RectTransform& rt =
        g.s.rect("Slider", nullptr, Vec2(0.0f), Vec2(0.5f), Vec2(900, 400), Vec2(400, 40));
    auto& slider = rt.gameObject().addComponent<Slider>();
    // The range is set before the value, so that 2 already lies inside it.
    slider.setMinValue(0.5f);
    slider.setMaxValue(5.0f);
    slider.setValue(2.0f);
    // Starts outside the slider's range, so a match further down proves that the listener ran.
    float ended = -1.0f;
    slider.onDragEnded.addListener([&](float v) { ended = v; });
    test::runFrames(g.s.engine, 1);
    slider.select();
    g.key(UiKey::Right);
    // One step is a tenth of the range: (5 - 0.5) / 10 = 0.45, so 2 becomes 2.45.
    EXPECT_NEAR(slider.value(), 2.45f, 1e-4f);
    EXPECT_NEAR(ended, 2.45f, 1e-4f) << "a step is kept as a drag's end is";
    // Five steps are enough to get from 2.45 to the minimum; the rest push against the end, where
    // the value holds and the focus still does not leave for D.
    for (int i = 0; i < 20; ++i) g.key(UiKey::Left);
    EXPECT_FLOAT_EQ(slider.value(), 0.5f);
    g.key(UiKey::Up);
    EXPECT_EQ(g.selected(), &g.b->gameObject()) << "across the slider the focus moves on";
    g.key(UiKey::Down);
    EXPECT_EQ(g.selected(), &slider.gameObject());
    slider.setInteractable(false);  // dimmed, as the steering buttons' mode dims it
    g.b->select();
    g.key(UiKey::Down);
    // D and E do not stand in for the slider: from B they lie further sideways (420 and 400) than
    // down (300 and 320).
    EXPECT_EQ(g.selected(), &g.b->gameObject()) << "a dimmed slider is not a stop";
}

TEST(FocusNavigation, APageViewAroundTheFocusedButtonTurnsOnePageAlongItsAxis) {
    test::UiScene s;
    s.ui.keyboardNavigation = true;
    RectTransform& view =
        s.rect("View", nullptr, Vec2(0.0f), Vec2(0.5f), Vec2(960, 540), Vec2(400, 100));
    view.gameObject().addComponent<UiImage>();
    RectTransform& content = s.rect("Content", &view.transform(), Vec2(0.5f, 1.0f),
                                    Vec2(0.5f, 1.0f), Vec2(0.0f), Vec2(400, 100));
    for (int i = 0; i < 5; ++i)
        s.rect("Page" + std::to_string(i), &content.transform(), Vec2(0.5f), Vec2(0.5f), Vec2(0.0f),
               Vec2(300, 80));
    auto& pages = view.gameObject().addComponent<PagedScrollView>();
    pages.content.reset(&content);
    // Page numbers grow upwards in this layout, so Up raises the target page and Down lowers it.
    pages.layout = PageLayout::VerticalUp;
    pages.pageSize = 100.0f;
    // A middle page leaves room both ways: Down goes from 2 to 1, then two Ups go to 3.
    pages.StartingScreen = 2;
    pages.collectPages();  // it woke before it was given its content
    // Play is a child of the view but not of its content, so the view is still around the focused
    // button while the pages move separately.
    RectTransform& play = s.rect("Play", &view.transform(), Vec2(0.5f, 0.0f), Vec2(0.5f),
                                 Vec2(0, -80), Vec2(200, 60));
    play.gameObject().addComponent<UiImage>();
    auto& button = play.gameObject().addComponent<Button>();
    test::runFrames(s.engine, 2);
    button.select();
    auto key = [&](UiKey k) {
        s.ui.injectKey(k);
        s.ui.processEvents();
    };
    key(UiKey::Down);
    // The target page changes as soon as the key is processed; no frame has run to scroll the
    // content there.
    EXPECT_EQ(pages.targetPage(), 1) << "down: the page below (pages rise from page 0)";
    key(UiKey::Up);
    key(UiKey::Up);
    EXPECT_EQ(pages.targetPage(), 3);
    EXPECT_EQ(s.ui.selectedGameObject(), &play.gameObject()) << "the focus stays";
    key(UiKey::Left);
    EXPECT_EQ(pages.targetPage(), 3) << "across the pages nothing turns";
}

TEST(FocusNavigation, AnEditedFieldKeepsItsCaretKeysAndEnterStartsAndEndsTheEdit) {
    Grid g;
    RectTransform& rt =
        g.s.rect("Field", nullptr, Vec2(0.0f), Vec2(0.5f), Vec2(900, 400), Vec2(400, 80));
    rt.gameObject().addComponent<UiImage>();
    auto& field = rt.gameObject().addComponent<InputField>();
    std::string ended;
    field.onEndEdit.addListener([&](const std::string& t) { ended = t; });
    test::runFrames(g.s.engine, 1);
    field.select();
    ASSERT_TRUE(field.isFocused()) << "a field reached by the focus is edited at once";
    // The caret ends up after B, Left puts it between the two letters, and the x typed next lands
    // there, giving AxB when Enter ends the edit.
    g.s.ui.injectText("AB");
    g.key(UiKey::Left);
    EXPECT_EQ(g.selected(), &field.gameObject()) << "left moves the caret, not the focus";
    g.s.ui.injectText("x");
    g.key(UiKey::Enter);
    EXPECT_FALSE(field.isFocused());
    EXPECT_EQ(ended, "AxB");
    g.key(UiKey::Enter);
    EXPECT_TRUE(field.isFocused()) << "Enter on the focused field edits it again";
    g.key(UiKey::Up);
    EXPECT_EQ(g.selected(), &g.b->gameObject()) << "up leaves a field even while it is edited";
    EXPECT_FALSE(field.isFocused());
}

TEST(FocusNavigation, TheFocusFrameFollowsTheFocusAndHidesForAPointer) {
    Grid g;
    RectTransform& frameRect =
        g.s.rect("Frame", nullptr, Vec2(0.0f), Vec2(0.5f), Vec2(0.0f), Vec2(10.0f));
    auto& frameImage = frameRect.gameObject().addComponent<UiImage>();
    // Keeps the frame from taking pointer hits meant for the widget it surrounds.
    frameImage.raycastTarget = false;
    frameRect.gameObject().addComponent<FocusHighlight>().padding = 10.0f;
    // With nothing selected yet, the first move picks A whichever way it points, just as Down does
    // in the first test.
    g.key(UiKey::Right);  // A
    test::runFrames(g.s.engine, 1);
    EXPECT_TRUE(frameImage.enabled());
    UiRect box = frameRect.screenRect();
    const UiRect a = g.a->getComponent<RectTransform>()->screenRect();
    // The padding of 10 is added on both sides, hence 20, and is in canvas units, so it is scaled
    // before being compared with a screen rectangle.
    EXPECT_NEAR(box.width(), a.width() + 20.0f * g.s.canvas->scaleFactor(), 0.5f);
    EXPECT_NEAR(box.center().x, a.center().x, 0.5f);
    EXPECT_NEAR(box.center().y, a.center().y, 0.5f);

    g.key(UiKey::Down);  // D
    test::runFrames(g.s.engine, 1);
    box = frameRect.screenRect();
    EXPECT_NEAR(box.center().x, g.d->getComponent<RectTransform>()->screenRect().center().x, 0.5f);

    g.s.tap(g.b->getComponent<RectTransform>()->screenRect().center());
    test::runFrames(g.s.engine, 1);
    EXPECT_FALSE(frameImage.enabled()) << "a pointer user sees no frame";
    // A key move after the tap is enough to bring the frame back.
    g.key(UiKey::Left);
    test::runFrames(g.s.engine, 1);
    EXPECT_TRUE(frameImage.enabled());
}

// Builds its own scene because Grid turns navigation on itself, which would hide what the
// component does.
TEST(FocusNavigation, AUiNavigationComponentSwitchesItOnForItsScreenAndGivesTheFirstFocus) {
    test::UiScene s;
    UiImage& img = s.image("First", nullptr, Vec2(500, 500), Vec2(200, 100));
    img.gameObject().addComponent<Button>();
    EXPECT_FALSE(s.ui.keyboardNavigation);
    GameObject& screen = s.engine.createObject("Screen");
    auto& nav = screen.addComponent<UiNavigation>();
    nav.firstSelected.reset(&img.gameObject());
    test::runFrames(s.engine, 1);
    EXPECT_TRUE(s.ui.keyboardNavigation);
    EXPECT_EQ(s.ui.selectedGameObject(), &img.gameObject());
    // Deactivating the screen clears the switch immediately, with no frame in between.
    screen.setActive(false);
    EXPECT_FALSE(s.ui.keyboardNavigation);
}

}  // namespace
}  // namespace sky
