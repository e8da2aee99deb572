#include "platform/app/InputUiBridge.h"

#include "platform/app/Window.h"
#include "platform/input/Input.h"
#include "platform/ui/UiSystem.h"

namespace sky {
namespace {

std::optional<UiKey> editingKey(KeyCode key) {
    switch (key) {
        case KeyCode::Backspace:
            return UiKey::Backspace;
        case KeyCode::Delete:
            return UiKey::Delete;
        case KeyCode::LeftArrow:
            return UiKey::Left;
        case KeyCode::RightArrow:
            return UiKey::Right;
        case KeyCode::Home:
            return UiKey::Home;
        case KeyCode::End:
            return UiKey::End;
        case KeyCode::Return:
        case KeyCode::KeypadEnter:
            return UiKey::Enter;
        case KeyCode::Escape:
            return UiKey::Escape;
        default:
            return std::nullopt;
    }
}

}  // namespace

InputUiBridge::InputUiBridge(Input& input, UiSystem& ui, const Window* window)
    : input_(input), ui_(ui), window_(window) {}

glm::vec2 InputUiBridge::toScreen(glm::vec2 p) const {
    if (window_ && window_->size().y > 0) {
        const float scale = window_->pixelScale();
        return {p.x * scale, (static_cast<float>(window_->size().y) - p.y) * scale};
    }
    return {p.x, ui_.screenSize().y - p.y};
}

void InputUiBridge::onInput(Engine&) {
    passPointers();
    passKeys();
    // The on-screen keyboard (and SDL's text events) only while a text field is edited.
    const bool wantText = ui_.wantsTextInput();
    if (wantText != textInputOn_) {
        textInputOn_ = wantText;
        input_.setTextInputActive(wantText);
    }
}

void InputUiBridge::passPointers() {
    for (const Pointer& p : input_.pointers()) {
        const int id = p.isMouse ? UiSystem::kMousePointerId : p.id;
        const PointerKind kind = p.isMouse ? PointerKind::Mouse : PointerKind::Touch;
        // The frame's events are summed up per pointer; replay them in the order they must
        // have happened: press where it went down, movement, then the release.
        if (p.pressedThisFrame)
            ui_.injectPointer(id, toScreen(p.pressPosition), PointerPhase::Down, kind);
        const bool moved =
            p.pressedThisFrame ? p.position != p.pressPosition : p.delta != glm::vec2(0.0f);
        if (moved) ui_.injectPointer(id, toScreen(p.position), PointerPhase::Move, kind);
        if (p.releasedThisFrame)
            ui_.injectPointer(
                id, toScreen(p.position),
                p.phase == TouchPhase::Canceled ? PointerPhase::Cancel : PointerPhase::Up, kind);
    }
}

void InputUiBridge::passKeys() {
    if (!input_.typedText().empty()) ui_.injectText(input_.typedText());
    for (const KeyPress& k : input_.keyPresses())
        if (auto key = editingKey(k.key)) ui_.injectKey(*key);
}

}  // namespace sky
