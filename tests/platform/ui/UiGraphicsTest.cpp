// What images and texts put into their meshes: 9-slice borders at a fixed size, letterboxed
// pictures, text placed by its alignment, wrapped to its rectangle and cut at its bottom.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "UiTestScene.h"
#include "platform/render/Texture.h"
#include "platform/ui/Text.h"

namespace sky {
namespace {

struct Bounds {
    Vec2 lo{1e9f}, hi{-1e9f};
};

Bounds BoundsOf(const std::vector<Vertex2D>& mesh) {
    Bounds b;
    for (const Vertex2D& v : mesh) {
        b.lo = glm::min(b.lo, v.pos);
        b.hi = glm::max(b.hi, v.pos);
    }
    return b;
}

TEST(UiImageMesh, SlicedBordersKeepTheirSize) {
    test::UiScene s;
    UiImage& img = s.image("Panel", nullptr, Vec2(500.0f), Vec2(200.0f, 100.0f));
    img.sprite = Sprite::fromTexture(std::make_shared<Texture>(64, 64), Vec4(20.0f), 2.0f);
    img.type = UiImage::Type::Sliced;
    std::set<float> xs, us;
    for (const Vertex2D& v : img.mesh()) {
        xs.insert(v.pos.x);
        us.insert(v.uv.x);
    }
    // 20 texture pixels at 2 per unit: 10-unit borders on a 200-wide rectangle about its centre.
    EXPECT_EQ(xs, (std::set<float>{-100.0f, -90.0f, 90.0f, 100.0f}));
    EXPECT_EQ(us, (std::set<float>{0.0f, 20.0f / 64.0f, 44.0f / 64.0f, 1.0f}));
    EXPECT_EQ(img.mesh().size(), 9u * 6u);
    img.fillCenter = false;
    EXPECT_EQ(img.mesh().size(), 8u * 6u);

    // Narrower than its two borders: they share what there is instead of crossing.
    img.rectTransform().setSizeDelta(Vec2(10.0f, 100.0f));
    const Bounds b = BoundsOf(img.mesh());
    EXPECT_FLOAT_EQ(b.lo.x, -5.0f);
    EXPECT_FLOAT_EQ(b.hi.x, 5.0f);
}

TEST(UiImageMesh, PreserveAspectAndNativeSize) {
    test::UiScene s;
    UiImage& img = s.image("Car", nullptr, Vec2(500.0f), Vec2(300.0f, 300.0f));
    img.sprite = Sprite::fromTexture(std::make_shared<Texture>(200, 100));
    img.preserveAspect = true;
    const Bounds b = BoundsOf(img.mesh());
    EXPECT_FLOAT_EQ(b.hi.x - b.lo.x, 300.0f);
    EXPECT_FLOAT_EQ(b.hi.y - b.lo.y, 150.0f);
    EXPECT_FLOAT_EQ(b.lo.y, -75.0f);  // centred, as the pivot is
    img.setNativeSize();
    EXPECT_EQ(img.rectTransform().rect().size, Vec2(200.0f, 100.0f));
    // No picture: a plain block of colour over the whole rectangle.
    img.sprite = {};
    EXPECT_EQ(img.mesh().size(), 6u);
}

struct AlignCase {
    TextAnchor anchor;
    int column;  // 0 left, 1 centre, 2 right
    int row;     // 0 top, 1 middle, 2 bottom
};

TEST(UiTextMesh, AlignmentPlacesTheBlockInItsRectangle) {
    test::UiScene s;
    RectTransform& rt =
        s.rect("Label", nullptr, Vec2(0.5f), Vec2(0.5f), Vec2(0.0f), Vec2(600.0f, 300.0f));
    Text& t = rt.gameObject().addComponent<Text>();
    ASSERT_NE(t.activeFont(), nullptr);
    t.setText("Level 12");
    t.fontSize = 40.0f;
    const AlignCase cases[] = {
        {TextAnchor::UpperLeft, 0, 0},   {TextAnchor::UpperCenter, 1, 0},
        {TextAnchor::MiddleRight, 2, 1}, {TextAnchor::MiddleCenter, 1, 1},
        {TextAnchor::LowerLeft, 0, 2},   {TextAnchor::LowerRight, 2, 2},
    };
    const Vec2 block = t.preferredSize();
    for (const AlignCase& c : cases) {
        t.alignment = c.anchor;
        const Bounds b = BoundsOf(t.mesh());
        const float slack = 6.0f;  // glyph side bearings and the space under the baseline
        switch (c.column) {
            case 0:
                EXPECT_NEAR(b.lo.x, -300.0f, slack);
                break;
            case 1:
                EXPECT_NEAR((b.lo.x + b.hi.x) * 0.5f, 0.0f, slack);
                break;
            case 2:
                EXPECT_NEAR(b.hi.x, 300.0f, slack);
                break;
        }
        switch (c.row) {
            case 0:
                EXPECT_LE(b.hi.y, 150.0f);
                EXPECT_GT(b.hi.y, 150.0f - block.y);
                break;
            case 1:
                EXPECT_NEAR((b.lo.y + b.hi.y) * 0.5f, 0.0f, block.y * 0.25f);
                break;
            case 2:
                EXPECT_GE(b.lo.y, -150.0f);
                EXPECT_LT(b.lo.y, -150.0f + block.y);
                break;
        }
    }
}

TEST(UiTextMesh, WrapsToTheRectangleAndCutsWholeLinesAtItsBottom) {
    test::UiScene s;
    RectTransform& rt =
        s.rect("Label", nullptr, Vec2(0.5f), Vec2(0.5f), Vec2(0.0f), Vec2(260.0f, 1000.0f));
    Text& t = rt.gameObject().addComponent<Text>();
    t.fontSize = 40.0f;
    t.setText("one two three four five six seven eight");
    const float line = t.activeFont()->lineHeight(40.0f);
    Bounds b = BoundsOf(t.mesh());
    EXPECT_LE(b.hi.x - b.lo.x, 260.0f);
    const int lines = static_cast<int>(std::round((b.hi.y - b.lo.y) / line + 0.3f));
    EXPECT_GE(lines, 3);

    // Two lines of room: the rest is left out, whole.
    rt.setSizeDelta(Vec2(260.0f, line * 2.5f));
    const std::size_t cut = t.mesh().size();
    t.verticalOverflow = VerticalWrapMode::Overflow;
    const std::size_t full = t.mesh().size();
    EXPECT_LT(cut, full);
    b = BoundsOf(t.mesh());
    EXPECT_LT(b.lo.y, -line * 1.25f);  // spills below the rectangle
    // Unwrapped it is one long line.
    t.horizontalOverflow = HorizontalWrapMode::Overflow;
    b = BoundsOf(t.mesh());
    EXPECT_GT(b.hi.x - b.lo.x, 600.0f);
    EXPECT_LT(b.hi.y - b.lo.y, line * 1.2f);
}

}  // namespace
}  // namespace sky
