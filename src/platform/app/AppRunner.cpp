/*
 * Runs engine frames in a loop until a quit is requested or a frame or time limit is met. Both
 * loops check the limits up front, test for the end before each frame, and count a frame before
 * the screenshot hook looks at the count. The windowed loop also sees that SDL events reach an
 * AppLifecycle, through the input system's handler or by polling itself, and holds its rate with
 * FramePacer. The headless loop only advances by a fixed step.
 */
#include "platform/app/AppRunner.h"

#include <SDL.h>

#include <cmath>
#include <memory>

#include "platform/app/AppLifecycle.h"
#include "platform/app/AppServices.h"
#include "platform/app/FramePacer.h"
#include "platform/app/Window.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"

namespace sky {
namespace {

constexpr int kDefaultFrameRate = 60;  ///< frames per second without app services

// An absent limit passes. Zero passes too and gives a run of no frames, because limitReached is
// then true before the first one.
bool limitsValid(const FrameLoopOptions& o) {
    if (o.frames && *o.frames < 0) {
        Log::error("frame loop: a frame count of " + std::to_string(*o.frames) +
                   " is negative; no frames run");
        return false;
    }
    if (o.seconds && (!std::isfinite(*o.seconds) || *o.seconds < 0.0)) {
        Log::error("frame loop: a run time of " + std::to_string(*o.seconds) +
                   " s is not a finite positive number; no frames run");
        return false;
    }
    return true;
}

bool limitReached(const FrameLoopOptions& o, long long frames, double elapsed) {
    if (o.frames && frames >= *o.frames) return true;
    // A run of T seconds takes the frames that start before T (a tiny tolerance keeps 1/60
    // steps from adding one frame too many by rounding).
    if (o.seconds && elapsed >= *o.seconds - 1e-9) return true;
    return false;
}

// r.frames must already include the frame just drawn. It grows by one per frame, so the equality
// holds at most once in a run; a run that ends before that frame leaves screenshotTaken false.
void afterFrame(Engine& engine, const FrameLoopOptions& o, FrameLoopResult& r) {
    if (o.screenshotAfterFrame > 0 && r.frames == o.screenshotAfterFrame && o.screenshot) {
        o.screenshot(engine);
        r.screenshotTaken = true;
    }
}

}  // namespace

FrameLoopResult runWindowed(Engine& engine, Window& window, const RenderCallback& render,
                            const FrameLoopOptions& options) {
    FrameLoopResult result;
    if (!limitsValid(options)) return result;

    // Window and lifecycle events must reach the app: through the input system's polling
    // when there is one that polls SDL, else the loop polls itself.
    std::unique_ptr<AppLifecycle> ownLifecycle;
    AppLifecycle* lifecycle = engine.system<AppLifecycle>();
    if (!lifecycle) {
        ownLifecycle = std::make_unique<AppLifecycle>(&window);
        lifecycle = ownLifecycle.get();
    }
    // A lifecycle added without a window gets this one, so that its window ID check applies; one
    // that has a window keeps it.
    if (!lifecycle->window()) lifecycle->setWindow(&window);
    Input* input = engine.system<Input>();
    const bool inputPolls = input && input->pollsSdl();
    bool handlerInstalled = false;
    if (inputPolls && !input->hasPlatformEventHandler()) {
        input->setPlatformEventHandler(
            [&engine, lifecycle](const SDL_Event& e) { lifecycle->handleEvent(engine, e); });
        handlerInstalled = true;
    }
    if (input) input->setWindowSize(window.size().x, window.size().y);

    float fixedStep = 0.0f;
    if (options.fixedFrameSeconds) {
        fixedStep = *options.fixedFrameSeconds;
        if (!std::isfinite(fixedStep) || fixedStep <= 0.0f) {
            Log::error("frame loop: a frame length of " + std::to_string(fixedStep) +
                       " s is not positive; using 1/60 s");
            fixedStep = kHeadlessFrameSeconds;
        }
    }

    FramePacer pacer;
    const AppServices* services = engine.system<AppServices>();
    auto targetRate = [&] { return services ? services->targetFrameRate() : kDefaultFrameRate; };
    double last = pacer.now();
    double elapsed = 0.0;
    bool first = true;
    while (!engine.quitRequested() && !limitReached(options, result.frames, elapsed)) {
        const double now = pacer.now();
        double dt = now - last;
        last = now;
        if (first) {
            // Nothing ran before the first frame; give it one frame's worth of time.
            const int rate = targetRate();
            // A target of 0 or less means no pacing and cannot serve as a divisor, so the default
            // rate stands in.
            dt = 1.0 / static_cast<double>(rate > 0 ? rate : kDefaultFrameRate);
            first = false;
        }
        // Replaces the first frame's value as well. Since elapsed sums dt, a time limit then
        // counts frame time and not clock time: 2 s in steps of 0.25 s is 8 frames, however long
        // they take.
        if (fixedStep > 0.0f) dt = fixedStep;
        elapsed += dt;
        // Drained before the frame runs, so the engine hears of a pause first. A quit that arrives
        // here still lets this frame finish, because the loop tests for it only at the top.
        if (!inputPolls) {
            SDL_Event e;
            while (SDL_PollEvent(&e)) lifecycle->handleEvent(engine, e);
        }
        engine.runFrame(static_cast<float>(dt));
        ++result.frames;
        if (render) render(engine, window);
        afterFrame(engine, options, result);
        window.swap();
        // The target is asked for anew each frame, so a rate the game changes takes hold without
        // restarting the loop.
        pacer.wait(targetRate());
    }
    // The handler may point to the lifecycle owned by this call, which is gone after the return,
    // so it must be taken out. A handler that was there beforehand stays.
    if (handlerInstalled) input->setPlatformEventHandler({});
    result.quitRequested = engine.quitRequested();
    return result;
}

FrameLoopResult runHeadless(Engine& engine, const FrameLoopOptions& options, float frameSeconds) {
    FrameLoopResult result;
    if (!limitsValid(options)) return result;
    // A zero or negative length would never bring elapsed up to a time limit. Unlike a bad limit,
    // which runs no frames, a bad length is replaced and the run goes on.
    if (!std::isfinite(frameSeconds) || frameSeconds <= 0.0f) {
        Log::error("frame loop: a frame length of " + std::to_string(frameSeconds) +
                   " s is not positive; using 1/60 s");
        frameSeconds = kHeadlessFrameSeconds;
    }
    // Summed in double from the float step; at the default length a limit of 1 s is met after
    // exactly 60 frames.
    double elapsed = 0.0;
    while (!engine.quitRequested() && !limitReached(options, result.frames, elapsed)) {
        engine.runFrame(frameSeconds);
        elapsed += static_cast<double>(frameSeconds);
        ++result.frames;
        afterFrame(engine, options, result);
    }
    result.quitRequested = engine.quitRequested();
    return result;
}

}  // namespace sky
