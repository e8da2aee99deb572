// Batching: as few draws as the picture allows, never at the cost of drawing order; masks,
// panel fades and effects land in the vertices; changes to an object's components show.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "UiTestScene.h"
#include "platform/render/Texture.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Outline.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/Text.h"

namespace sky {
namespace {

using test::UiScene;

Text& Label(UiScene& s, Transform& parent, const std::string& text) {
    GameObject& o = s.engine.createObject("Text", &parent);
    o.addComponent<RectTransform>().stretch();
    auto& t = o.addComponent<Text>();
    t.setText(text);
    return t;
}

TEST(UiBatching, ColumnOfLabelledButtonsIsTwoDraws) {
    UiScene s;
    auto tex = std::make_shared<Texture>(8, 8);
    for (int i = 0; i < 10; ++i) {
        UiImage& img =
            s.image("Button", nullptr, Vec2(300.0f, 100.0f + 90.0f * i), Vec2(300.0f, 80.0f));
        img.sprite = Sprite::fromTexture(tex);
        Label(s, img.transform(), "Button " + std::to_string(i));
    }
    const auto& batches = s.ui.buildBatches();
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[0].texture, tex.get());  // the pictures go first, under their labels
    EXPECT_EQ(batches[1].texture, Text().mainTexture());
    EXPECT_EQ(batches[0].vertices.size(), 60u);
    EXPECT_EQ(s.ui.lastStats().graphics, 20);
}

TEST(UiBatching, OverlapKeepsDrawingOrderAcrossTextures) {
    UiScene s;
    auto tex = std::make_shared<Texture>(8, 8);
    UiImage& a = s.image("A", nullptr, Vec2(500.0f), Vec2(200.0f));
    a.sprite = Sprite::fromTexture(tex);
    Label(s, a.transform(), "over A");
    UiImage& c = s.image("C", nullptr, Vec2(520.0f), Vec2(200.0f));  // over the label
    c.sprite = Sprite::fromTexture(tex);
    const auto& batches = s.ui.buildBatches();
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(batches[0].texture, tex.get());
    EXPECT_NE(batches[1].texture, tex.get());
    EXPECT_EQ(batches[2].texture, tex.get());

    // Moved clear of the label, C joins A's draw.
    c.rectTransform().setAnchoredPosition(Vec2(1500.0f, 500.0f));
    EXPECT_EQ(s.ui.buildBatches().size(), 2u);
}

TEST(UiBatching, MasksFadesAndSortingOrder) {
    UiScene s;
    UiImage& viewport = s.image("Viewport", nullptr, Vec2(400.0f), Vec2(200.0f));
    viewport.gameObject().addComponent<RectMask>();
    s.image("Inside", &viewport.transform(), Vec2(100.0f), Vec2(50.0f));
    // Placed from the viewport's lower-left corner, (300, 300) on screen.
    s.image("Outside", &viewport.transform(), Vec2(400.0f, 100.0f),
            Vec2(50.0f));  // clipped away whole
    const auto* batches = &s.ui.buildBatches();
    EXPECT_EQ(s.ui.lastStats().graphics, 2);
    // The viewport's own picture and what it clips share one scissored draw.
    ASSERT_EQ(batches->size(), 1u);
    ASSERT_TRUE(batches->at(0).scissor.has_value());
    EXPECT_EQ(batches->at(0).scissor->x, 300);
    EXPECT_EQ(batches->at(0).scissor->width, 200);
    EXPECT_EQ(batches->at(0).vertices.size(), 12u);
    // Touches stop at the mask too.
    EXPECT_NE(s.ui.raycast(Vec2(400.0f)), nullptr);
    EXPECT_EQ(s.ui.raycast(Vec2(700.0f, 400.0f)), nullptr);

    auto& group = viewport.gameObject().addComponent<CanvasGroup>();
    group.alpha = 0.5f;
    batches = &s.ui.buildBatches();
    EXPECT_FLOAT_EQ(batches->at(0).vertices[0].color.a, 0.5f);
    group.alpha = 0.0f;
    EXPECT_TRUE(s.ui.buildBatches().empty());
    group.alpha = 1.0f;

    // A second canvas with a higher sorting order draws after the first and is hit first.
    GameObject& top = s.engine.createObject("Popup");
    top.addComponent<Canvas>().sortingOrder = 5;
    GameObject& card = s.engine.createObject("Card", &top.transform());
    card.addComponent<RectTransform>().setLayout(Vec2(0.0f), Vec2(0.0f), Vec2(0.5f), Vec2(400.0f),
                                                 Vec2(100.0f));
    card.addComponent<UiImage>().color = Color(1.0f, 0.0f, 0.0f, 1.0f);
    batches = &s.ui.buildBatches();
    ASSERT_EQ(batches->size(), 2u);
    EXPECT_FALSE(batches->back().scissor.has_value());
    EXPECT_EQ(batches->back().vertices[0].color, Color(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(s.ui.raycast(Vec2(400.0f)), &card);
}

TEST(UiBatching, ComponentChangesShowInTheNextBatches) {
    UiScene s;
    UiImage& img = s.image("Badge", nullptr, Vec2(500.0f), Vec2(100.0f));
    GameObject& badge = img.gameObject();
    EXPECT_EQ(s.ui.buildBatches().at(0).vertices.size(), 6u);

    // An outline added later: four shifted copies behind the original.
    auto& outline = img.gameObject().addComponent<Outline>();
    outline.effectColor = Color(0.0f, 0.0f, 1.0f, 1.0f);
    const auto* b = &s.ui.buildBatches();
    ASSERT_EQ(b->at(0).vertices.size(), 30u);
    EXPECT_EQ(b->at(0).vertices[0].color, Color(0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_EQ(b->at(0).vertices[29].color, Color(1.0f));
    // A new colour and distance of the same outline.
    outline.effectColor = Color(0.0f, 1.0f, 0.0f, 1.0f);
    outline.effectDistance = Vec2(5.0f, -5.0f);
    b = &s.ui.buildBatches();
    EXPECT_EQ(b->at(0).vertices[0].color, Color(0.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_FLOAT_EQ(b->at(0).vertices[0].pos.x - b->at(0).vertices[24].pos.x, 5.0f);
    outline.setEnabled(false);
    EXPECT_EQ(s.ui.buildBatches().at(0).vertices.size(), 6u);

    // The image removed: nothing left to draw once the frame is over.
    s.engine.destroy(img);
    test::runFrames(s.engine, 1);
    EXPECT_TRUE(s.ui.buildBatches().empty());
    // And a text put on the same object draws.
    ASSERT_EQ(badge.getComponent<UiImage>(), nullptr);
    Label(s, badge.transform(), "hello");
    s.ui.buildBatches();
    EXPECT_EQ(s.ui.lastStats().graphics, 1);
}

}  // namespace
}  // namespace sky
