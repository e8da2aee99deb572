#pragma once
// Times a frame's GPU submission up to the point where the renderer copies its finished
// picture to the window. On this machine's software GPU that copy is where the CPU waits for
// the rasteriser to draw the whole frame, so a timer running through it measures the drawing,
// not what a phone's CPU pays to submit. The copy is the frame's first framebuffer blit
// (a multisampled picture is resolved by one too); the timer stops on entry to it, and
// starts again when the loop is ready for the next frame.
//
// It works by putting a wrapper in libepoxy's dispatch slot for glBlitFramebuffer, after the
// warm-up frames have resolved the slot to the driver's function, and putting the driver's
// function back when it goes.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

namespace sky::bench {

class SubmitTimer {
public:
    /// Call after at least one frame has been drawn, so the blit entry point is resolved.
    explicit SubmitTimer(benchmark::State& state) : state_(state) {
        real_ = epoxy_glBlitFramebuffer;
        active_ = this;
        epoxy_glBlitFramebuffer = &SubmitTimer::blit;
    }
    ~SubmitTimer() {
        epoxy_glBlitFramebuffer = real_;
        active_ = nullptr;
    }
    SubmitTimer(const SubmitTimer&) = delete;
    SubmitTimer& operator=(const SubmitTimer&) = delete;

    /// Before each frame: the next blit stops the timer.
    void arm() { stopped_ = false; }
    /// After the frame's submission: stops the timer if no blit did (a frame that draws
    /// nothing), so the caller can always wait for the GPU and resume. False when the
    /// frame had no blit, which would make the figure a different one.
    bool stop() {
        if (stopped_) return true;
        stopped_ = true;
        state_.PauseTiming();
        return false;
    }

private:
    static void blit(GLint sx0, GLint sy0, GLint sx1, GLint sy1, GLint dx0, GLint dy0, GLint dx1,
                     GLint dy1, GLbitfield mask, GLenum filter) {
        if (SubmitTimer* t = active_; t && !t->stopped_) {
            t->stopped_ = true;
            t->state_.PauseTiming();
        }
        real_(sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1, mask, filter);
    }

    using BlitFn = decltype(epoxy_glBlitFramebuffer);
    static inline SubmitTimer* active_ = nullptr;
    static inline BlitFn real_ = nullptr;
    benchmark::State& state_;
    bool stopped_ = true;
};

}  // namespace sky::bench
