#pragma once
// A scene with every UI widget on one screen, for trying them by hand and for screenshots:
// buttons in each state (one with an outline, one that cannot be pressed), a sliced panel, a
// slider, a text field with a character limit, a faded panel group that lets touches through,
// a looping animated button, a paged scroll view of levels and a wheel turned by dragging.
// A line of text at the bottom reports the last event any of them sent.
namespace sky {

class Engine;

/// Builds the gallery into the current scene. Needs the engine's UiSystem; without one it
/// logs an error and returns false.
bool BuildUiGallery(Engine& engine);

}  // namespace sky
