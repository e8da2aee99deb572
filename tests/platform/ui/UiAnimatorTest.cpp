// Animator states: values over time, once or looping, and the end event that menus hang
// scene changes on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestScene.h"
#include "platform/ui/Animator.h"
#include "platform/ui/CanvasGroup.h"

namespace sky {
namespace {

struct AnimatorFixture {
    test::UiScene s;
    UiImage* button = nullptr;
    UiImage* glow = nullptr;
    Animator* animator = nullptr;
    std::vector<std::string> ended;

    AnimatorFixture() {
        button = &s.image("Play", nullptr, Vec2(960.0f, 540.0f), Vec2(200.0f));
        glow = &s.image("Glow", &button->transform(), Vec2(0.0f), Vec2(50.0f));
        animator = &button->gameObject().addComponent<Animator>();
        // Zoom out over one second and fade the glow out by its middle.
        AnimatorState& zoom = animator->addState("ZoomOutLevels");
        zoom.addTrack(AnimatedProperty::LocalScale).key(0.0f, Vec4(1.0f)).key(1.0f, Vec4(3.0f));
        zoom.addTrack(AnimatedProperty::Alpha, "Glow").key(0.0f, Vec4(1.0f)).key(0.5f, Vec4(0.0f));
        AnimatorState& floating = animator->addState("FloatingBtn", true);
        floating.addTrack(AnimatedProperty::AnchoredPosition)
            .key(0.0f, Vec4(960.0f, 540.0f, 0, 0))
            .key(0.5f, Vec4(960.0f, 560.0f, 0, 0))
            .key(1.0f, Vec4(960.0f, 540.0f, 0, 0));
        AnimatorState& idle = animator->addState("Idle");
        idle.addTrack(AnimatedProperty::LocalScale).key(0.0f, Vec4(1.0f));
        animator->onStateEnd.addListener([this](const std::string& n) { ended.push_back(n); });
    }
};

TEST(AnimatorStates, OnceStateEndsOnceAndHoldsItsLastValues) {
    AnimatorFixture f;
    int ownEnd = 0;
    f.animator->state("ZoomOutLevels")->onEnd.addListener([&] { ++ownEnd; });
    ASSERT_TRUE(f.animator->play("ZoomOutLevels"));
    test::runFrames(f.s.engine, 15);  // 0.25 s
    EXPECT_NEAR(f.button->transform().localScale().x, 1.5f, 0.02f);
    EXPECT_NEAR(f.glow->color.a, 0.5f, 0.02f);
    EXPECT_TRUE(f.animator->isPlaying("ZoomOutLevels"));
    test::runFrames(f.s.engine, 120);  // well past the end
    EXPECT_EQ(ownEnd, 1);
    EXPECT_EQ(f.ended, std::vector<std::string>{"ZoomOutLevels"});
    EXPECT_FLOAT_EQ(f.button->transform().localScale().x, 3.0f);
    EXPECT_FLOAT_EQ(f.glow->color.a, 0.0f);
    EXPECT_FALSE(f.animator->isPlaying("ZoomOutLevels"));

    // Played again it starts from its beginning and ends once more.
    f.animator->play("ZoomOutLevels");
    EXPECT_FLOAT_EQ(f.button->transform().localScale().x, 1.0f);
    test::runFrames(f.s.engine, 70);
    EXPECT_EQ(ownEnd, 2);
}

TEST(AnimatorStates, LoopsNeverEndAndAnotherStateTakesOver) {
    AnimatorFixture f;
    f.animator->play("FloatingBtn");
    auto& rt = *f.button->gameObject().getComponent<RectTransform>();
    test::runFrames(f.s.engine, 15);
    EXPECT_NEAR(rt.anchoredPosition().y, 550.0f, 0.5f);
    test::runFrames(f.s.engine, 60 * 5);  // five more cycles
    EXPECT_NEAR(rt.anchoredPosition().y, 550.0f, 0.5f);
    EXPECT_TRUE(f.ended.empty());
    EXPECT_TRUE(f.animator->isPlaying("FloatingBtn"));

    // An end event that plays the next state (zoom, then idle).
    f.animator->state("ZoomOutLevels")->onEnd.addListener([&] { f.animator->play("Idle"); });
    f.animator->play("ZoomOutLevels");
    test::runFrames(f.s.engine, 90);
    EXPECT_EQ(f.ended, (std::vector<std::string>{"ZoomOutLevels", "Idle"}));
    EXPECT_EQ(f.animator->currentStateName(), "Idle");
    EXPECT_FLOAT_EQ(f.button->transform().localScale().x, 1.0f);
}

TEST(AnimatorStates, TimeScaleUnknownStatesAndPanelAlpha) {
    AnimatorFixture f;
    // A fade of a whole panel, through its group.
    auto& group = f.glow->gameObject().addComponent<CanvasGroup>();
    f.s.engine.setTimeScale(0.0f);
    f.animator->play("ZoomOutLevels");
    test::runFrames(f.s.engine, 30);
    EXPECT_FLOAT_EQ(f.button->transform().localScale().x, 1.0f);  // game time stands still
    f.animator->unscaledTime = true;                              // a pause-menu animation
    test::runFrames(f.s.engine, 15);
    EXPECT_NEAR(group.alpha, 0.5f, 0.02f);
    EXPECT_FLOAT_EQ(f.glow->color.a, 1.0f);  // the group fades, not the image

    LogCapture log;
    EXPECT_FALSE(f.animator->play("Missing"));
    EXPECT_TRUE(log.contains("\"Canvas/Play\": no state named \"Missing\""));
    EXPECT_EQ(f.animator->currentStateName(), "ZoomOutLevels");
}

}  // namespace
}  // namespace sky
