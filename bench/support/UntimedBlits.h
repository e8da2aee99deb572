#pragma once
// Leaves the renderer's copy of its finished picture to the window out of the timed part of
// a frame. On this machine's software GPU that copy is where the CPU waits for the rasteriser
// to draw the whole frame, so a timer running through it measures the drawing, not what a
// phone's CPU pays for the frame. Everything before the copy (the submission) and after it
// (the rest of the frame's work) stays timed.
//
// It puts a wrapper in libepoxy's dispatch slot for glBlitFramebuffer, which stops the timer
// around the driver's blit, and puts the driver's function back when it goes. Make one just
// before the benchmark loop, after at least one frame has been drawn (which resolves the slot
// to the driver's function), and draw nothing outside the loop while it lives.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

namespace sky::bench {

class UntimedBlits {
public:
    explicit UntimedBlits(benchmark::State& state) : state_(state) {
        real_ = epoxy_glBlitFramebuffer;
        active_ = this;
        epoxy_glBlitFramebuffer = &UntimedBlits::blit;
    }
    ~UntimedBlits() {
        epoxy_glBlitFramebuffer = real_;
        active_ = nullptr;
    }
    UntimedBlits(const UntimedBlits&) = delete;
    UntimedBlits& operator=(const UntimedBlits&) = delete;

    /// Blits since the last call. A frame with none was not copied to the window, and its
    /// figure would be a different one.
    int take() {
        const int n = count_;
        count_ = 0;
        return n;
    }

private:
    static void blit(GLint sx0, GLint sy0, GLint sx1, GLint sy1, GLint dx0, GLint dy0, GLint dx1,
                     GLint dy1, GLbitfield mask, GLenum filter) {
        UntimedBlits* t = active_;
        if (t) t->state_.PauseTiming();
        real_(sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1, mask, filter);
        if (t) {
            t->state_.ResumeTiming();
            ++t->count_;
        }
    }

    using BlitFn = decltype(epoxy_glBlitFramebuffer);
    static inline UntimedBlits* active_ = nullptr;
    static inline BlitFn real_ = nullptr;
    benchmark::State& state_;
    int count_ = 0;
};

}  // namespace sky::bench
