// The car's paint: the swatch table, the paint panel as a scene file builds it (the menu's
// own file places these components by the same names), choosing a swatch with a pointer,
// and the paint read back from a car's body materials in a level.
#include <gtest/gtest.h>

#include <array>

#include "customisation/CarColor.h"
#include "customisation/CarPaintPictures.h"
#include "customisation/ColorApply.h"
#include "game/ButtonSound.h"
#include "platform/audio/AudioClips.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/SceneFile.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/Texture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Outline.h"
#include "platform/ui/UiImage.h"
#include "scene/SceneRig.h"

namespace sky {
namespace {

// Swatch order matters as much as colour, because the index is what gets stored as the player's
// choice. Components are scaled back by 255 and compared with float tolerance, as a value such as
// 47 / 255 has no exact float form.
TEST(CarColor, TheFourteenSwatchesAreTheTable) {
    const int table[CarColor::kSwatchCount][3] = {
        {80, 250, 67},  {249, 255, 124}, {219, 134, 123}, {116, 134, 190}, {188, 110, 58},
        {89, 132, 110}, {172, 63, 231},  {255, 63, 61},   {117, 255, 254}, {47, 103, 255},
        {236, 188, 43}, {146, 236, 161}, {243, 228, 157}, {114, 159, 0}};
    const auto swatches = CarColor::swatches();
    for (int i = 0; i < CarColor::kSwatchCount; ++i) {
        SCOPED_TRACE(i);
        const Color c = swatches[static_cast<std::size_t>(i)];
        EXPECT_FLOAT_EQ(c.r * 255.0f, static_cast<float>(table[i][0]));
        EXPECT_FLOAT_EQ(c.g * 255.0f, static_cast<float>(table[i][1]));
        EXPECT_FLOAT_EQ(c.b * 255.0f, static_cast<float>(table[i][2]));
        EXPECT_FLOAT_EQ(c.a, 1.0f);
    }
    // Ties the default paint to index 0, so that a car with nothing stored and a panel showing
    // swatch 0 agree.
    EXPECT_EQ(swatches[0], CarColor::defaultColor);
}

/// The paint half of the panel: 14 swatch buttons in a row, each with its outline, the
/// preview image, the click sound; and the menu's car beside it.
class PaintPanel : public ::testing::Test {
protected:
    // The call is static, so what it resets does not belong to one fixture object; it runs before
    // each test to keep one test's pictures out of the next.
    void SetUp() override { CarPaintPictures::reset(); }

    // Writes the scene as text, loads it together with the car in one build step, runs a frame and
    // then looks up the objects the tests use. Anything the panel must find in the store, or any
    // log capture meant to see its start, has to be in place before this is called.
    void build() {
        std::string buttons;
        // Buttons sit 100 apart and are 80 wide, so a tap on one cannot land on its neighbour:
        // swatch 0 is at x = -650, swatch 13 at -650 + 1300 = 650, a row centred on the canvas.
        // They start non-interactable and with an odd highlight colour, which lets a test tell
        // what the panel changes from what it leaves.
        for (int i = 0; i < CarColor::kSwatchCount; ++i) {
            if (i) buttons += ", ";
            buttons += R"({"name": "Swatch)" + std::to_string(i) + R"(", "id": "swatch)" +
                       std::to_string(i) + R"(", "components": [
              {"type": "RectTransform", "fields": {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5],
                "anchoredPosition": [)" +
                       std::to_string(-650 + i * 100) + R"(, -300], "sizeDelta": [80, 80]}},
              {"type": "UiImage"}, {"type": "Button", "fields": {"interactable": false,
                "colors": {"highlightedColor": [0.1, 0.2, 0.3, 1]}}},
              {"type": "Outline", "fields": {"effectColor": [1, 1, 1, 1], "effectDistance": [4, -4]}}]})";
        }
        // The ids are listed in the same order as the buttons, so buttons[i] in the panel is
        // swatch i.
        std::string ids;
        for (int i = 0; i < CarColor::kSwatchCount; ++i)
            ids += std::string(i ? ", " : "") + "\"swatch" + std::to_string(i) + "\"";
        const std::string scene = R"({"objects": [
          {"name": "Click", "id": "click", "components": [{"type": "AudioSource",
            "fields": {"playOnAwake": false}}, {"type": "ButtonSound"}]},
          {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Paint", "components": [
               {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1]}},
               {"type": "CarColor", "fields": {"btnSound": "click", "carPreview": "preview",
                                               "buttons": [)" +
                                  ids + R"(]}}],
             "children": [
               {"name": "Preview", "id": "preview", "components": [
                 {"type": "RectTransform", "fields": {"sizeDelta": [512, 288]}}, {"type": "UiImage"}]},
               )" + buttons + R"(]}]}]})";
        rig.build([&] {
            const SceneLoadResult r = SceneFile::loadText(rig.engine, scene, "paint-panel.json");
            ASSERT_TRUE(r.ok()) << r.errors.front();
            car = &rig.car("MenuCar").gameObject();
        });
        // The expectations that follow are about the state after the first frame, once the panel
        // and the car have started.
        rig.frames(1);
        panel = rig.engine.findObjectOfType<CarColor>();
        ASSERT_NE(panel, nullptr);
        click = rig.engine.find("Click")->getComponent<AudioSource>();
        // The scene text names no clip for this source, so one is set before any tap is counted.
        click->setClip(AudioClips::get("carousel_roll"));
    }

    // Gives the indices of the lit outlines in ascending order. Returning them all means a
    // comparison with {9} also fails when the old swatch stays lit, and an empty list means none
    // is chosen.
    std::vector<int> outlined() const {
        std::vector<int> on;
        for (std::size_t i = 0; i < panel->buttons.size(); ++i)
            if (panel->buttons[i]->getComponent<Outline>()->enabled())
                on.push_back(static_cast<int>(i));
        return on;
    }
    const Sprite& previewPicture() const { return panel->carPreview->sprite; }
    // Reads a slot of the body renderer that ColorApply points to. The check is an EXPECT because
    // an ASSERT cannot be used in a function that returns a value; the fallback of -1 in the
    // components equals no swatch, so the caller's comparison fails too instead of following a
    // null pointer.
    Color bodyPaint(std::size_t slot) const {
        const auto* apply = car->getComponent<ColorApply>();
        EXPECT_NE(apply, nullptr) << "the car prefab gives every car its paint";
        return apply ? apply->renderer->sharedMaterials()[slot]->color() : Color(-1.0f);
    }

    test::SceneRig rig;
    // Null until build() fills them in; the engine's scene owns the objects, and these only point
    // at them.
    CarColor* panel = nullptr;
    GameObject* car = nullptr;
    AudioSource* click = nullptr;
};

TEST_F(PaintPanel, AFreshInstallShowsSwatchZeroAndEverySwatchWearsItsColour) {
    build();
    EXPECT_EQ(outlined(), std::vector<int>{0});
    ASSERT_EQ(panel->carSprites.size(), 14u) << "the game's own pictures, one per swatch";
    EXPECT_TRUE(previewPicture().valid());
    EXPECT_EQ(previewPicture(), panel->carSprites[0]);
    const auto swatches = CarColor::swatches();
    for (std::size_t i = 0; i < panel->buttons.size(); ++i) {
        SCOPED_TRACE(i);
        const Button& b = *panel->buttons[i];
        EXPECT_TRUE(b.interactable());
        EXPECT_EQ(b.colors.normalColor, swatches[i]);
        EXPECT_EQ(b.colors.pressedColor, swatches[i]);
        EXPECT_EQ(b.colors.highlightedColor, Color(0.1f, 0.2f, 0.3f, 1.0f))
            << "left as the scene set it";
        // The scene sets only the highlight colour, so the disabled one should still be that of a
        // default ColorBlock.
        EXPECT_EQ(b.colors.disabledColor, ColorBlock{}.disabledColor);
    }
    // Headless the pictures are cards in their swatch's colour.
    const Texture& nine = *panel->carSprites[9].texture;
    // Byte offset of the centre pixel at four bytes a pixel. In a picture 4 wide and 2 high it
    // would be row 1, column 2: (1 * 4 + 2) * 4 = 24. The three bytes there should be swatch 9's
    // 47, 103, 255.
    const std::size_t middle =
        (static_cast<std::size_t>(nine.height() / 2) * nine.width() + nine.width() / 2) * 4;
    EXPECT_EQ(nine.pixels()[middle + 0], 47);
    EXPECT_EQ(nine.pixels()[middle + 1], 103);
    EXPECT_EQ(nine.pixels()[middle + 2], 255);
    EXPECT_EQ(bodyPaint(4), CarColor::defaultColor);
    EXPECT_EQ(bodyPaint(8), CarColor::defaultColor);
}

TEST_F(PaintPanel, ChoosingSwatchNineStoresItMovesTheHighlightAndRepaintsTheCar) {
    build();
    rig.tap(panel->buttons[9]->gameObject());
    EXPECT_EQ(click->playCount(), 1);
    // P1, P2 and P3 hold red, green and blue as fractions, so the 255 of swatch 9's blue is stored
    // as 1. The fallback of -1 lies outside the range of a colour, so a missing key fails the
    // check.
    EXPECT_FLOAT_EQ(rig.prefs->getFloat("P1", -1), 47.0f / 255.0f);
    EXPECT_FLOAT_EQ(rig.prefs->getFloat("P2", -1), 103.0f / 255.0f);
    EXPECT_FLOAT_EQ(rig.prefs->getFloat("P3", -1), 1.0f);
    EXPECT_EQ(rig.prefs->getInt("PP", -1), 9);
    EXPECT_EQ(outlined(), std::vector<int>{9});
    EXPECT_EQ(previewPicture(), panel->carSprites[9]);
    EXPECT_EQ(bodyPaint(4), CarColor::swatches()[9]) << "the menu's car follows";
    EXPECT_EQ(bodyPaint(8), CarColor::swatches()[9]);
}

// With nothing stored, swatch 0 is already the chosen one. The tap still sounds, but it must not
// write keys, so the store is asked for the keys themselves and not for values that a fallback
// could imitate.
TEST_F(PaintPanel, ClickingTheChosenSwatchOnlyClicks) {
    build();
    rig.tap(panel->buttons[0]->gameObject());
    EXPECT_EQ(click->playCount(), 1);
    EXPECT_FALSE(rig.prefs->hasKey("P1"));
    EXPECT_FALSE(rig.prefs->hasKey("PP"));
}

TEST_F(PaintPanel, ADamagedStoredSwatchShowsThePictureOfTheDefaultPaint) {
    // 99 is past the last index, 13. It goes into the store before build() because the panel reads
    // its choice as it starts, and the log capture is also opened first to catch the warning.
    rig.prefs->setInt("PP", 99);
    LogCapture log;
    build();
    EXPECT_TRUE(outlined().empty());
    EXPECT_EQ(previewPicture(), panel->carSprites[0]);
    EXPECT_TRUE(log.contains(LogLevel::Warning, "stored swatch 99"));
    // Called directly, since no button stands for -1. The stored 99 differs from both the rejected
    // index and the fallback in the last check, so neither an overwrite nor a lost key can pass
    // unnoticed.
    panel->ColorChangeListener(-1);
    EXPECT_TRUE(log.contains(LogLevel::Error, "-1 is not one of the 14 swatches"));
    EXPECT_EQ(rig.prefs->getInt("PP", -1), 99) << "nothing stored for a bad swatch";
}

TEST(ColorApply, TheCarInALevelWearsTheStoredPaintOnMaterialsFourAndEight) {
    test::SceneRig rig;
    // Stored before the car is built, so the paint is there to be read when the car starts.
    CarColor::SaveColor(rig.engine, CarColor::swatches()[7], 7);
    GameObject* car = nullptr;
    rig.build([&] { car = &rig.car("Ravo").gameObject(); });
    const ColorApply* apply = car->getComponent<ColorApply>();
    ASSERT_TRUE(apply && apply->renderer);
    // A copy of the list, not a reference, taken before the first frame: painting replaces entries
    // in the renderer's list, and the old ones are needed for comparison afterwards.
    const auto before = apply->renderer->sharedMaterials();
    // Slot 8 is read below, so the list needs at least nine entries.
    ASSERT_GE(before.size(), 9u);
    // Kept by value, so that a change made in place to the same material would still show up
    // against it.
    const Color trim = before[3]->color();
    rig.frames(1);
    const auto& after = apply->renderer->sharedMaterials();
    EXPECT_EQ(after[4]->color(), swatchColor(255, 63, 61));
    EXPECT_EQ(after[8]->color(), swatchColor(255, 63, 61));
    EXPECT_EQ(after[3]->color(), trim) << "only the paint";
    EXPECT_NE(after[4], before[4]) << "the body's own copy: the model's material is shared";
    // A separate copy is not enough on its own: the old material must also have kept its colour,
    // or other cars sharing it would change with this one.
    EXPECT_NE(before[4]->color(), swatchColor(255, 63, 61));
}

// Five materials are indices 0 to 4, so slot 4 exists and slot 8 does not. The body must then be
// left wholly unpainted, not half painted, and an object with no renderer gets an error of its
// own.
TEST(ColorApply, ABodyWithoutThePaintSlotsIsNamedAndLeftAlone) {
    test::SceneRig rig;
    CarColor::SaveColor(rig.engine, CarColor::swatches()[3], 3);
    LogCapture log;
    MeshRenderer* body = nullptr;
    rig.build([&] {
        GameObject& o = rig.engine.createObject("ShortBody");
        o.addComponent<MeshFilter>(CreateCubeMesh());
        body = &o.addComponent<MeshRenderer>();
        std::vector<std::shared_ptr<Material>> five;
        for (int i = 0; i < 5; ++i) five.push_back(std::make_shared<Material>());
        body->setSharedMaterials(five);
        // The renderer is set inside the build step, before the first frame on which ColorApply
        // looks for it.
        o.addComponent<ColorApply>().renderer.reset(body);
        rig.engine.createObject("NoBody").addComponent<ColorApply>();
    });
    rig.frames(1);
    EXPECT_TRUE(log.contains(LogLevel::Error, "ShortBody: the body has 5 materials"));
    EXPECT_TRUE(log.contains(LogLevel::Error, "NoBody: ColorApply has no body renderer"));
    // A new material is white, and the stored swatch 3 (116, 134, 190) is not, so paint on slot 4
    // alone would be caught here.
    for (const auto& m : body->sharedMaterials()) EXPECT_EQ(m->color(), Color(1.0f));
}

}  // namespace
}  // namespace sky
