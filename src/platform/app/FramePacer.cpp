#include "platform/app/FramePacer.h"

#include <SDL.h>

namespace sky {
namespace {

double sdlSeconds() {
    static const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    return static_cast<double>(SDL_GetPerformanceCounter()) / frequency;
}

void sdlSleep(double seconds) {
    // The system sleep may oversleep by a millisecond or more; sleep short of the mark and
    // spin the rest.
    const double until = sdlSeconds() + seconds;
    if (seconds > 0.002) SDL_Delay(static_cast<Uint32>((seconds - 0.0015) * 1000.0));
    while (sdlSeconds() < until) {
    }
}

}  // namespace

FramePacer::FramePacer() : FramePacer(sdlSeconds, sdlSleep) {}

FramePacer::FramePacer(Clock clock, Sleep sleep)
    : clock_(std::move(clock)), sleep_(std::move(sleep)) {}

void FramePacer::wait(int fps) {
    if (fps <= 0) {
        started_ = false;
        return;
    }
    const double interval = 1.0 / static_cast<double>(fps);
    const double t = clock_();
    if (!started_) {
        started_ = true;
        next_ = t + interval;
        return;
    }
    if (t < next_) {
        sleep_(next_ - t);
        next_ += interval;
    } else if (t - next_ > interval) {
        next_ = t + interval;  // more than a frame late: no burst of short frames after it
    } else {
        next_ += interval;
    }
}

}  // namespace sky
