#pragma once
// Hands the frame's pointers, typed text and editing keys from the input system to the UI.
// Added after the input system, so it reads this frame's input before the UI step routes it.
//
// Input reports pointers in window units with the origin at the top-left corner; the UI
// works in drawable pixels from the bottom-left corner. On a high-density display the two
// differ by the window's pixel scale. The mouse becomes the UI's mouse pointer (its left
// button presses), every finger a touch pointer of its own. The arrow keys and a pad's d-pad,
// left stick and A button become the UI's focus moves and presses (which the UI uses only
// where a screen switched its focus navigation on).
#include <glm/vec2.hpp>
#include <optional>

#include "platform/core/EngineSystem.h"
#include "platform/ui/PointerEvents.h"

namespace sky {

class Input;
class UiSystem;
class Window;

class InputUiBridge : public EngineSystem {
public:
    /// Without a window (headless) window units are taken as pixels of the UI's screen.
    InputUiBridge(Input& input, UiSystem& ui, const Window* window = nullptr);

    void onInput(Engine& engine) override;

    /// A point in window units (top-left origin, y down) in UI screen pixels.
    glm::vec2 toScreen(glm::vec2 windowPoint) const;

private:
    void passPointers();
    void passKeys();
    /// A pad's d-pad, left stick and A button as focus moves and presses. A stick held over
    /// moves once, then again after a pause and on at a steady rate, as a held key repeats.
    void passPad(double now);

    Input& input_;
    UiSystem& ui_;
    const Window* window_;
    /// What SDL was last told; unknown at first (a desktop starts with text events on).
    std::optional<bool> textInputOn_;
    std::optional<UiKey> stickKey_;
    double stickRepeatAt_ = 0.0;
};

}  // namespace sky
