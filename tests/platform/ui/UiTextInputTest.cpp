// Typing into a text field: the character limit counts characters, editing keys step over
// whole characters, and nothing that is not valid UTF-8 gets into the text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestScene.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "platform/ui/Utf8.h"

namespace sky {
namespace {

struct FieldFixture {
    // Before the scene: tearing the scene down ends the edit, which still reports here.
    std::vector<std::string> changes;
    std::vector<std::string> ends;
    test::UiScene s;
    InputField* field = nullptr;
    Text* label = nullptr;
    const Vec2 at{960.0f, 540.0f};

    explicit FieldFixture(int limit) {
        UiImage& bg = s.image("Name", nullptr, at, Vec2(500.0f, 80.0f));
        GameObject& t = s.engine.createObject("Text", &bg.transform());
        t.addComponent<RectTransform>().stretch(Vec2(10.0f), Vec2(10.0f));
        label = &t.addComponent<Text>();
        field = &bg.gameObject().addComponent<InputField>();
        field->textComponent.reset(label);
        field->characterLimit = limit;
        field->onValueChanged.addListener([this](const std::string& v) { changes.push_back(v); });
        field->onEndEdit.addListener([this](const std::string& v) { ends.push_back(v); });
    }
    void type(const std::string& utf8) {
        s.ui.injectText(utf8);
        s.ui.processEvents();
    }
    void key(UiKey k) {
        s.ui.injectKey(k);
        s.ui.processEvents();
    }
};

TEST(TextField, LimitCountsCharactersAndBackspaceTakesWholeOnes) {
    FieldFixture f(5);
    f.type("abc");  // not being edited yet: nowhere to go
    EXPECT_EQ(f.field->text(), "");
    f.s.tap(f.at);
    EXPECT_TRUE(f.field->isFocused());
    EXPECT_TRUE(f.s.ui.wantsTextInput());

    // "Größe🚗!" is 7 characters in 12 bytes; five fit.
    f.type(
        "Gr\xC3\xB6\xC3\x9F"
        "e\xF0\x9F\x9A\x97!");
    EXPECT_EQ(f.field->text(),
              "Gr\xC3\xB6\xC3\x9F"
              "e");
    EXPECT_EQ(utf8::length(f.field->text()), 5u);
    EXPECT_EQ(f.label->text(), f.field->text());
    f.type("x");  // full
    EXPECT_EQ(f.field->text(),
              "Gr\xC3\xB6\xC3\x9F"
              "e");

    f.key(UiKey::Backspace);
    f.key(UiKey::Backspace);  // over the two-byte sharp s
    EXPECT_EQ(f.field->text(), "Gr\xC3\xB6");
    EXPECT_TRUE(utf8::isValid(f.field->text()));
    f.type("\xF0\x9F\x9A\x97");  // the car, one character of four bytes
    f.key(UiKey::Left);
    f.key(UiKey::Backspace);  // the o with umlaut, left of the caret
    EXPECT_EQ(f.field->text(), "Gr\xF0\x9F\x9A\x97");
    f.key(UiKey::Delete);  // the car, right of the caret
    EXPECT_EQ(f.field->text(), "Gr");
    f.key(UiKey::Home);
    f.key(UiKey::Backspace);  // nothing left of the caret
    EXPECT_EQ(f.field->text(), "Gr");

    EXPECT_EQ(f.changes.back(), "Gr");
    EXPECT_TRUE(f.ends.empty());
    f.s.tap(Vec2(100.0f, 100.0f));  // elsewhere: editing ends once
    EXPECT_FALSE(f.field->isFocused());
    EXPECT_EQ(f.ends, std::vector<std::string>{"Gr"});
}

TEST(TextField, InvalidUtf8IsRefusedWhenTypedAndRepairedWhenSet) {
    FieldFixture f(0);
    f.s.tap(f.at);
    f.type("ok");
    LogCapture log;
    const char* bad[] = {
        "\xC3",              // cut short
        "a\xC3\x28",         // broken continuation
        "\xC0\xAF",          // overlong slash
        "\xED\xA0\x80",      // a lone surrogate
        "\xF4\x90\x80\x80",  // past U+10FFFF
        "\xFF",
    };
    for (const char* b : bad) f.type(b);
    EXPECT_EQ(f.field->text(), "ok");
    EXPECT_EQ(log.count("not valid UTF-8"), 6);
    EXPECT_TRUE(log.contains("\"Canvas/Name\""));  // names the field
    EXPECT_EQ(f.changes.size(), 1u);

    // Text from code (a stored value) keeps what it can.
    f.field->setText(
        "a\xFF"
        "b");
    EXPECT_EQ(f.field->text(),
              "a\xEF\xBF\xBD"
              "b");
    // Control characters have no place in a one-line field; pasted line breaks go too.
    f.field->setText("");
    f.type("one\r\ntwo\tthree\x7F");
    EXPECT_EQ(f.field->text(), "onetwothree");
}

TEST(TextField, EscapeRestoresAndEnterEnds) {
    FieldFixture f(0);
    f.field->setTextWithoutNotify("Skyway");
    EXPECT_TRUE(f.changes.empty());
    f.s.tap(f.at);
    f.type("!!");
    f.key(UiKey::Escape);
    EXPECT_EQ(f.field->text(), "Skyway");
    EXPECT_EQ(f.ends, std::vector<std::string>{"Skyway"});
    EXPECT_FALSE(f.field->isFocused());

    f.s.tap(Vec2(100.0f, 100.0f));
    f.s.tap(f.at);
    f.type("X");
    f.key(UiKey::Enter);
    EXPECT_EQ(f.ends.back(), "SkywayX");
    EXPECT_EQ(f.ends.size(), 2u);

    // Not interactable: a tap does not start editing.
    f.s.tap(Vec2(100.0f, 100.0f));
    f.field->setInteractable(false);
    f.s.tap(f.at);
    f.type("Y");
    EXPECT_EQ(f.field->text(), "SkywayX");
    EXPECT_FALSE(f.s.ui.wantsTextInput());
}

}  // namespace
}  // namespace sky
