#pragma once
// Holds the windowed loop to a target frame rate. Each wait ends the current frame no
// sooner than one frame interval after the previous one ended, keeping a steady cadence;
// after a slow frame it starts afresh instead of rushing short frames to catch up.
#include <functional>

namespace sky {

class FramePacer {
public:
    using Clock = std::function<double()>;  ///< seconds, steady
    using Sleep = std::function<void(double seconds)>;

    /// SDL's performance counter and a sleep that wakes on time.
    FramePacer();
    FramePacer(Clock clock, Sleep sleep);

    /// Waits out the rest of this frame at `framesPerSecond`; 0 or less: no wait.
    void wait(int framesPerSecond);
    double now() const { return clock_(); }

private:
    Clock clock_;
    Sleep sleep_;
    double next_ = 0.0;
    bool started_ = false;
};

}  // namespace sky
