#pragma once
// Writes one CSV row per physics step of a car: where it is, how fast, the engine and the
// gearbox, what the driver asks, what the wheels are told. Designers read it to tune a car;
// tests compare two runs of the same drive byte for byte.
//
// Put the recorder on an object created after the car, so that its physics step runs after
// the car's: a row then holds the torques the car has just handed to its wheels, and the
// body's state at the start of the step they act in.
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

    /// Opens (replacing) the CSV file and writes the header; false and a message naming the
    /// file when it cannot be written.
    bool open(const std::string& path, std::string* error);
    void close();
    bool isOpen() const { return file_ != nullptr; }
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
    std::string path_;
    long long rows_ = 0;
    bool failed_ = false;
};

}  // namespace sky
