// The widget gallery: built headless, its widgets answer taps and report to the status line;
// drawn on a real GL context (no display) it shows them where the layout puts them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "platform/app/Window.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/PagedScrollView.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiGallery.h"
#include "platform/ui/UiSystem.h"
#include "support/OffscreenGl.h"
#include "support/PixelProbe.h"
#include "support/TestSupport.h"

namespace sky {
namespace {

Vec2 CentreOf(Engine& e, const std::string& name) {
    GameObject* o = e.find(name);
    EXPECT_NE(o, nullptr) << name;
    return o ? o->getComponent<RectTransform>()->screenRect().center() : Vec2(0.0f);
}

std::string StatusText(Engine& e) {
    GameObject* o = e.find("Status");
    return o ? o->getComponent<Text>()->text() : std::string("(no status)");
}

void Tap(UiSystem& ui, Vec2 p) {
    ui.injectPointer(0, p, PointerPhase::Down);
    ui.injectPointer(0, p, PointerPhase::Up);
}

TEST(UiGallery, WidgetsAnswerAndReport) {
    Engine engine;
    UiSystem& ui = engine.addSystem<UiSystem>();
    ui.setScreenSize(Vec2(1280.0f, 720.0f));
    ASSERT_TRUE(BuildUiGallery(engine));
    test::runFrames(engine, 2);
    EXPECT_EQ(StatusText(engine), "Last event: none");

    Tap(ui, CentreOf(engine, "Play"));
    test::runFrames(engine, 1);
    EXPECT_EQ(StatusText(engine), "Last event: clicked Play");
    // Neither the locked button nor the one in the panel that takes no touches answers.
    Tap(ui, CentreOf(engine, "Locked"));
    Tap(ui, CentreOf(engine, "Unreachable"));
    test::runFrames(engine, 1);
    EXPECT_EQ(StatusText(engine), "Last event: clicked Play");

    // Drag the pages one to the left: on to page 3.
    const Vec2 v = CentreOf(engine, "Levels");
    ui.injectPointer(0, v, PointerPhase::Down);
    for (int i = 1; i <= 6; ++i) {
        test::runFrames(engine, 1);
        ui.injectPointer(0, v - Vec2(40.0f * static_cast<float>(i), 0.0f), PointerPhase::Move);
    }
    ui.injectPointer(0, v - Vec2(240.0f, 0.0f), PointerPhase::Up);
    test::runSeconds(engine, 2.0f);
    EXPECT_EQ(engine.find("Levels")->getComponent<PagedScrollView>()->currentPage(), 2);
    EXPECT_EQ(StatusText(engine), "Last event: page 3");

    // Every widget drawn in a handful of batches.
    ui.buildBatches();
    EXPECT_GT(ui.lastStats().graphics, 25);
    std::cout << "gallery: " << ui.lastStats().graphics << " graphics in " << ui.lastStats().batches
              << " batches\n";
    EXPECT_LE(ui.lastStats().batches, 12);
}

TEST(UiGallery, NeedsTheUiSystem) {
    Engine engine;
    LogCapture log;
    EXPECT_FALSE(BuildUiGallery(engine));
    EXPECT_TRUE(log.contains("ui-gallery: the engine has no UI system"));
}

TEST(UiGallery, DrawsOnTheGpuWhereTheLayoutSays) {
    std::string error;
    auto window = test::openOffscreenWindow(1280, 720, false, error);
    ASSERT_TRUE(window) << error;
    auto engine = std::make_unique<Engine>();
    const glm::ivec2 size = window->drawableSize();
    auto& renderer = engine->addSystem<GlRenderer>(size.x, size.y);
    ASSERT_TRUE(renderer.ok()) << renderer.error();
    UiSystem& ui = engine->addSystem<UiSystem>();
    ui.attachRenderer(renderer);
    ASSERT_TRUE(BuildUiGallery(*engine));
    test::runFrames(*engine, 30);
    EXPECT_EQ(ui.screenSize(), Vec2(static_cast<float>(size.x), static_cast<float>(size.y)));
    EXPECT_EQ(renderer.stats().uiDrawCalls, ui.lastStats().batches);
    const Image shot = renderer.readPixels();
    ASSERT_EQ(shot.width, size.x);

    const char* keep = std::getenv("SKYWAY_PICTURE_DIR");
    const std::string path =
        (keep && *keep ? std::string(keep) : test::tempDir("ui")) + "/ui-gallery.png";
    ASSERT_TRUE(WritePng(path, shot, &error)) << error;
    std::cout << "picture: " << path << "\n";

    // The green play button, the locked one greyed, the dark backdrop, the pale field.
    const test::Rgb play = test::meanAround(shot, CentreOf(*engine, "Play") + Vec2(-80.0f, 0.0f));
    EXPECT_GT(play.g, play.r + 40.0f);
    EXPECT_GT(play.g, play.b + 40.0f);
    const test::Rgb locked =
        test::meanAround(shot, CentreOf(*engine, "Locked") + Vec2(-80.0f, 0.0f));
    EXPECT_LT(locked.r, 0.85f * 255.0f * 0.7f);  // dimmed by the disabled colour
    const test::Rgb back = test::meanAround(shot, Vec2(20.0f, 300.0f));
    EXPECT_LT(back.r, 40.0f);
    EXPECT_GT(back.b, back.r);
    const test::Rgb field =
        test::meanAround(shot, CentreOf(*engine, "PlateField") + Vec2(120.0f, 0.0f));
    EXPECT_GT(field.r, 200.0f);
    engine.reset();  // GPU copies go while their context is still there
}

}  // namespace
}  // namespace sky
