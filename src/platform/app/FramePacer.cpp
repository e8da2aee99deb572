#include "platform/app/FramePacer.h"

#include <SDL.h>

#include <chrono>
#include <thread>

namespace sky {
namespace {

double sdlSeconds() {
    static const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    return static_cast<double>(SDL_GetPerformanceCounter()) / frequency;
}

// SDL_Delay takes whole milliseconds, too coarse to sleep to a fraction of a millisecond
// before the mark.
void systemSleep(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}  // namespace

FramePacer::FramePacer() : FramePacer(sdlSeconds, systemSleep) {}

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
        waitUntil(next_);
        next_ += interval;
    } else if (t - next_ > interval) {
        next_ = t + interval;  // more than a frame late: no burst of short frames after it
    } else {
        next_ += interval;
    }
}

void FramePacer::waitUntil(double mark) {
    for (double left = mark - clock_(); left > kSpinSeconds; left = mark - clock_())
        sleep_(left - kSpinSeconds);
    while (clock_() < mark) {
    }
}

}  // namespace sky
