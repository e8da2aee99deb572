#pragma once
// The car's sounds as a player hears them: the driving scene on the shared test course with
// the sound recorded (as `--audio-out` does) and a pair of ears riding behind the car.
// Frames are of a fixed length, and the recording is mixed by their clock.
//
// To tell the car's sounds apart in the mix, the rig can give the car pure tones for clips,
// one frequency per sound. A test that needs to know when something happened puts a
// "marker" tone of its own into the mix while it sees the condition, and compares the two in
// the recording: where a sound lies is read from the recording, never from the clock.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/WavFile.h"
#include "platform/core/PrefsStore.h"
#include "scene/DriveScene.h"

namespace sky {

class AudioSource;
class Engine;
class RavoVehicleController;

namespace test {

inline constexpr int kRate = 44100;

/// The tones given for the car's clips (Hz at pitch 1).
struct ToneClips {
    static constexpr double engine = 200.0;
    static constexpr double horn = 1000.0;
    static constexpr double siren = 1400.0;
    static constexpr double wind = 1800.0;
    static constexpr double blinker = 2200.0;  ///< a 60 ms tick every 0.5 s
    static constexpr double skid = 2600.0;     ///< the standard skid
    static constexpr double gravelRoll = 3000.0;
    static constexpr double gravelSkid = 3400.0;
    static constexpr double knock = 3800.0;      ///< 0.1 s
    static constexpr double collision = 5000.0;  ///< 0.3 s
    static constexpr double marker = 4400.0;
    static constexpr double hornLength = 0.4;     ///< s
    static constexpr double blinkerPeriod = 0.5;  ///< s

    /// Replaces every clip of the car by a tone file (engine, horn, siren, wind, blinker,
    /// standard skid, gravel roll and skid, wheel knock, collision) and drops the rest
    /// (brakes, the terrain's grounds), so each sound is one frequency in the mix.
    static void giveTo(RavoVehicleController& car);
    /// The car's engine tone only.
    static void engineOnly(RavoVehicleController& car);
};

class CarSoundRig {
public:
    /// `music` is the stored sound switch.
    explicit CarSoundRig(DriveSceneOptions options, int music = 1);
    ~CarSoundRig();

    bool recording() const;
    Engine& engine() { return *engine_; }
    RavoVehicleController& car() const { return *scene_.car; }
    const TestCourse& course() const { return scene_.course; }

    /// Runs frames for `seconds` of wall time; `eachFrame` after every frame.
    void runFor(double seconds, const std::function<void()>& eachFrame = {});
    /// Puts the car moving straight ahead at `kmh`, its wheels rolling with it.
    void launch(float kmh);
    /// The test's own tone (2D, looped), played while `on`.
    void mark(bool on);

    /// Closes the device and reads back the recording.
    WavData finish();

private:
    std::unique_ptr<PrefsStore> prefs_;
    std::unique_ptr<Engine> engine_;
    DriveScene scene_;
    AudioSource* marker_ = nullptr;
    std::string wav_;
    bool marked_ = false;
};

/// The strength of the `hz` tone every `step` seconds, over `span`-second stretches.
std::vector<float> toneTrack(const std::vector<float>& s, double hz, double span = 0.02,
                             double step = 0.005);
/// Stretches of a track above `threshold`, as [from, to) seconds into the recording (the
/// middle of the first and past the last stretch above it).
struct Span {
    double from, to;
    double length() const { return to - from; }
};
std::vector<Span> spansAbove(const std::vector<float>& track, float threshold, double span = 0.02,
                             double step = 0.005);
/// The part of a recording between two times.
std::vector<float> between(const std::vector<float>& s, double from, double to);
/// Frequency of the (only) tone in each `span` stretch, every `step` s (0 where silent).
std::vector<double> pitchTrack(const std::vector<float>& s, double span = 0.04, double step = 0.02);

}  // namespace test
}  // namespace sky
