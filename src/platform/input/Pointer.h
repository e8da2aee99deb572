#pragma once
// Mouse and fingers as one list of pointers, which is what the UI routes its presses from.
#include <glm/vec2.hpp>

namespace sky {

/// Where a pointer is in its press this frame (the mouse's phases follow its left button).
/// The UI keeps its own event phases; the app's bridge turns these into them.
enum class TouchPhase {
    Began,       ///< went down this frame
    Moved,       ///< down, and moved this frame
    Stationary,  ///< down, or the mouse hovering, without movement this frame
    Ended,       ///< let go this frame
    Canceled,    ///< taken away this frame without a release (focus lost): not a click
};

/// The mouse is always pointer 0; fingers take the lowest free id from 1 up, and give it
/// back when they lift, so ids stay small and never clash with the mouse.
inline constexpr int kMousePointerId = 0;

struct Pointer {
    int id = kMousePointerId;
    bool isMouse = true;
    /// Window pixels, origin at the top-left corner, y growing downwards (as SDL reports
    /// them). On a high-density display the drawable may have more pixels than the window;
    /// Window::pixelScale gives the factor.
    glm::vec2 position{0.0f};
    glm::vec2 pressPosition{0.0f};  ///< where it went down
    glm::vec2 delta{0.0f};          ///< movement this frame, window pixels
    bool down = false;              ///< held at the end of this frame (mouse: left button)
    bool pressedThisFrame = false;
    bool releasedThisFrame = false;  ///< let go or canceled this frame
    TouchPhase phase = TouchPhase::Stationary;
};

}  // namespace sky
