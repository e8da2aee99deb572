#pragma once

namespace sky {

/// The engine's clocks. Game time runs with the time scale; real time does not.
struct Time {
    double time = 0;                   ///< s, game time (inside a physics step: that step's time)
    double realtimeSinceStartup = 0;   ///< s, real time, never scaled
    float deltaTime = 0;               ///< s, scaled frame time (inside a physics step: the step)
    float unscaledDeltaTime = 0;       ///< s, real frame time
    float fixedDeltaTime = 0.02f;      ///< s, physics step length
    float timeScale = 1;               ///< 0 = stopped
    float maximumDeltaTime = 0.3333f;  ///< s, most game time simulated in one frame
    double fixedTime = 0;              ///< s, game time of the latest physics step
    long long frameCount = 0;
    bool inFixedStep = false;
};

}  // namespace sky
