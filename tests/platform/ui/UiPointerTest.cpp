// Pointer routing: presses go to the topmost element that takes touches, releases and drags
// follow the press, and what is switched off, disabled or behind a closed panel takes nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "UiTestScene.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Slider.h"

namespace sky {
namespace {

using test::UiScene;

/// Two buttons overlapping in the middle of the screen over a full-screen backdrop image;
/// "Top" is created last, so it is drawn over "Bottom".
struct TwoButtons {
    UiScene s;
    UiImage* backdrop = nullptr;
    Button* bottom = nullptr;
    Button* top = nullptr;
    int bottomClicks = 0;
    int topClicks = 0;
    const Vec2 overlap{960.0f, 540.0f};
    const Vec2 bottomOnly{860.0f, 540.0f};

    TwoButtons() {
        backdrop = &s.image("Backdrop", nullptr, Vec2(960.0f, 540.0f), Vec2(1920.0f, 1080.0f));
        bottom = &s.image("Bottom", nullptr, Vec2(900.0f, 540.0f), Vec2(200.0f, 100.0f))
                      .gameObject()
                      .addComponent<Button>();
        top = &s.image("Top", nullptr, Vec2(1020.0f, 540.0f), Vec2(200.0f, 100.0f))
                   .gameObject()
                   .addComponent<Button>();
        bottom->onClick.addListener([this] { ++bottomClicks; });
        top->onClick.addListener([this] { ++topClicks; });
    }
};

TEST(PointerRouting, ClickReachesTopmostElementOnly) {
    TwoButtons f;
    EXPECT_EQ(f.s.ui.raycast(f.overlap), &f.top->gameObject());
    const auto all = f.s.ui.raycastAll(f.overlap);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1], &f.bottom->gameObject());
    EXPECT_EQ(all[2], &f.backdrop->gameObject());

    f.s.tap(f.overlap);
    EXPECT_EQ(f.topClicks, 1);
    EXPECT_EQ(f.bottomClicks, 0);
    f.s.tap(f.bottomOnly);
    EXPECT_EQ(f.topClicks, 1);
    EXPECT_EQ(f.bottomClicks, 1);
    // Nothing but the backdrop there.
    f.s.tap(Vec2(100.0f, 100.0f));
    EXPECT_EQ(f.topClicks + f.bottomClicks, 2);
}

struct BlockCase {
    const char* name;
    std::function<void(TwoButtons&)> change;
    int topClicks;
    int bottomClicks;  // what a tap on the overlap gives
};

class BlockedElements : public ::testing::TestWithParam<BlockCase> {};

TEST_P(BlockedElements, TakeNoClicks) {
    TwoButtons f;
    GetParam().change(f);
    f.s.tap(f.overlap);
    EXPECT_EQ(f.topClicks, GetParam().topClicks);
    EXPECT_EQ(f.bottomClicks, GetParam().bottomClicks);
}

const BlockCase kBlockCases[] = {
    // Switched off: not there at all, so the button under it is reached.
    {"inactive", [](TwoButtons& f) { f.top->gameObject().setActive(false); }, 0, 1},
    {"inactive_parent",
     [](TwoButtons& f) {
         GameObject& holder = f.s.engine.createObject("Holder", &f.s.root());
         f.top->transform().setParent(&holder.transform(), false);
         holder.setActive(false);
     },
     0, 1},
    // Not interactable: still covers what lies under it, does nothing itself.
    {"not_interactable", [](TwoButtons& f) { f.top->setInteractable(false); }, 0, 0},
    {"button_disabled", [](TwoButtons& f) { f.top->setEnabled(false); }, 0, 0},
    {"group_not_interactable",
     [](TwoButtons& f) { f.top->gameObject().addComponent<CanvasGroup>().interactable = false; }, 0,
     0},
    // A panel group that stops touch reception lets them through to what is under it.
    {"group_no_touches",
     [](TwoButtons& f) { f.top->gameObject().addComponent<CanvasGroup>().blocksRaycasts = false; },
     0, 1},
    {"parent_group_no_touches",
     [](TwoButtons& f) {
         f.s.canvas->gameObject().addComponent<CanvasGroup>().blocksRaycasts = false;
     },
     0, 0},
    {"graphic_not_target",
     [](TwoButtons& f) { f.top->getComponent<UiImage>()->raycastTarget = false; }, 0, 1},
    // A group lower down may take touches again although its parent's group does not.
    {"group_ignores_parent",
     [](TwoButtons& f) {
         f.s.canvas->gameObject().addComponent<CanvasGroup>().blocksRaycasts = false;
         auto& g = f.top->gameObject().addComponent<CanvasGroup>();
         g.ignoreParentGroups = true;
     },
     1, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, BlockedElements, ::testing::ValuesIn(kBlockCases),
                         [](const auto& info) { return std::string(info.param.name); });

void PrintTo(const BlockCase& c, std::ostream* os) {
    *os << c.name;
}

TEST(PointerRouting, ReplacedClickEventDropsOldListeners) {
    TwoButtons f;
    int fresh = 0;
    f.top->onClick = {};
    f.top->onClick.addListener([&] { ++fresh; });
    f.s.tap(f.overlap);
    EXPECT_EQ(fresh, 1);
    EXPECT_EQ(f.topClicks, 0);
    EXPECT_EQ(f.top->onClick.listenerCount(), 1);

    // Replaced from inside its own click: this click still finishes, the next sees only the new.
    int later = 0;
    f.top->onClick.addListener([&] {
        f.top->onClick = {};
        f.top->onClick.addListener([&] { ++later; });
    });
    f.s.tap(f.overlap);
    EXPECT_EQ(fresh, 2);
    f.s.tap(f.overlap);
    EXPECT_EQ(fresh, 2);
    EXPECT_EQ(later, 1);
}

TEST(PointerRouting, ReleaseAndDragGoToThePressedElement) {
    UiScene s;
    UiImage& wheel = s.image("Wheel", nullptr, Vec2(300.0f, 300.0f), Vec2(200.0f));
    UiImage& other = s.image("Other", nullptr, Vec2(800.0f, 300.0f), Vec2(200.0f));
    std::vector<std::string> log;
    auto& trigger = wheel.gameObject().addComponent<EventTrigger>();
    trigger.add(EventTriggerType::PointerDown).addListener([&](PointerEventData&) {
        log.push_back("down");
    });
    trigger.add(EventTriggerType::Drag).addListener([&](PointerEventData& e) {
        log.push_back("drag " + std::to_string(static_cast<int>(e.position.x)));
    });
    trigger.add(EventTriggerType::PointerUp).addListener([&](PointerEventData&) {
        log.push_back("up");
    });
    int otherEvents = 0;
    auto& otherTrigger = other.gameObject().addComponent<EventTrigger>();
    for (auto type : {EventTriggerType::PointerDown, EventTriggerType::PointerUp,
                      EventTriggerType::Drag, EventTriggerType::PointerClick})
        otherTrigger.add(type).addListener([&](PointerEventData&) { ++otherEvents; });

    s.press(Vec2(300.0f, 300.0f));
    s.move(Vec2(305.0f, 300.0f));  // under the drag threshold: no drag yet
    s.move(Vec2(600.0f, 300.0f));  // off the wheel, still its drag
    s.move(Vec2(800.0f, 300.0f));  // over the other element
    s.release(Vec2(800.0f, 300.0f));
    EXPECT_EQ(log, (std::vector<std::string>{"down", "drag 600", "drag 800", "up"}));
    EXPECT_EQ(otherEvents, 0);
    EXPECT_EQ(s.ui.pointer(0), nullptr);  // a lifted finger is forgotten
}

TEST(PointerRouting, ClickNeedsReleaseOverThePressedButtonAndFingersAreIndependent) {
    TwoButtons f;
    f.s.press(f.overlap);
    f.s.release(Vec2(1500.0f, 900.0f));
    EXPECT_EQ(f.topClicks, 0);

    // Two fingers at once, each on its own button, lifted in the other order.
    f.s.press(f.overlap, 0);
    f.s.press(f.bottomOnly, 1);
    f.s.release(f.bottomOnly, 1);
    EXPECT_EQ(f.bottomClicks, 1);
    EXPECT_EQ(f.topClicks, 0);
    f.s.release(f.overlap, 0);
    EXPECT_EQ(f.topClicks, 1);

    // A cancelled touch (the system took it) clicks nothing.
    f.s.press(f.overlap, 2);
    f.s.ui.injectPointer(2, f.overlap, PointerPhase::Cancel);
    f.s.ui.processEvents();
    EXPECT_EQ(f.topClicks, 1);

    // Moves and releases of a finger never seen pressing are ignored.
    f.s.release(f.overlap, 7);
    EXPECT_EQ(f.topClicks, 1);
}

TEST(PointerRouting, QuickTapsOnOneElementCountUp) {
    TwoButtons f;
    std::vector<int> counts;
    f.top->gameObject()
        .addComponent<EventTrigger>()
        .add(EventTriggerType::PointerClick)
        .addListener([&](PointerEventData& e) { counts.push_back(e.clickCount); });
    f.s.tap(f.overlap, 0);
    test::runFrames(f.s.engine, 6);   // 0.1 s
    f.s.tap(f.overlap, 3);            // another finger, still a double tap
    test::runFrames(f.s.engine, 30);  // 0.5 s: too late for a third
    f.s.tap(f.overlap, 0);
    f.s.tap(f.bottomOnly, 0);
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 1}));
}

TEST(PointerRouting, ElementsGoneMidPressTakeNothingMore) {
    TwoButtons f;
    std::vector<std::string> log;
    auto& trigger = f.top->gameObject().addComponent<EventTrigger>();
    trigger.add(EventTriggerType::Drag).addListener([&](PointerEventData&) {
        log.push_back("drag");
    });
    trigger.add(EventTriggerType::PointerUp).addListener([&](PointerEventData&) {
        log.push_back("up");
    });

    f.s.press(f.overlap);
    f.s.move(f.overlap + Vec2(30.0f, 0.0f));
    f.top->gameObject().setActive(false);  // the pause screen closes under the finger
    f.s.move(f.overlap + Vec2(60.0f, 0.0f));
    f.s.release(f.overlap);
    EXPECT_EQ(log, std::vector<std::string>{"drag"});
    EXPECT_EQ(f.topClicks + f.bottomClicks, 0);

    f.top->gameObject().setActive(true);
    f.s.press(f.overlap);
    f.s.engine.destroy(f.top->gameObject());
    test::runFrames(f.s.engine, 1);  // gone at the end of the frame
    f.s.move(f.overlap + Vec2(60.0f, 0.0f));
    f.s.release(f.overlap);
    EXPECT_EQ(f.topClicks + f.bottomClicks, 0);
    // The next tap there reaches what is left.
    f.s.tap(f.overlap);
    EXPECT_EQ(f.bottomClicks, 1);
}

TEST(PointerRouting, TheMouseHoversHighlightsAndClicksLikeAFinger) {
    TwoButtons f;
    const int mouse = UiSystem::kMousePointerId;
    auto send = [&](Vec2 p, PointerPhase phase) {
        f.s.ui.injectPointer(mouse, p, phase, PointerKind::Mouse);
        f.s.ui.processEvents();
    };
    send(f.overlap, PointerPhase::Move);
    EXPECT_EQ(f.top->currentState(), Selectable::SelectionState::Highlighted);
    EXPECT_EQ(f.bottom->currentState(), Selectable::SelectionState::Normal);
    send(f.bottomOnly, PointerPhase::Move);
    EXPECT_EQ(f.top->currentState(), Selectable::SelectionState::Normal);
    EXPECT_EQ(f.bottom->currentState(), Selectable::SelectionState::Highlighted);
    send(f.bottomOnly, PointerPhase::Down);
    EXPECT_EQ(f.bottom->currentState(), Selectable::SelectionState::Pressed);
    send(f.bottomOnly, PointerPhase::Up);
    EXPECT_EQ(f.bottomClicks, 1);
    // The mouse stays known after its release, still over the button.
    ASSERT_NE(f.s.ui.pointer(mouse), nullptr);
    EXPECT_EQ(f.s.ui.pointer(mouse)->pointerEnter.get(), &f.bottom->gameObject());
}

TEST(PointerRouting, PressElsewhereDeselects) {
    TwoButtons f;
    std::vector<std::string> log;
    auto& t = f.top->gameObject().addComponent<EventTrigger>();
    t.add(EventTriggerType::Deselect).addListener([&](PointerEventData&) {
        log.push_back("deselect");
    });
    f.s.tap(f.overlap);
    EXPECT_EQ(f.s.ui.selectedGameObject(), &f.top->gameObject());
    EXPECT_EQ(f.top->currentState(), Selectable::SelectionState::Selected);
    f.s.tap(Vec2(100.0f, 100.0f));
    EXPECT_EQ(f.s.ui.selectedGameObject(), nullptr);
    EXPECT_EQ(log, std::vector<std::string>{"deselect"});
}

TEST(ButtonColours, StatesTintTheTargetGraphic) {
    TwoButtons f;
    ColorBlock& c = f.top->colors;
    c.normalColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
    c.pressedColor = Color(0.5f, 0.5f, 0.5f, 1.0f);
    c.disabledColor = Color(0.2f, 0.2f, 0.2f, 0.5f);
    c.colorMultiplier = 1.5f;
    c.fadeDuration = 0.0f;
    UiImage* g = f.top->getComponent<UiImage>();
    f.s.press(f.overlap);
    EXPECT_NEAR(g->tint().r, 0.75f, 1e-5f);
    f.s.release(f.overlap);
    f.top->setInteractable(false);
    EXPECT_NEAR(g->tint().r, 0.3f, 1e-5f);
    EXPECT_NEAR(g->tint().a, 0.75f, 1e-5f);

    // With a fade the tint moves over real time towards the new colour.
    c.fadeDuration = 0.5f;
    f.top->setInteractable(true);
    test::runFrames(f.s.engine, 15);  // 0.25 s: half way
    EXPECT_NEAR(g->tint().r, 0.9f, 0.05f);
    test::runFrames(f.s.engine, 30);
    EXPECT_NEAR(g->tint().r, 1.5f, 1e-4f);

    // A screen recolouring the block (a paint swatch) shows without any change of state.
    ColorBlock swatch = f.top->colors;
    swatch.normalColor = Color(0.2f, 0.4f, 0.6f, 1.0f);
    swatch.colorMultiplier = 1.0f;
    swatch.fadeDuration = 0.0f;
    f.top->colors = swatch;
    test::runFrames(f.s.engine, 1);
    EXPECT_NEAR(g->tint().b, 0.6f, 1e-5f);
}

/// A slider 400 units long at the screen's centre, its handle 20 wide, 0..10.
struct SliderFixture {
    UiScene s;
    Slider* slider = nullptr;
    RectTransform* handle = nullptr;
    std::vector<float> values;
    std::vector<float> ends;

    SliderFixture() {
        UiImage& bg = s.image("Slider", nullptr, Vec2(960.0f, 540.0f), Vec2(400.0f, 40.0f));
        GameObject& area = s.engine.createObject("Handle Slide Area", &bg.transform());
        area.addComponent<RectTransform>().stretch();
        handle = &s.rect("Handle", &area.transform(), Vec2(0.0f), Vec2(0.5f), Vec2(0.0f),
                         Vec2(20.0f, 40.0f));
        handle->gameObject().addComponent<UiImage>();
        slider = &bg.gameObject().addComponent<Slider>();
        slider->handleRect.reset(handle);
        slider->setMaxValue(10.0f);
        slider->setValueWithoutNotify(0.0f);
        slider->onValueChanged.addListener([this](float v) { values.push_back(v); });
        slider->onDragEnded.addListener([this](float v) { ends.push_back(v); });
    }
};

TEST(SliderInput, DragGivesValuesInRangeAndOneEndDrag) {
    SliderFixture f;
    // From the left end to far past the right end of the track.
    f.s.drag(Vec2(760.0f, 540.0f), Vec2(1500.0f, 560.0f), 10);
    ASSERT_FALSE(f.values.empty());
    for (float v : f.values) {
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 10.0f);
    }
    EXPECT_FLOAT_EQ(f.slider->value(), 10.0f);
    ASSERT_EQ(f.ends.size(), 1u);
    EXPECT_FLOAT_EQ(f.ends[0], 10.0f);
    // The handle follows the value: at the right end of the track.
    EXPECT_NEAR(f.handle->screenRect().center().x, 1160.0f, 1e-3f);

    // A press in the middle jumps there; a tap is not a drag.
    f.ends.clear();
    f.s.tap(Vec2(960.0f, 540.0f));
    EXPECT_NEAR(f.slider->value(), 5.0f, 1e-4f);
    EXPECT_TRUE(f.ends.empty());
}

TEST(SliderInput, WholeNumbersSilentSetsAndInteractable) {
    SliderFixture f;
    f.slider->setWholeNumbers(true);
    f.values.clear();
    f.s.tap(Vec2(960.0f + 0.26f * 400.0f, 540.0f));  // 7.6 of 10
    EXPECT_FLOAT_EQ(f.slider->value(), 8.0f);
    f.slider->setValueWithoutNotify(3.0f);
    EXPECT_FLOAT_EQ(f.slider->value(), 3.0f);
    EXPECT_EQ(f.values, std::vector<float>{8.0f});
    f.slider->setValue(42.0f);  // clamped, and reported
    EXPECT_FLOAT_EQ(f.slider->value(), 10.0f);
    EXPECT_EQ(f.values.back(), 10.0f);
    f.slider->setValue(std::nanf(""));
    EXPECT_FLOAT_EQ(f.slider->value(), 0.0f);

    f.values.clear();
    f.slider->setInteractable(false);
    f.s.drag(Vec2(760.0f, 540.0f), Vec2(1160.0f, 540.0f));
    EXPECT_TRUE(f.values.empty());
    EXPECT_TRUE(f.ends.empty());
}

}  // namespace
}  // namespace sky
