// UI screens written as scene files: every widget's fields load by name, references between
// them resolve, the loaded screen lays out and behaves, and it saves back.
#include <gtest/gtest.h>

#include <string>

#include "UiTestScene.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/SceneFile.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/PagedScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiComponents.h"

namespace sky {
namespace {

// One menu for the whole load test, with values picked so each check can tell a loaded field from
// an ignored one: the button is not interactable, the slider's value lies above its maxValue, and
// the start page is not the first. References are written as paths of object names from the root,
// so renaming Menu, Volume, Pages or their children means changing handleRect and content too.
const char* kScreen = R"({"objects": [
  {"name": "Menu", "components": [{"type": "Canvas", "fields": {"matchWidthOrHeight": 1}}],
   "children": [
    {"name": "Play", "id": "play", "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [1, 0], "anchorMax": [1, 0],
        "pivot": [1, 0], "anchoredPosition": [-40, 40], "sizeDelta": [300, 100]}},
      {"type": "UiImage", "fields": {"color": [0.2, 0.7, 0.3, 1]}},
      {"type": "Button", "fields": {"interactable": false,
        "colors": {"disabledColor": [0.1, 0.1, 0.1, 0.5], "fadeDuration": 0}}},
      {"type": "Animator", "fields": {"defaultState": "FloatingBtn", "states": [
        {"name": "FloatingBtn", "loop": true, "tracks": [
          {"property": "LocalScale", "ease": "EaseInOut",
           "keys": [{"time": 0, "value": [1, 1, 1, 0]}, {"time": 1, "value": [2, 2, 1, 0]}]}]}]}}
    ]},
    {"name": "Volume", "components": [
      {"type": "RectTransform", "fields": {"sizeDelta": [400, 40]}},
      {"type": "UiImage"},
      {"type": "Slider", "fields": {"minValue": 1, "maxValue": 5, "wholeNumbers": true,
        "value": 9, "handleRect": "/Menu/Volume/Handle"}}
    ], "children": [
      {"name": "Handle", "components": [{"type": "RectTransform", "fields": {"sizeDelta": [20, 40]}},
                                         {"type": "UiImage"}]}
    ]},
    {"name": "Pages", "components": [
      {"type": "RectTransform", "fields": {"sizeDelta": [400, 200]}},
      {"type": "RectMask"},
      {"type": "PagedScrollView", "fields": {"content": "/Menu/Pages/Content", "StartingScreen": 2}}
    ], "children": [
      {"name": "Content", "components": [{"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}}],
       "children": [{"name": "A"}, {"name": "B"}, {"name": "C"}]}
    ]}
  ]}
]})";

TEST(UiSceneFile, WidgetsLoadLayOutAndSaveBack) {
    ComponentRegistry registry;
    registerUiComponents(registry);
    Engine engine;
    UiSystem& ui = engine.addSystem<UiSystem>();
    // The canvas matches height alone (matchWidthOrHeight 1), so 720 against a reference height of
    // 1080 gives the 2/3 scale used in the expected pixels below.
    ui.setScreenSize(Vec2(1280.0f, 720.0f));
    SceneLoadOptions options;
    options.registry = &registry;
    const SceneLoadResult r = SceneFile::loadText(engine, kScreen, "menu.json", options);
    // A failed load prints its first error; the empty check keeps front() from being called on an
    // empty list.
    ASSERT_TRUE(r.ok()) << (r.errors.empty() ? "" : r.errors.front());
    // The streamed warnings.front() is evaluated only when the expectation fails, which is when
    // the list has an entry.
    EXPECT_TRUE(r.warnings.empty()) << r.warnings.front();
    // The paged view takes up its start page at the first layout, so a frame has to run before
    // currentPage() is checked.
    test::runFrames(engine, 1);

    GameObject* play = engine.find("Play");
    ASSERT_NE(play, nullptr);
    // Bottom-right corner, 40 units in, on a canvas scaled 2/3.
    const UiRect rect = play->getComponent<RectTransform>()->screenRect();
    // Anchor and pivot are both (1, 0), so the offset (-40, 40) places the button's own
    // bottom-right corner: x = 1280 - 26.667 = 1253.333, y = 26.667.
    EXPECT_NEAR(rect.max().x, 1280.0f - 40.0f * 2.0f / 3.0f, 1e-2f);
    EXPECT_NEAR(rect.min.y, 40.0f * 2.0f / 3.0f, 1e-2f);
    auto* button = play->getComponent<Button>();
    EXPECT_FALSE(button->interactable());
    // This is the disabled colour's red, not the image's own 0.2. The file's fadeDuration of 0
    // lets the tint arrive without a fade to wait for.
    EXPECT_NEAR(play->getComponent<UiImage>()->tint().r, 0.1f, 1e-5f);
    EXPECT_TRUE(play->getComponent<Animator>()->isPlaying("FloatingBtn"));

    auto* slider = engine.find("Volume")->getComponent<Slider>();
    EXPECT_FLOAT_EQ(slider->value(), 5.0f);  // the file's 9 clamped to the range
    // The path names a child that appears later in the file than the slider's own fields, so it
    // can resolve only once that child exists.
    EXPECT_NE(slider->handleRect.get(), nullptr);

    auto* pages = engine.find("Pages")->getComponent<PagedScrollView>();
    // Pages are the children of Content, counted from 0, so StartingScreen 2 is the last of the
    // three.
    EXPECT_EQ(pages->pageCount(), 3);
    EXPECT_EQ(pages->currentPage(), 2);

    SceneSaveOptions save;
    save.registry = &registry;
    const Json out = SceneFile::save(engine, save);
    const std::string text = out.dump();
    // The match includes quotes and colon with no space between, so it relies on dump() writing
    // compact JSON.
    EXPECT_NE(text.find("\"StartingScreen\":2"), std::string::npos);
    EXPECT_NE(text.find("\"FloatingBtn\""), std::string::npos);
    EXPECT_NE(text.find("\"PagedScrollView\""), std::string::npos);
}

TEST(UiSceneFile, BadFieldsAreNamedWithTheirPlace) {
    ComponentRegistry registry;
    registerUiComponents(registry);
    Engine engine;
    engine.addSystem<UiSystem>();
    SceneLoadOptions options;
    options.registry = &registry;
    options.log = false;
    // The JSON comes from memory; "bad.json" is just the label that the error has to repeat.
    const SceneLoadResult r = SceneFile::loadText(
        engine,
        R"({"objects": [{"name": "C", "components": [{"type": "Canvas"}], "children": [
             {"name": "A", "components": [{"type": "Animator", "fields": {"states": [
               {"name": "X", "tracks": [{"property": "Wobble"}]}]}}]}]}]})",
        "bad.json", options);
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.errors.front().find("bad.json"), std::string::npos) << r.errors.front();
    // The message must name the field holding the unknown value, here inside a track of a state of
    // a child's Animator.
    EXPECT_NE(r.errors.front().find("property"), std::string::npos) << r.errors.front();
}

}  // namespace
}  // namespace sky
