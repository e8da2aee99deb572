/*
 * Keeps an editable UTF-8 string together with a caret counted in code points, and mirrors both
 * into a text component and a thin caret image. Text from code enters through setText and typed
 * text through onTextInput; both are filtered by clean() and cut to the character limit before
 * they reach text_. Editing starts in activateInputField, which remembers the text for Escape, and
 * ends in deactivateInputField, which reports the result. Typed text and keys are ignored unless
 * the field is focused and interactable. onUpdate refreshes the shown text, the placeholder and
 * the caret.
 */
#include "platform/ui/InputField.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Utf8.h"

namespace sky {

// Prepends each ancestor's name while climbing to the root, which gives a path such as
// "Canvas/Form/Name".
std::string InputField::path() const {
    std::string p;
    for (const Transform* t = &transform(); t; t = t->parent())
        p = t->gameObject().name() + (p.empty() ? "" : "/" + p);
    return p;
}

std::string InputField::clean(std::string_view text, bool typed, bool* refused) {
    if (refused) *refused = false;
    std::string s;
    std::size_t bad = 0;
    if (!utf8::isValid(text, &bad)) {
        if (typed) {
            Log::warning("input field \"" + path() +
                         "\": typed text is not valid UTF-8 (bad byte " + std::to_string(bad) +
                         " of " + std::to_string(text.size()) + "); nothing was inserted");
            if (refused) *refused = true;
            return {};
        }
        Log::warning("input field \"" + path() + "\": text is not valid UTF-8 (bad byte " +
                     std::to_string(bad) + "); bad bytes replaced");
        s = utf8::repaired(text);
    } else {
        s.assign(text);
    }
    if (lineType == LineType::SingleLine) return utf8::withoutControls(s);
    // Multi-line keeps its breaks (as \n only) and drops the other controls.
    std::string out;
    for (char c : s) {
        const auto b = static_cast<unsigned char>(c);
        // Dropping \r turns "a\r\nb" into "a\nb"; a lone \r disappears without leaving a break.
        if (c == '\r') continue;
        // Bytes from 0x80 up pass, so multi-byte characters stay whole.
        if ((b < 0x20 && c != '\n') || b == 0x7F) continue;
        out += c;
    }
    return out;
}

void InputField::setText(std::string text) {
    const std::string before = text_;
    setTextWithoutNotify(std::move(text));
    // Compared after cleaning and cutting, so a new text that ends up equal to the old one raises
    // no event.
    if (text_ != before) onValueChanged.invoke(text_);
}

void InputField::setTextWithoutNotify(std::string text) {
    std::string s = clean(text, false, nullptr);
    // The limit is applied after cleaning, so removed control characters don't use up any of it.
    if (characterLimit > 0 && utf8::length(s) > static_cast<std::size_t>(characterLimit))
        s = std::string(utf8::prefix(s, static_cast<std::size_t>(characterLimit)));
    text_ = std::move(s);
    // A shorter text pulls the caret back to its end: caret 5 with "abc" becomes 3.
    caret_ = std::min(caret_, static_cast<int>(utf8::length(text_)));
    changed(false);
}

void InputField::setCaretPosition(int position) {
    caret_ = std::clamp(position, 0, static_cast<int>(utf8::length(text_)));
    lastEdit_ = engine().time().realtimeSinceStartup;
}

void InputField::activateInputField() {
    if (focused_ || !isInteractable()) return;
    focused_ = true;
    textAtStart_ = text_;
    caret_ = static_cast<int>(utf8::length(text_));
    lastEdit_ = engine().time().realtimeSinceStartup;
}

void InputField::deactivateInputField() {
    if (!focused_) return;
    // Cleared before onEndEdit runs, so a listener that ends editing again, say by disabling the
    // field, returns early and gets no second event.
    focused_ = false;
    updateCaret();
    onEndEdit.invoke(text_);
}

void InputField::onPointerDown(PointerEventData& e) {
    // The base call comes first because gaining focus during it puts the caret at the end, which
    // the touched position below then replaces.
    Selectable::onPointerDown(e);
    if (!focused_) return;
    // Put the caret where the text was touched.
    if (Text* t = textComponent.get()) {
        Vec2 local;
        if (t->rectTransform().screenPointToLocal(e.position, local))
            setCaretPosition(t->indexAtX(local.x));
    }
}

void InputField::onSelect(PointerEventData* cause) {
    Selectable::onSelect(cause);
    activateInputField();
}

void InputField::onDeselect(PointerEventData* cause) {
    Selectable::onDeselect(cause);
    deactivateInputField();
}

void InputField::insert(std::string_view cleaned) {
    std::string_view add = cleaned;
    if (characterLimit > 0) {
        const std::size_t have = utf8::length(text_);
        // With limit 5 and 4 code points present, typing "xyz" inserts only "x". The comparison
        // keeps the unsigned subtraction from wrapping when the text is already over a limit that
        // was lowered later.
        const std::size_t room = have >= static_cast<std::size_t>(characterLimit)
                                     ? 0
                                     : static_cast<std::size_t>(characterLimit) - have;
        add = utf8::prefix(add, room);
    }
    if (add.empty()) return;
    // The caret counts code points but the string is indexed by bytes: after "é", caret 1 is byte
    // offset 2.
    const std::size_t at = utf8::offsetOf(text_, static_cast<std::size_t>(caret_));
    text_.insert(at, add);
    caret_ += static_cast<int>(utf8::length(add));
    changed(true);
}

void InputField::onTextInput(std::string_view typed) {
    if (!focused_ || !isInteractable()) return;
    bool refused = false;
    const std::string s = clean(typed, true, &refused);
    if (refused) return;
    insert(s);
}

void InputField::onKey(UiKey key) {
    if (!focused_ || !isInteractable()) return;
    const int length = static_cast<int>(utf8::length(text_));
    switch (key) {
        case UiKey::Backspace:
            if (caret_ > 0) {
                // Erases the whole code point before the caret: in "aé" with caret 2, bytes 1 to 3
                // go.
                const std::size_t from =
                    utf8::offsetOf(text_, static_cast<std::size_t>(caret_ - 1));
                const std::size_t to = utf8::offsetOf(text_, static_cast<std::size_t>(caret_));
                text_.erase(from, to - from);
                --caret_;
                changed(true);
            }
            break;
        case UiKey::Delete:
            if (caret_ < length) {
                const std::size_t from = utf8::offsetOf(text_, static_cast<std::size_t>(caret_));
                const std::size_t to = utf8::offsetOf(text_, static_cast<std::size_t>(caret_ + 1));
                text_.erase(from, to - from);
                changed(true);
            }
            break;
        case UiKey::Left:
            // Stepping past either end is harmless here, as setCaretPosition clamps to the text.
            setCaretPosition(caret_ - 1);
            break;
        case UiKey::Right:
            setCaretPosition(caret_ + 1);
            break;
        case UiKey::Home:
            setCaretPosition(0);
            break;
        case UiKey::End:
            setCaretPosition(length);
            break;
        case UiKey::Enter:
            if (lineType == LineType::MultiLineNewline)
                insert("\n");
            else
                deactivateInputField();
            break;
        case UiKey::Escape:
            if (text_ != textAtStart_) {
                // The old text is restored and reported before editing ends, so onValueChanged
                // comes first and onEndEdit then receives the restored text.
                text_ = textAtStart_;
                caret_ = std::min(caret_, static_cast<int>(utf8::length(text_)));
                changed(true);
            }
            deactivateInputField();
            break;
        case UiKey::Up:
        case UiKey::Down:
            break;  // a single-line field has no lines to move between; the focus moves on
    }
}

void InputField::changed(bool notify) {
    if (isDestroyed()) return;
    // Restarts the blink, so the caret stays visible just after an edit.
    lastEdit_ = engine().time().realtimeSinceStartup;
    if (Text* t = textComponent.get()) t->setText(text_);
    if (notify) onValueChanged.invoke(text_);
}

void InputField::onDisable() {
    // Ends editing before the base class handles the disable; updateCaret hides the caret within
    // this call, without waiting for another onUpdate.
    deactivateInputField();
    Selectable::onDisable();
}

void InputField::onUpdate() {
    Selectable::onUpdate();
    if (focused_ && !isInteractable()) deactivateInputField();
    // Pushed on every update because fields() hands out text_ directly, without going through
    // changed().
    if (Text* t = textComponent.get()) t->setText(text_);
    if (Graphic* p = placeholder.get()) p->setEnabled(text_.empty());
    updateCaret();
}

void InputField::updateCaret() {
    Text* t = textComponent.get();
    if (!t) return;
    // The caret object is made on the first focus, as a child of the text, and reused afterwards.
    if (!caretObject_) {
        if (!focused_) return;
        GameObject& o = engine().createObject("Caret", &t->transform());
        caretImage_ = &o.addComponent<UiImage>();
        caretImage_->raycastTarget = false;
        caretObject_.reset(&o);
    }
    bool visible = focused_;
    if (visible && caretBlinkRate > 0.0f) {
        const double period = 1.0 / caretBlinkRate;
        const double since = engine().time().realtimeSinceStartup - lastEdit_;
        // Visible for the first half of each period: at 2 blinks per second the period is 0.5 s
        // and the caret shows for 0.25 s.
        visible = std::fmod(since, period) < period * 0.5;
    }
    caretObject_->setActive(visible);
    if (!visible) return;
    // The caret sits in the text's own space, over the first line.
    const UiRect& r = t->rectTransform().rect();
    const Font* f = t->activeFont();
    const float line = f ? f->lineHeight(t->fontSize) * t->lineSpacing : t->fontSize;
    // Integer division picks the vertical row from the alignment value: 0 to 2 top, 3 to 5 middle,
    // the rest bottom.
    const int row = static_cast<int>(t->alignment) / 3;
    const float y = row == 0   ? r.max().y - line * 0.5f
                    : row == 1 ? r.center().y
                               : r.min.y + line * 0.5f;
    caretImage_->color = caretColor;
    // Both anchors are at the parent's middle, so the position is taken relative to the
    // rectangle's centre: x 10 in a rectangle centred on 50 gives -40.
    caretImage_->rectTransform().setLayout(Vec2(0.5f), Vec2(0.5f), Vec2(0.5f),
                                           Vec2(t->caretX(caret_), y) - r.center(),
                                           Vec2(caretWidth, line));
}

}  // namespace sky
