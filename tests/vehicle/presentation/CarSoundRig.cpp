/*
 * Records a driving scene's sound to a WAV file and measures the tones in it. The car's clips are
 * replaced by generated sines, so one sound can be found in the mix by its frequency. The
 * constructor builds the scene with the ears and a marker source, runFor() advances it frame by
 * frame, and finish() destroys the engine and reads the file back. toneTrack() and pitchTrack()
 * then turn a channel into values at a fixed step, and spansAbove() turns such a track into times.
 * The car must not be used after finish().
 */
#include "CarSoundRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/MixMeasure.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "support/TestSupport.h"
#include "vehicle/RavoVehicleController.h"

namespace sky::test {

namespace {

constexpr double kPi = 3.14159265358979323846;

/// A tone `seconds` long; `on` seconds of it sounding (the rest silent), with short fades
/// where it starts and stops inside the clip.
std::string toneFile(const std::string& name, double hz, double seconds, double on = -1.0) {
    static const std::string dir = tempDir("car-sound-clips");
    const std::string path = dir + "/" + name + ".wav";
    // The name alone decides whether a file is reused, so tones that differ in pitch or length
    // need different names.
    if (std::filesystem::exists(path)) return path;
    std::vector<float> s(static_cast<std::size_t>(seconds * kRate));
    const double sounding = on < 0.0 ? seconds : on;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        double e = t < sounding ? 1.0 : 0.0;
        // The ramps last 3 ms: with `on` = 0.06, t = 0.0015 and t = 0.0585 both give 0.5. Tones
        // made without `on` get no fade; theirs are whole numbers of cycles (1400 Hz for 0.5 s is
        // 700), so they loop without a click.
        if (on >= 0.0) e *= std::min({1.0, t / 0.003, std::max(0.0, sounding - t) / 0.003});
        s[i] = static_cast<float>(0.2 * e * std::sin(2.0 * kPi * hz * t));
    }
    std::string error;
    EXPECT_TRUE(writeWav16(path, s.data(), s.size(), 1, kRate, error)) << error;
    return path;
}

std::string capturePath() {
    // Rigs share this one path, so a recording has to be read before the next rig is built.
    static const std::string path = tempDir("car-sound-capture") + "/mix.wav";
    return path;
}

}  // namespace

void ToneClips::giveTo(RavoVehicleController& car) {
    VehicleSoundsClass& s = car._sounds;
    s.engineSound = toneFile("engine", engine, 1.0);
    s.hornSound = toneFile("horn", horn, hornLength, hornLength);
    s.reverseSirenSound = toneFile("siren", siren, 0.5);
    s.windSound = toneFile("wind", wind, 1.0);
    // Sounds for 60 ms of its 0.5 s, so the clip repeated gives one tick per period.
    s.blinkingSound = toneFile("blinker", blinker, blinkerPeriod, 0.06);
    s.handBrakeSound.clear();
    s.airBrakeSound.clear();
    s.wheelImpactSound = toneFile("knock", knock, 0.1, 0.1);
    s.collisionSounds = {toneFile("collision", collision, 0.3, 0.3)};
    VehicleGroundSoundsClass& g = car._groundSounds;
    g.standardSkidSound = toneFile("skid", skid, 1.0);
    GroundSoundsClass gravel;
    gravel.name = "Gravel";
    gravel.groundTag = "Gravel";
    gravel.groundSound = toneFile("gravel-roll", gravelRoll, 1.0);
    gravel.volumeSound = 0.5f;
    gravel.skiddingSound = toneFile("gravel-skid", gravelSkid, 1.0);
    g.groundSounds = {gravel};
}

// Starts from giveTo(), which also clears the brake sounds, and leaves a single tone, as
// pitchTrack() needs.
void ToneClips::engineOnly(RavoVehicleController& car) {
    giveTo(car);
    VehicleSoundsClass& s = car._sounds;
    s.hornSound.clear();
    s.reverseSirenSound.clear();
    s.windSound.clear();
    s.blinkingSound.clear();
    s.wheelImpactSound.clear();
    s.collisionSounds.clear();
    car._groundSounds.standardSkidSound.clear();
    car._groundSounds.groundSounds.clear();
}

CarSoundRig::CarSoundRig(DriveSceneOptions options, int music) {
    // The volume belongs to the class, not to an instance, so a level left by an earlier scene
    // would carry over.
    AudioListener::setVolume(1.0f);
    prefs_ = std::make_unique<PrefsStore>(tempDir("car-sound-prefs") + "/prefs.json");
    prefs_->setInt("music", music);
    engine_ = std::make_unique<Engine>();
    // The engine gets a plain pointer; prefs_ is declared before engine_ and so outlives it.
    engine_->setPrefs(prefs_.get());
    AudioOptions audio;
    audio.outputFile = capturePath();
    engine_->addSystem<AudioSystem>(audio);
    engine_->addSystem<PhysicsWorld>();
    std::vector<std::string> errors;
    const bool built = buildDriveScene(*engine_, options, &scene_, &errors);
    EXPECT_TRUE(built && scene_.car) << (errors.empty() ? std::string() : errors.front());
    // With no car, marker_ stays null and recording() returns false, which tests check before they
    // touch car().
    if (!built || !scene_.car) return;
    // The player's ears, behind the car as the chase camera is.
    GameObject& ears = engine_->createObject("Ears", &scene_.car->transform());
    ears.transform().setLocalPosition(Vec3(0.0f, 1.5f, -5.0f));
    ears.addComponent<AudioListener>();
    GameObject& m = engine_->createObject("Marker");
    marker_ = &m.addComponent<AudioSource>();
    marker_->setPlayOnAwake(false);
    marker_->setLoop(true);
    // Not spatial, so the marker's level does not depend on where the ears are.
    marker_->setSpatialBlend(0.0f);
    marker_->setVolume(0.5f);
    std::string why;
    marker_->setClip(AudioClip::load(toneFile("marker", ToneClips::marker, 1.0), &why));
    EXPECT_TRUE(marker_->clip()) << why;
}

CarSoundRig::~CarSoundRig() = default;

bool CarSoundRig::recording() const {
    const auto* audio = engine_->system<AudioSystem>();
    return audio && audio->device().output() == AudioOutput::File && scene_.car;
}

void CarSoundRig::runFor(double seconds, const std::function<void()>& eachFrame) {
    // Frames as the game records them: the recording is mixed by their clock.
    constexpr float kFrame = 1.0f / 60.0f;
    // Counted from the present clock, so successive calls follow on from each other. The last
    // frame may overrun the end by part of its length; the 1e-9 keeps a rounding error from adding
    // a whole frame.
    const double end = engine_->time().realtimeSinceStartup + seconds;
    while (engine_->time().realtimeSinceStartup < end - 1e-9) {
        engine_->runFrame(kFrame);
        if (eachFrame) eachFrame();
    }
}

void CarSoundRig::launch(float kmh) {
    // The car finds its body when it wakes, on the first frame.
    if (!car().body()) {
        ADD_FAILURE() << "launch before the car's first frame";
        return;
    }
    // 45 km/h becomes 12.5 m/s, and each wheel turns at v / radius so that the tyres roll rather
    // than slip.
    auto setMoving = [&] {
        const float v = kmh / 3.6f;
        car().body()->setVelocity(car().transform().forward() * v);
        for (int i = 0; i < 4; ++i)
            car().mainWheel(i)->setAngularVelocity(v / car().mainWheel(i)->radius());
    };
    setMoving();
    // The car may lose speed as it settles, so the speed is set again, along its heading by then.
    // These 0.2 s are in the recording, but no per-frame callback sees them.
    runFor(0.2);
    setMoving();
}

void CarSoundRig::mark(bool on) {
    // Acts on changes only, so a test can pass its condition every frame and the tone starts once
    // per stretch.
    if (!marker_ || on == marked_) return;
    marked_ = on;
    if (on)
        marker_->play();
    else
        marker_->stop();
}

WavData CarSoundRig::finish() {
    // Destroying the engine closes the device; the file must be complete before it is read.
    engine_.reset();
    WavData wav;
    std::string error;
    EXPECT_TRUE(readWavFile(capturePath(), wav, error)) << error;
    EXPECT_EQ(wav.frequency, kRate);
    return wav;
}

std::vector<float> between(const std::vector<float>& s, double from, double to) {
    // Times are clamped to the recording, and a negative one must be raised to 0 before the
    // unsigned cast. 0.5 to 1.0 s gives samples 22050 up to 44100; a reversed range gives an empty
    // result.
    const auto a = std::min(s.size(), static_cast<std::size_t>(std::max(0.0, from) * kRate));
    const auto b = std::min(s.size(), static_cast<std::size_t>(std::max(0.0, to) * kRate));
    if (b <= a) return {};
    return std::vector<float>(s.begin() + static_cast<long>(a), s.begin() + static_cast<long>(b));
}

std::vector<float> toneTrack(const std::vector<float>& s, double hz, double span, double step) {
    std::vector<float> out;
    // Entry i covers i * step to i * step + span, and only full stretches count, so a recording
    // shorter than `span` gives an empty track.
    for (double t = 0.0; (t + span) * kRate <= static_cast<double>(s.size()); t += step)
        out.push_back(toneAmplitude(between(s, t, t + span), hz, kRate));
    return out;
}

std::vector<Span> spansAbove(const std::vector<float>& track, float threshold, double span,
                             double step) {
    std::vector<Span> out;
    bool in = false;
    for (std::size_t i = 0; i < track.size(); ++i) {
        // `span` and `step` must be those the track was made with. By default, entries 100 to 103
        // above the threshold give from = 0.51 and to = 0.53, four steps long; one entry at or
        // below it ends the span.
        const double at = static_cast<double>(i) * step + span / 2;
        if (track[i] > threshold && !in) {
            out.push_back({at, at});
            in = true;
        }
        if (in) {
            if (track[i] > threshold)
                out.back().to = at + step;
            else
                in = false;
        }
    }
    return out;
}

std::vector<double> pitchTrack(const std::vector<float>& s, double span, double step) {
    std::vector<double> out;
    for (double t = 0.0; (t + span) * kRate <= static_cast<double>(s.size()); t += step) {
        const auto part = between(s, t, t + span);
        // Zero crossings give a pitch only for a lone tone, and near silence they would count
        // noise. Callers have to skip the 0 entries.
        out.push_back(rms(part) > 1e-3f ? zeroCrossingFrequency(part, kRate) : 0.0);
    }
    return out;
}

}  // namespace sky::test
