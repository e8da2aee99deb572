// The car's text: the two-line rule over a table of texts (short and long, slashes and
// spaces at the break, typed backslash-n pairs, letters beyond ASCII and beyond 16 bits),
// the panel's input field storing what was typed and previewing what the car shows, and
// the decal on the car in a level, whatever the text holds.
#include <gtest/gtest.h>

#include "app/GameSetup.h"
#include "customisation/CarText.h"
#include "customisation/DecalProbe.h"
#include "customisation/FormatTextHolder.h"
#include "customisation/TextApply.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/SceneFile.h"
#include "platform/render/Font.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "scene/SceneRig.h"

namespace sky {
namespace {

struct FormatCase {
    const char* why;
    std::string typed;
    std::string shown;
};

TEST(FormatText, BreaksAfterTheSlashAtTheMiddleSpaceOrTheMiddle) {
    const std::string az = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const FormatCase cases[] = {
        {"empty", "", ""},
        {"eleven units stay whole", "HELLO WORLD", "HELLO WORLD"},
        {"twelve without space or slash: the middle", "ABCDEFGHIJKL", "ABCDEF\nGHIJKL"},
        {"the middle space of two is the second", "BIG CARS RULE", "BIG CARS\nRULE"},
        {"three spaces: the second", "GO GO FAST CAR NOW", "GO GO FAST\nCAR NOW"},
        {"four spaces: the third", "AB CD EFGH IJ KL", "AB CD EFGH\nIJ KL"},
        {"five spaces: the third", "A BB CC DDDD EE FF", "A BB CC\nDDDD EE FF"},
        {"after the last slash", "MYCARNAME/BEST", "MYCARNAME/\nBEST"},
        {"the slash wins over a space", "RED FAST/DRIVER", "RED FAST/\nDRIVER"},
        {"slash too early, no space: the middle", "CAR/ABCDEFGH", "CAR/AB\nCDEFGH"},
        {"slash at 16 still counts", "ABCDEFGHIJKLMNOP/QR", "ABCDEFGHIJKLMNOP/\nQR"},
        {"slash at 17 does not", "ABCDEFGHIJKLMNOPQ/R", "ABCDEFGHI\nJKLMNOPQ/R"},
        {"space at 6 is too early", "ABCDEF GHIJKL", "ABCDEF\n GHIJKL"},
        {"space at 7 counts", "ABCDEFG HIJKL", "ABCDEFG\nHIJKL"},
        {"26 letters: b = 13", az, az.substr(0, 13) + "\n" + az.substr(13)},
        {"a lone space at 1 stays; the middle breaks", "A B" + az.substr(0, 20),
         "A BABCDEFGH\nIJKLMNOPQRST"},
        // The middle space of a long text is past 16: the break falls mid-word, as the rule
        // says, and the text is never cut.
        {"far longer than two lines' worth", "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG",
         "THE QUICK BROWN FOX J\nUMPS OVER THE LAZY DOG"},
        {"a typed backslash-n goes first", "HELLO\\nWORLD", "HELLOWORLD"},
        {"a typed backslash-n in a long text", "BIG\\n CARS RULE", "BIG CARS\nRULE"},
        {"one pass: a pair is left behind, no break", "ABCDEFGHI\\\\nnJKLMNOP",
         "ABCDEFGHI\\nJKLMNOP"},
        {"removing the middle space joins backslash and n: no break", "ABCDEFG\\ nHIJKL",
         "ABCDEFG\\nHIJKL"},
        // Accented letters are one unit each, as typed (precomposed).
        {"accents count one unit each", "CAFÉ CRÈME BRÛLÉE", "CAFÉ CRÈME\nBRÛLÉE"},
        {"accented, the middle space too early", "ÉTÉ À MONTRÉAL", "ÉTÉ À M\nONTRÉAL"},
        {"German", "GRÜẞE AUS KÖLN", "GRÜẞE AUS\nKÖLN"},
        {"no break inside a letter of two bytes", "ŁÓDŹÉĘĄŚĆŃŻÓ", "ŁÓDŹÉĘ\nĄŚĆŃŻÓ"},
        // An emoji is two units: it still counts two, but the break never splits it.
        {"the middle falls inside an emoji: after it", "ABCDE\U0001F697FGHIJ",
         "ABCDE\U0001F697\nFGHIJ"},
        {"an accent typed as a mark stays with its letter", "ABCDEFGHIJKLMNE\u0301PQRSTUVWXYZABC",
         "ABCDEFGHIJKLMNE\u0301\nPQRSTUVWXYZABC"},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(CarText::FormatText(c.typed), c.shown) << c.why << ": " << c.typed;
}

TEST(FormatText, TextThatIsNotUtf8ComesOutWellFormed) {
    // A store damaged on disk: bad bytes become U+FFFD, one each, and count one unit.
    const std::string shown = CarText::FormatText("ABCDEF\xff\xfeGHIJKL");
    EXPECT_EQ(shown, "ABCDEF\xEF\xBF\xBD\n\xEF\xBF\xBDGHIJKL");
}

class CarTextPanel : public ::testing::Test {
protected:
    void SetUp() override { FormatTextHolder::Reset(); }
    void TearDown() override { FormatTextHolder::Reset(); }

    /// The paint panel's text half as a scene file makes it (the menu's own file places
    /// these by the same names), with the menu's car beside it.
    void buildPanel(test::SceneRig& rig, bool active = true) {
        rig.build([&] {
            const std::string scene = R"({"objects": [
              {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
                {"name": "Paint", "id": "paint", "active": )" +
                                      std::string(active ? "true" : "false") + R"(,
                 "components": [{"type": "RectTransform"},
                   {"type": "CarText", "fields": {"carText": "preview", "input": "input"}}],
                 "children": [
                   {"name": "Preview", "id": "preview", "components": [
                     {"type": "RectTransform"}, {"type": "Text"}]},
                   {"name": "Input", "id": "input", "components": [
                     {"type": "RectTransform"}, {"type": "UiImage"},
                     {"type": "InputField", "fields": {"interactable": false, "text": "PLACEHOLDER",
                                                       "characterLimit": 24}}]}]}]},
              {"name": "Holder", "components": [{"type": "FormatTextHolder"}]}]})";
            const SceneLoadResult r = SceneFile::loadText(rig.engine, scene, "paint-panel.json");
            ASSERT_TRUE(r.ok()) << r.errors.front();
            carRoot = &rig.car("MenuCar").gameObject();
        });
        rig.frames(1);
        // The panel may be inactive: its objects are found through the canvas.
        Transform& canvas = rig.engine.find("Canvas")->transform();
        panel = &canvas.find("Paint")->gameObject();
        input = canvas.find("Paint/Input")->gameObject().getComponent<InputField>();
        preview = canvas.find("Paint/Preview")->gameObject().getComponent<Text>();
    }

    std::string decal() const {
        const std::optional<std::string> t = test::decalText(*carRoot);
        EXPECT_TRUE(t) << "the car prefab gives every car its text";
        return t.value_or("<no decal>");
    }

    GameObject* panel = nullptr;
    GameObject* carRoot = nullptr;
    InputField* input = nullptr;
    Text* preview = nullptr;
};

TEST_F(CarTextPanel, AnEmptyStoreLeavesTheFieldAsTheSceneSetItAndTheCarBlank) {
    test::SceneRig rig;
    buildPanel(rig);
    ASSERT_TRUE(input && preview);
    EXPECT_TRUE(input->interactable()) << "the panel makes the field live";
    EXPECT_EQ(input->text(), "PLACEHOLDER");
    EXPECT_EQ(decal(), "");
    EXPECT_TRUE(FormatTextHolder::IsSet());
    EXPECT_EQ(FormatTextHolder::GetFormatedText(), "");
}

TEST_F(CarTextPanel, TypingPreviewsAndFinishingStoresTheTextAsTyped) {
    test::SceneRig rig;
    buildPanel(rig);
    ASSERT_TRUE(input && preview);
    input->setText("");
    input->select();
    rig.frames(1);
    rig.ui->injectText("CAFÉ CRÈME BRÛLÉE");
    rig.frames(1);
    EXPECT_EQ(preview->text(), "CAFÉ CRÈME\nBRÛLÉE") << "the preview follows the typing";
    EXPECT_EQ(decal(), "CAFÉ CRÈME\nBRÛLÉE") << "so does the menu's car";
    EXPECT_FALSE(rig.prefs->hasKey(CarText::PREFS_TEXT)) << "nothing is stored while typing";

    rig.ui->injectKey(UiKey::Enter);
    rig.frames(1);
    EXPECT_EQ(rig.prefs->getString(CarText::PREFS_TEXT, "?"), "CAFÉ CRÈME BRÛLÉE") << "as typed";
    EXPECT_EQ(FormatTextHolder::GetFormatedText(), "CAFÉ CRÈME\nBRÛLÉE");
}

TEST_F(CarTextPanel, TheStoredTextIsInTheFieldWhenThePanelOpens) {
    test::SceneRig rig;
    rig.prefs->setString(CarText::PREFS_TEXT, "MYCARNAME/BEST");
    buildPanel(rig, false);
    EXPECT_EQ(FormatTextHolder::GetFormatedText(), "MYCARNAME/\nBEST")
        << "the holder reads the store, the panel unopened";
    EXPECT_EQ(decal(), "MYCARNAME/\nBEST");
    panel->setActive(true);
    rig.frames(1);
    EXPECT_EQ(input->text(), "MYCARNAME/BEST");
    EXPECT_EQ(preview->text(), "MYCARNAME/\nBEST");
}

TEST_F(CarTextPanel, ALevelStartedWithoutTheMenuStillShowsTheStoredText) {
    test::SceneRig rig;
    rig.prefs->setString(CarText::PREFS_TEXT, "BIG CARS RULE");
    GameObject* car = nullptr;
    rig.build([&] { car = &rig.car("Ravo").gameObject(); });
    rig.frames(1);
    EXPECT_EQ(test::decalText(*car).value_or("<no decal>"), "BIG CARS\nRULE");
}

TEST(DecalText, LettersTheFontHasAreDrawnAndOthersShowTheReplacementMark) {
    const std::shared_ptr<Font> font = Font::defaultFont();
    ASSERT_TRUE(font);
    // Every letter of the Latin scripts a player is likely to type is in the atlas.
    for (char32_t c :
         DecodeUtf8("ÁÀÂÄÃÅĀĂĄÆÇĆČĎĐÉÈÊËĒĖĘĚĞĢÍÌÎÏĪĮİĶĹĻĽŁÑŃŅŇÓÒÔÖÕŐØŒŔŘŚŠŞŤŢÚÙÛÜŪŮŰŲÝŸŹŻŽÞßðø"
                    "ŞşŢţ"
                    "áàâäãåāăąæçćčďđéèêëēėęěğģíìîïīįıķĺļľłñńņňóòôöõőøœŕřśšşťţúùûüūůűųýÿźżž"
                    "€£¥©®°±×÷¿¡«»–—‘’“”…"))
        EXPECT_TRUE(font->hasGlyph(c)) << "U+" << std::hex << static_cast<unsigned>(c);

    EXPECT_EQ(TextApply::DecalText(font.get(), "ÉTÉ À\nMONTRÉAL"), "ÉTÉ À\nMONTRÉAL");
    // Letters just past the atlas that have a look-alike in it.
    EXPECT_EQ(TextApply::DecalText(font.get(), "ȘOSEA ȚĂRII"), "ŞOSEA ŢĂRII");
    EXPECT_EQ(TextApply::DecalText(font.get(), "STRAẞE"), "STRASSE");
    // An accent typed as its own mark, which the atlas lacks, is left out: the letter shows
    // without a box after it. Joiners of emoji likewise; the emoji itself, and a script the
    // font lacks, show the replacement mark, one per character, never bytes.
    EXPECT_EQ(TextApply::DecalText(font.get(), "E\u0301TE\u0301"), "ETE");
    EXPECT_EQ(TextApply::DecalText(font.get(), "\U0001F697\u200D\uFE0F"), "\U0001F697");
    EXPECT_FALSE(font->hasGlyph(U'\U0001F697'));
    EXPECT_FALSE(font->hasGlyph(U'Ж'));
    const std::vector<float> shown = test::glyphUs(*font, TextApply::DecalText(font.get(), "ЖУК"));
    ASSERT_EQ(shown.size(), 3u) << "one mark per character";
    for (float u : shown) EXPECT_EQ(u, font->glyph(0xFFFD).uvMin.x);
    // Controls have no picture: tabs and the like go; the break stays.
    EXPECT_EQ(TextApply::DecalText(font.get(), "A\tB\x01\nC"), "AB\nC");
}

TEST(CustomisationTypes, SceneFilesKnowEachByItsNameAndFields) {
    registerAllComponentsOnce();
    const ComponentRegistry& r = ComponentRegistry::global();
    const std::pair<const char*, std::vector<std::string>> types[] = {
        {"CarColor", {"btnSound", "buttons", "carPreview"}},
        {"ColorApply", {"renderer"}},
        {"CarText", {"carText", "input"}},
        {"FormatTextHolder", {}},
        {"TextApply", {"textMesh"}},
        {"ControlSettings",
         {"btnTouchControl", "btnTiltControl", "touchImage", "tiltImage", "sceneController",
          "isMainMenu", "slider", "text", "sliderFill"}},
        {"Sensitivity", {"slider"}},
        {"SteerSensibility", {"car", "button"}},
    };
    for (const auto& [name, fields] : types) {
        const ComponentType* t = r.find(name);
        ASSERT_NE(t, nullptr) << name;
        EXPECT_EQ(t->fieldNames(), fields) << name;
    }
}

}  // namespace
}  // namespace sky
