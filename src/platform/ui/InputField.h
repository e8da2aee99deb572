#pragma once
// A single-line (or multi-line) text entry. Selecting it (a tap) starts editing: typed text
// comes from the UI system's injectText, editing keys from injectKey. The character limit
// counts code points, not bytes, and the text is always well-formed UTF-8: typed or pasted
// text that is not is refused whole with a warning naming the field, and text set from code
// (a stored value, say) has bad bytes replaced.
//
// onValueChanged runs on every change of the text; onEndEdit when editing ends (the field
// loses the selection, or Enter, or Escape, which also restores the text editing began with).
#include <string>

#include "platform/core/Ref.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiEvent.h"

namespace sky {

class UiImage;

class InputField : public Selectable, public KeyboardHandler, public SubmitHandler {
public:
    enum class LineType { SingleLine = 0, MultiLineNewline = 1 };

    /// Shows the text being edited.
    Ref<Text> textComponent;
    /// Shown while the text is empty (a hint).
    Ref<Graphic> placeholder;
    int characterLimit = 0;  ///< code points; 0 = no limit
    LineType lineType = LineType::SingleLine;
    float caretBlinkRate = 0.85f;  ///< blinks per second; 0 = steady
    float caretWidth = 2.0f;       ///< canvas units
    Color caretColor{0.2f, 0.2f, 0.2f, 1.0f};

    UiEvent<const std::string&> onValueChanged;
    UiEvent<const std::string&> onEndEdit;

    const std::string& text() const { return text_; }
    /// Sets the text (cleaned and cut to the limit) and reports the change.
    void setText(std::string text);
    void setTextWithoutNotify(std::string text);

    /// Caret before code point `caretPosition()`.
    int caretPosition() const { return caret_; }
    void setCaretPosition(int position);
    bool isFocused() const { return focused_; }
    /// Starts or ends editing without touching the selection.
    void activateInputField();
    void deactivateInputField();

    void onPointerDown(PointerEventData& e) override;
    void onSelect(PointerEventData* cause) override;
    void onDeselect(PointerEventData* cause) override;
    void onTextInput(std::string_view utf8) override;
    void onKey(UiKey key) override;
    bool acceptsText() const override { return focused_; }
    /// Enter or a pad's A on the focused field starts editing (the on-screen keyboard opens).
    void onSubmit() override { activateInputField(); }

    void onDisable() override;
    void onUpdate() override;

    template <class V>
    void fields(V& v) {
        Selectable::fields(v);
        v("text", text_);
        v("characterLimit", characterLimit);
        v("lineType", lineType);
        v("caretBlinkRate", caretBlinkRate);
        v("caretWidth", caretWidth);
        v("caretColor", caretColor);
        v("textComponent", textComponent);
        v("placeholder", placeholder);
    }

private:
    /// Cleans text from outside (code, paste) into what the field may hold.
    std::string clean(std::string_view text, bool typed, bool* refused);
    void insert(std::string_view cleaned);
    void changed(bool notify);
    void updateCaret();
    std::string path() const;

    std::string text_;
    std::string textAtStart_;
    int caret_ = 0;
    bool focused_ = false;
    double lastEdit_ = 0;
    Ref<GameObject> caretObject_;
    UiImage* caretImage_ = nullptr;
};

}  // namespace sky
