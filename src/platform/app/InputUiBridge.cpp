#include "platform/app/InputUiBridge.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/app/Window.h"
#include "platform/core/Engine.h"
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
        case KeyCode::UpArrow:
            return UiKey::Up;
        case KeyCode::DownArrow:
            return UiKey::Down;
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

// A stick pushed past this share of its travel counts as a push of the d-pad.
constexpr float kStickPush = 0.5f;
constexpr double kStickFirstRepeat = 0.45;  // s held before the focus moves again
constexpr double kStickRepeat = 0.15;       // s between moves after that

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

void InputUiBridge::onInput(Engine& engine) {
    passPointers();
    passKeys();
    passPad(engine.time().realtimeSinceStartup);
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

void InputUiBridge::passPad(double now) {
    // The pad's buttons as key codes: A first, the d-pad from the twelfth on.
    static constexpr std::pair<KeyCode, UiKey> buttons[] = {
        {KeyCode::JoystickButton11, UiKey::Up},   {KeyCode::JoystickButton12, UiKey::Down},
        {KeyCode::JoystickButton13, UiKey::Left}, {KeyCode::JoystickButton14, UiKey::Right},
        {KeyCode::JoystickButton0, UiKey::Enter},
    };
    for (const auto& [code, key] : buttons)
        if (input_.getKeyDown(code)) ui_.injectKey(key);

    const float x = input_.gamepadAxis("Horizontal");
    const float y = input_.gamepadAxis("Vertical");
    std::optional<UiKey> key;
    if (std::max(std::fabs(x), std::fabs(y)) >= kStickPush) {
        if (std::fabs(x) > std::fabs(y))
            key = x > 0.0f ? UiKey::Right : UiKey::Left;
        else
            key = y > 0.0f ? UiKey::Up : UiKey::Down;
    }
    if (!key) {
        stickKey_.reset();
        return;
    }
    if (key != stickKey_) {
        stickKey_ = key;
        stickRepeatAt_ = now + kStickFirstRepeat;
        ui_.injectKey(*key);
    } else if (now >= stickRepeatAt_) {
        stickRepeatAt_ = now + kStickRepeat;
        ui_.injectKey(*key);
    }
}

}  // namespace sky
