#pragma once
// Holds the windowed loop to a target frame rate. Each wait ends the current frame no
// sooner than one frame interval after the previous one ended, keeping a steady cadence;
// after a slow frame it starts afresh instead of rushing short frames to catch up.
//
// The wait sleeps: on a phone, a core kept busy waiting is battery burnt for nothing. It
// sleeps to a short tail before the mark, and again if the sleep wakes early, and spins on
// the clock only for that tail. A sleep that wakes late costs nothing over the frames: the
// cadence is kept from the marks, not from when each wait ended, so the next wait is shorter.
#include <functional>

namespace sky {

class FramePacer {
public:
    using Clock = std::function<double()>;  ///< seconds, steady
    /// The system's sleep: it may wake late, and a signal may wake it early.
    using Sleep = std::function<void(double seconds)>;

    /// The longest the pacer spins on the clock at the end of a wait.
    static constexpr double kSpinSeconds = 0.0002;  ///< s

    /// SDL's performance counter and the system's sleep.
    FramePacer();
    FramePacer(Clock clock, Sleep sleep);

    /// Waits out the rest of this frame at `framesPerSecond`; 0 or less: no wait.
    void wait(int framesPerSecond);
    double now() const { return clock_(); }

private:
    void waitUntil(double mark);

    Clock clock_;
    Sleep sleep_;
    double next_ = 0.0;
    bool started_ = false;
};

}  // namespace sky
