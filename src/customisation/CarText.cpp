/*
 * Turns the player's decal text into at most two lines and keeps the input field, the stored text
 * and the shown text in step. FormatText works on 16-bit units, so the UTF-8 text is decoded to
 * units, cut, and encoded again. Typing runs UpdatePreview, which shows the broken text without
 * storing it; the end of an edit runs SaveText, which stores the raw text and passes the broken
 * one to FormatTextHolder and TextApply.
 */
#include "customisation/CarText.h"

#include <vector>

#include "customisation/FormatTextHolder.h"
#include "customisation/TextApply.h"
#include "game/StoredPrefs.h"
#include "platform/core/Engine.h"
#include "platform/render/Font.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

namespace sky {
namespace {

std::u16string toUnits(std::string_view utf8) {
    std::u16string out;
    for (char32_t c : DecodeUtf8(utf8)) {
        // Code points past 16 bits become a surrogate pair: U+1F600 leaves v = 0xF600, whose upper
        // bits give 0xD83D and lower ten bits 0xDE00.
        if (c >= 0x10000) {
            const char32_t v = c - 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

std::string fromUnits(const std::u16string& units) {
    std::u32string points;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            points.push_back(0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) +
                             (static_cast<char32_t>(units[i + 1]) - 0xDC00));
            ++i;
        } else {
            points.push_back(u);  // a lone half cannot come from decoded text
        }
    }
    return EncodeUtf8(points);
}

/// Units that belong to the character before them: the second half of a surrogate pair,
/// combining marks, the joiner and the variation selectors of emoji.
bool continuesCharacter(char16_t u) {
    return (u >= 0xDC00 && u <= 0xDFFF) || (u >= 0x0300 && u <= 0x036F) ||
           (u >= 0x1AB0 && u <= 0x1AFF) || (u >= 0x1DC0 && u <= 0x1DFF) ||
           (u >= 0x20D0 && u <= 0x20FF) || (u >= 0xFE20 && u <= 0xFE2F) || u == 0x200D ||
           (u >= 0xFE00 && u <= 0xFE0F);
}

constexpr std::u16string_view kTypedBreak = u"\\n";

}  // namespace

std::string CarText::GetText(const Engine& engine) {
    return StoredPrefs::getString(engine, PREFS_TEXT, "");
}

void CarText::SaveText(Engine& engine, std::string_view text) {
    StoredPrefs::setString(engine, PREFS_TEXT, text);
}

std::string CarText::FormatText(std::string_view text) {
    // One pass from the left, as a plain replace does: "\\nn" leaves a "\n" pair behind,
    // which the last step then keeps from getting a break.
    const std::u16string typed = toUnits(text);
    std::u16string s;
    s.reserve(typed.size());
    for (std::size_t i = 0; i < typed.size(); ++i) {
        if (typed.compare(i, kTypedBreak.size(), kTypedBreak) == 0) {
            // Together with the loop's own step this skips both units of the pair.
            ++i;
            continue;
        }
        s.push_back(typed[i]);
    }
    if (s.size() <= kOneLine) return fromUnits(s);

    auto inRange = [](std::size_t i) { return i >= kBreakFrom && i <= kBreakTo; };
    std::size_t b = 0;
    const std::size_t slash = s.rfind(u'/');
    std::vector<std::size_t> spaces;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i] == u' ') spaces.push_back(i);
    if (slash != std::u16string::npos && inRange(slash)) {
        // The slash stays at the end of the first line: with a slash at 8 the break goes in at 9.
        b = slash + 1;
    } else if (!spaces.empty() && inRange(spaces[spaces.size() / 2])) {
        b = spaces[spaces.size() / 2];
        // The space has to go before the break is inserted at the same index. "MONSTER TRUCK" has
        // 13 units and its one space at 7, so the break takes over index 7.
        s.erase(b, 1);
    } else {
        // Moves right past units that belong to the previous character, so the first line may come
        // out longer than half.
        b = s.size() / 2;
        while (b < s.size() && continuesCharacter(s[b])) ++b;
    }
    if (s.find(kTypedBreak) != std::u16string::npos) return fromUnits(s);
    s.insert(b, 1, u'\n');
    return fromUnits(s);
}

void CarText::onEnable() {
    InputField* field = input.get();
    // onEnable can run again each time the panel shows; the flag keeps a second pair of listeners
    // from being added.
    if (field && !wired_) {
        wired_ = true;
        field->onValueChanged.addListener([this](const std::string&) { UpdatePreview(); });
        field->onEndEdit.addListener([this](const std::string&) { SaveText(); });
    }
    if (field) {
        field->setInteractable(true);
        const std::string stored = GetText(engine());
        // Set without notifying, as the preview is refreshed once below. With nothing stored, the
        // field keeps the text it has.
        if (!stored.empty()) field->setTextWithoutNotify(stored);
    }
    UpdatePreview();
}

void CarText::UpdatePreview() {
    const InputField* field = input.get();
    if (!field) return;
    const std::string formatted = FormatText(field->text());
    if (Text* t = carText.get()) t->setText(formatted);
    TextApply::ShowAll(engine(), formatted);
}

void CarText::SaveText() {
    const InputField* field = input.get();
    if (!field) return;
    // The typed text is stored, not the broken one, because FormatText may drop a space and its
    // result cannot be turned back.
    SaveText(engine(), field->text());
    FormatTextHolder::SetFormatedText(FormatText(field->text()));
    TextApply::ShowAll(engine(), FormatTextHolder::GetFormatedText());
}

}  // namespace sky
