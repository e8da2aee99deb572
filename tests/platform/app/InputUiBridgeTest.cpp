// The mouse, fingers, typed text and editing keys reach the UI through the bridge, with
// window coordinates (top-left origin) turned into the UI's (bottom-left origin).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/app/InputUiBridge.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiSystem.h"

namespace sky {
namespace {

// Stands in for a widget and only records what reaches it, so each test can compare counts, order
// and positions after running frames. GoogleTest builds a new fixture for each test, so the
// records start empty every time.
struct Target : Component, PointerDownHandler, PointerClickHandler, KeyboardHandler {
    int clicks = 0;
    std::vector<PointerKind> kinds;
    // Positions are copied out in UI coordinates as the handler receives them, which is what lets
    // a test check the flip of y.
    std::vector<Vec2> downAt;
    std::string text;
    std::vector<UiKey> keys;
    void onPointerDown(PointerEventData& d) override {
        kinds.push_back(d.kind);
        downAt.push_back(d.position);
    }
    void onPointerClick(PointerEventData&) override { ++clicks; }
    // Appends rather than assigns, so the result is the same whether the text arrives in one piece
    // or several.
    void onTextInput(std::string_view utf8) override { text += utf8; }
    void onKey(UiKey key) override { keys.push_back(key); }
};

class InputUiBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        input_ = &engine_.addSystem<Input>();
        ui_ = &engine_.addSystem<UiSystem>();
        // The bridge is built from references to the two systems, so both must have been added
        // before it.
        engine_.addSystem<InputUiBridge>(*input_, *ui_);
        // Screen, window and canvas reference all measure 400 by 300, so the scale is 1 and the
        // coordinates differ only by the flip: UI y = 300 - window y.
        ui_->setScreenSize(Vec2(400.0f, 300.0f));
        input_->setWindowSize(400, 300);
        auto& canvas = engine_.createObject("Canvas").addComponent<Canvas>();
        canvas.referenceResolution = Vec2(400.0f, 300.0f);
        // A square near the bottom-left corner of the screen: UI (50, 50), window (50, 250).
        GameObject& o = engine_.createObject("square", &canvas.transform());
        o.addComponent<RectTransform>().setLayout(Vec2(0.0f), Vec2(0.0f), Vec2(0.5f),
                                                  Vec2(50.0f, 50.0f), Vec2(60.0f, 60.0f));
        o.addComponent<UiImage>();
        target_ = &o.addComponent<Target>();
        frame();
    }
    // A fixed step makes timing a matter of counting frames: 20 calls are a third of a second.
    void frame() { engine_.runFrame(1.0f / 60.0f); }

    Engine engine_;
    // These pointers don't own anything; what they refer to is created through engine_.
    Input* input_ = nullptr;
    UiSystem* ui_ = nullptr;
    Target* target_ = nullptr;
};

TEST_F(InputUiBridgeTest, MouseClicksLandWhereThePlayerSeesThem) {
    // 300 - 245 = 55, so the pointer is at UI (55, 55), inside the square, which spans 20 to 80 on
    // both axes. Being off centre, the point also shows that the exact position is passed on.
    input_->injectMouseMove({55.0f, 245.0f});
    input_->injectMouseButton(0, true, {55.0f, 245.0f});
    frame();
    // An assertion that ends the test here, because the next lines read element 0.
    ASSERT_EQ(target_->downAt.size(), 1u);
    EXPECT_EQ(target_->downAt[0], Vec2(55.0f, 55.0f));
    EXPECT_EQ(target_->kinds[0], PointerKind::Mouse);
    input_->injectMouseButton(0, false, {55.0f, 245.0f});
    frame();
    EXPECT_EQ(target_->clicks, 1);

    // The same point measured from the top is the top-left corner of the UI: no hit.
    input_->injectMouseButton(0, true, {55.0f, 55.0f});
    // Window y 55 becomes UI y 245, far above the square's top edge at 80.
    input_->injectMouseButton(0, false, {55.0f, 55.0f});
    frame();
    EXPECT_EQ(target_->clicks, 1);

    // Right button: not a UI press.
    input_->injectMouseButton(1, true, {55.0f, 245.0f});
    input_->injectMouseButton(1, false, {55.0f, 245.0f});
    frame();
    EXPECT_EQ(target_->clicks, 1);
}

TEST_F(InputUiBridgeTest, FingersTapAndAQuickTapInsideOneFrameCounts) {
    input_->injectTouch(3, TouchAction::Down, {40.0f, 260.0f});
    frame();
    input_->injectTouch(3, TouchAction::Up, {40.0f, 260.0f});
    frame();
    EXPECT_EQ(target_->clicks, 1);
    ASSERT_EQ(target_->kinds.size(), 1u);
    EXPECT_EQ(target_->kinds[0], PointerKind::Touch);

    // Both events are queued before a single frame runs, so looking only at which fingers are down
    // when the frame starts would miss this tap.
    input_->injectTouch(4, TouchAction::Down, {60.0f, 240.0f});
    input_->injectTouch(4, TouchAction::Up, {60.0f, 240.0f});
    frame();
    EXPECT_EQ(target_->clicks, 2);

    // Dragged off the square before lifting: pressed, but no click.
    input_->injectTouch(5, TouchAction::Down, {50.0f, 250.0f});
    frame();
    // UI (300, 200), well outside the square. Each stage gets its own frame, so the press has been
    // delivered before the finger moves.
    input_->injectTouch(5, TouchAction::Move, {300.0f, 100.0f});
    frame();
    input_->injectTouch(5, TouchAction::Up, {300.0f, 100.0f});
    frame();
    // One press for each of fingers 3, 4 and 5, but clicks from the first two only.
    EXPECT_EQ(target_->downAt.size(), 3u);
    EXPECT_EQ(target_->clicks, 2);
}

TEST_F(InputUiBridgeTest, FocusLostWhilePressedIsNoClick) {
    input_->injectTouch(1, TouchAction::Down, {50.0f, 250.0f});
    frame();
    // The finger is still over the square's centre, so position alone would allow a click; the
    // release must be treated as a cancel.
    input_->inject(ReleaseAllEvent{});
    frame();
    EXPECT_EQ(target_->downAt.size(), 1u);
    EXPECT_EQ(target_->clicks, 0);
}

TEST_F(InputUiBridgeTest, TypedTextAndEditingKeysGoToTheSelection) {
    ui_->setSelectedGameObject(&target_->gameObject());
    input_->inject(TextEvent{"héllo"});
    // The press and release must yield one UiKey between them: the expected list holds a single
    // Backspace.
    input_->injectKey(KeyCode::Backspace, true);
    input_->injectKey(KeyCode::Backspace, false);
    input_->injectKey(KeyCode::Return, true);
    input_->injectKey(KeyCode::W, true);  // not an editing key
    frame();
    EXPECT_EQ(target_->text, "héllo");
    EXPECT_EQ(target_->keys, (std::vector<UiKey>{UiKey::Backspace, UiKey::Enter}));
}

TEST_F(InputUiBridgeTest, APadMovesTheFocusByDpadAndStickAndPressesWithA) {
    // A column of five buttons right of the square, 50 px apart, the top one focused.
    Transform& canvas = target_->transform().parent()->gameObject().transform();
    std::vector<Button*> column;
    // -1 tells "nothing clicked" apart from button 0.
    int clicked = -1;
    for (int i = 0; i < 5; ++i) {
        GameObject& o = engine_.createObject("b" + std::to_string(i), &canvas);
        // Centres run from y = 260 down to 60 and the buttons are 30 high, leaving 20 px gaps.
        // Their left edge at x = 210 keeps them clear of the square.
        o.addComponent<RectTransform>().setLayout(Vec2(0.0f), Vec2(0.0f), Vec2(0.5f),
                                                  Vec2(250.0f, 260.0f - 50.0f * i),
                                                  Vec2(80.0f, 30.0f));
        o.addComponent<UiImage>();
        column.push_back(&o.addComponent<Button>());
        // The index is captured by value, since the loop variable changes; clicked is captured by
        // reference and must outlive the frames that may call the listener.
        column.back()->onClick.addListener([&clicked, i] { clicked = i; });
    }
    ui_->keyboardNavigation = true;
    frame();
    column[0]->select();
    // Index of the selected button, or -1 when the selection is none of the five.
    auto at = [&] {
        for (int i = 0; i < 5; ++i)
            if (ui_->selectedGameObject() == &column[i]->gameObject()) return i;
        return -1;
    };
    input_->injectKey(KeyCode::JoystickButton12, true);  // d-pad down
    frame();
    input_->injectKey(KeyCode::JoystickButton12, false);
    frame();
    EXPECT_EQ(at(), 1);
    input_->injectKey(KeyCode::DownArrow, true);
    frame();
    input_->injectKey(KeyCode::DownArrow, false);
    frame();
    EXPECT_EQ(at(), 2);
    input_->injectKey(KeyCode::JoystickButton11, true);  // d-pad up
    frame();
    input_->injectKey(KeyCode::JoystickButton11, false);
    frame();
    EXPECT_EQ(at(), 1);

    // The stick held down: one move at once, the next after a pause, then steadily.
    input_->injectGamepadAxis(0, GamepadAxis::LeftY, 1.0f);
    frame();
    EXPECT_EQ(at(), 2);
    for (int i = 0; i < 20; ++i) frame();  // a third of a second
    EXPECT_EQ(at(), 2) << "no repeat before the pause is over";
    // 40 frames make about 0.67 s. With repeats 0.15 s apart, reaching button 4 takes two of them,
    // so the pause must end between roughly 0.33 s and 0.52 s.
    for (int i = 0; i < 20; ++i) frame();  // two thirds
    EXPECT_EQ(at(), 4) << "one move after the pause and one more 0.15 s on";
    input_->injectGamepadAxis(0, GamepadAxis::LeftY, 0.3f);  // inside the push threshold
    // This frame lets the weaker push be seen before the stick swings the other way; otherwise the
    // two values would arrive together.
    frame();
    input_->injectGamepadAxis(0, GamepadAxis::LeftY, -1.0f);
    frame();
    EXPECT_EQ(at(), 3) << "pushed again the other way: at once";
    // Centred before A is pressed, so the stick no longer asks for a move and the selection stays
    // on button 3.
    input_->injectGamepadAxis(0, GamepadAxis::LeftY, 0.0f);

    input_->injectKey(KeyCode::JoystickButton0, true);  // A
    frame();
    input_->injectKey(KeyCode::JoystickButton0, false);
    frame();
    EXPECT_EQ(clicked, 3);
}

}  // namespace
}  // namespace sky
