#pragma once
// The short text the player puts on the car. On the paint panel the player types it into an
// input field; it is kept in the stored preferences ("PT") exactly as typed and broken into
// at most two lines (FormatText) wherever it is shown: the panel's preview, the menu's car
// and the car in every level (through FormatTextHolder and TextApply).
//
// The panel's input field is wired here when the panel first shows: every change of its
// text updates the preview, the end of an edit saves.
#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace sky {

class Engine;
class InputField;
class Text;

class CarText : public Component {
public:
    static constexpr std::string_view PREFS_TEXT = "PT";
    /// Texts this long or shorter (in 16-bit text units) stay on one line.
    static constexpr std::size_t kOneLine = 11;
    /// A slash or the middle space breaks the text only when it sits in this range of units.
    static constexpr std::size_t kBreakFrom = 7;
    static constexpr std::size_t kBreakTo = 16;

    // Scene references.
    Ref<Text> carText;      ///< the decal's preview on the panel
    Ref<InputField> input;  ///< where the player types

    /// The stored text; empty when none was saved.
    static std::string GetText(const Engine& engine);
    static void SaveText(Engine& engine, std::string_view text);

    /// The text broken into at most two lines. Lengths and positions count 16-bit units, as
    /// the text would on a phone's keyboard:
    ///  - every backslash-"n" pair is taken out first (a player cannot type a break);
    ///  - 11 units or fewer stay on one line;
    ///  - otherwise the break follows the last "/" when that slash is at 7 to 16, else it
    ///    replaces the middle space (of the spaces in order, the one at count / 2) when that
    ///    is at 7 to 16, else it falls at the middle of the text;
    ///  - a text that still holds a backslash-"n" pair after that is returned without a break.
    /// A break at the middle never falls inside a character: not between the two halves of
    /// a character beyond 16 bits (an emoji), nor before an accent typed as a mark of its
    /// own, which stays with its letter. Text that is not well-formed UTF-8 (a damaged store)
    /// has its bad bytes shown as U+FFFD.
    static std::string FormatText(std::string_view text);

    /// The preview shows the input field's text, broken as the car shows it; the menu's car
    /// follows the typing.
    void UpdatePreview();
    /// Stores the input field's text as typed and hands the broken text to the levels.
    void SaveText();

    void onEnable() override;

    template <class V>
    void fields(V& v) {
        v("carText", carText);
        v("input", input);
    }

private:
    bool wired_ = false;
};

}  // namespace sky
