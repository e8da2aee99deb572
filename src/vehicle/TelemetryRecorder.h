#pragma once
// Writes one CSV row per physics step of a car: where it is, how fast, the engine and the
// gearbox, what the driver asks, what the wheels are told. Designers read it to tune a car;
// tests compare two runs of the same drive byte for byte.
//
// The columns, in this order (new ones are only ever added at the end, so a designer's
// sheet that reads them by place keeps working):
//   time            s of game time at the start of the step
//   x, y, z         m, the car's position
//   KMh             km/h, never negative
//   currentGear     -1 reverse, 0 neutral, 1 and up forward
//   vehicleRPMValue rpm of the engine
//   theEngineIsRunning, handBrakeTrue               0 or 1
//   verticalInput, horizontalInput                  the driver's pedal and steering, -1 … 1
//   steerAngle      degrees, steer angle of the steered wheels
//   groundedFR, groundedFL, groundedRR, groundedRL  0 or 1, per wheel
//   brakeTorqueFR … RL, motorTorqueFR … RL          N·m handed to each wheel this step
//   vehicleLife     what is left of the car's health
//   currentFuelLiters  l in the tank
//   heading         degrees the nose points, about up, from +Z towards +X, 0 … 360
//   changinGears    0 or 1, a manual shift is under way
//   changinGearsAuto  0 or 1, an automatic shift is under way
//
// Put the recorder on an object created after the car, so that its physics step runs after
// the car's: a row then holds the torques the car has just handed to its wheels, and the
// body's state at the start of the step they act in.
//
// A file is written under a temporary name beside it and put under its own name by finish()
// once every row has reached it; a table that could not be written in full (a full disk) is
// removed, so a half row never passes for a run. A device or a pipe (/dev/stdout) is
// written as the rows come.
#include <cstdio>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace sky {

class RavoVehicleController;

class TelemetryRecorder : public Component {
public:
    TelemetryRecorder() = default;
    ~TelemetryRecorder() override;

    /// Starts the CSV file (replacing it once finished) with the header; false and a message
    /// naming the file when it cannot be written.
    bool open(const std::string& path, std::string* error);
    /// Completes the file and puts it under its name. False, with a message naming the file,
    /// when a row or the end could not be written; nothing is then left under that name.
    /// Closed afterwards either way.
    bool finish(std::string* error);
    /// As finish(), logging a failure.
    void close();
    bool isOpen() const { return file_ != nullptr; }
    /// A row could not be written.
    bool failed() const { return failed_; }
    /// The car to record; when empty, the scene controller's current vehicle.
    Ref<RavoVehicleController> car;
    long long rowsWritten() const { return rows_; }

    /// The header line (without the line end), as the file starts with it.
    static const char* header();
    /// One row for `c` at game time `time` (without the line end).
    static std::string row(const RavoVehicleController& c, double time);

    void onFixedUpdate() override;
    void onDestroy() override;

private:
    std::FILE* file_ = nullptr;
    std::string path_;     // the name asked for
    std::string target_;   // the file it becomes (what a link points to)
    std::string written_;  // what is being written: a temporary, or the device itself
    bool direct_ = false;  // a device or a pipe, written as the rows come
    std::string failure_;  // why writing failed
    long long rows_ = 0;
    bool failed_ = false;
};

}  // namespace sky
