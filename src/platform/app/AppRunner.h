#pragma once
// The frame loops. runWindowed measures real frame time, runs the engine's frame (whose
// input step polls the platform), lets the caller draw, and shows the frame, held to the
// app's target frame rate. runHeadless runs frames of a fixed length without touching SDL,
// so a run repeats exactly.
//
// Both can stop after a number of frames or an amount of time, and call a screenshot hook
// once after frame N of the run has been drawn (in a window: before it is shown, while the
// back buffer still holds it).
#include <functional>
#include <optional>

namespace sky {

class Engine;
class Window;

struct FrameLoopOptions {
    std::optional<long long> frames;     ///< stop after this many frames
    std::optional<double> seconds;       ///< s; stop once this much frame time has run
    long long screenshotAfterFrame = 0;  ///< frame of this run, from 1; 0: none
    std::function<void(Engine&)> screenshot;
    /// s; when set the windowed loop hands the engine frames of this length instead of the
    /// measured ones (still shown at the target rate), so frame N always shows the same
    /// moment of the game, whatever the machine's speed.
    std::optional<float> fixedFrameSeconds;
};

struct FrameLoopResult {
    long long frames = 0;  ///< frames run by this loop
    bool screenshotTaken = false;
    bool quitRequested = false;  ///< ended by a quit (window closed, game quit)
};

/// Draws the engine's frame after its after-frame updates; may be empty when the renderer
/// draws in its own render hook.
using RenderCallback = std::function<void(Engine&, Window&)>;

FrameLoopResult runWindowed(Engine& engine, Window& window, const RenderCallback& render,
                            const FrameLoopOptions& options = {});

inline constexpr float kHeadlessFrameSeconds = 1.0f / 60.0f;  ///< s

/// Runs fixed frames of `frameSeconds` until a limit of `options` or a quit; with neither
/// limit it runs until the game quits.
FrameLoopResult runHeadless(Engine& engine, const FrameLoopOptions& options,
                            float frameSeconds = kHeadlessFrameSeconds);

}  // namespace sky
