#pragma once
// The `skyway` command line.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/app/AppServices.h"
#include "platform/app/AppSetup.h"
#include "platform/input/KeyCode.h"

namespace sky {

struct Options {
    bool headless = false;
    bool help = false;
    bool version = false;
    std::string scene;  ///< empty: the first scene of the build
    /// --level N: start in level N ("Level" + N), 1 … 60; it sets `scene`.
    std::optional<int> level;
    /// --report FILE.json: what happened in the run, written when it ends.
    std::optional<std::string> report;
    std::optional<long long> frames;  ///< run this many frames, then exit 0
    std::optional<double> seconds;    ///< run this much frame time, then exit 0
    unsigned long long seed = 1;
    std::optional<std::string> prefs;  ///< stored preferences file

    // The window and the sound.
    DisplayOptions display;  ///< --fullscreen, --windowed, --width, --height, --gles
    bool noSound = false;    ///< --nosound: the silent sound device
    /// --audio-out FILE.wav: record everything played into FILE instead of the speakers.
    std::optional<std::string> audioOut;
    /// --screenshot FILE: a PNG of the frame after --frames N, then exit.
    std::optional<std::string> screenshot;

    // Trying the phone's paths on a desktop.
    /// --tilt-keys LEFT,RIGHT: these keys roll a pretend phone, so tilt steering can be
    /// tried without one.
    std::optional<std::pair<KeyCode, KeyCode>> tiltKeys;
    /// --platform NAME: the platform the game is told it runs on (the phone's controls and
    /// back key on "Android").
    std::optional<RuntimePlatform> platform;
    /// --touch: input as on a phone: the touch controls, and the mouse as a finger.
    bool touch = false;

    // Driving the player's car (in the scenes that have one) from the command line.
    /// --drive FILE: a scripted input timeline for the car.
    std::optional<std::string> drive;
    /// --telemetry FILE.csv: one row of the car's state per physics step.
    std::optional<std::string> telemetry;
    /// --car FILE.json: car settings over the default ones (only the fields present).
    std::optional<std::string> car;
    /// --autopilot: an AI driver follows the course's route.
    bool autopilot = false;
    /// --watch: with --level N, the level is built again whenever its file changes.
    bool watch = false;
};

/// Parses argv (without the program name). On a bad command line returns false with a
/// message naming the offending argument.
bool parseCommandLine(const std::vector<std::string>& args, Options& out, std::string& error);
std::string usageText();

/// main(): parse, set up the engine and run.
int runSkyway(int argc, char** argv);

}  // namespace sky
