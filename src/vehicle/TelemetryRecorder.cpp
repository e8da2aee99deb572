/*
 * Records a car's state as CSV text, one row for each physics step in which a car is found. open()
 * writes the header line, onFixedUpdate() appends the rows, and finish() flushes, closes and gives
 * the file its final name; close(), the destructor and onDestroy() all end in finish(). An
 * ordinary target is written under a temporary name beside it, so an older recording stays whole
 * until the new one is complete. The first write error stops further rows and is kept for finish()
 * to report.
 */
#include "vehicle/TelemetryRecorder.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <random>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/physics/WheelCollider.h"
#include "scene/RavoSceneController.h"
#include "vehicle/RavoVehicleController.h"

namespace sky {
namespace {

// Fixed decimals and no locale: the same run gives the same bytes on every machine.
void put(std::string& out, double v, int decimals) {
    // The largest float has 39 digits before the point, so with sign, point and four decimals it
    // takes 45 characters and fits.
    char buf[64];
    if (!std::isfinite(v)) v = 0.0;  // never happens in a sound run; keeps the CSV numeric
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    // A value that rounds to zero is written "0.000", never "-0.000".
    const char* text = buf;
    // At three decimals -0.0004 prints as "-0.000": only zeros and the point follow the sign, so
    // the sign is skipped. -0.0006 prints as "-0.001" and keeps it.
    if (buf[0] == '-' && std::strspn(buf + 1, "0.") == std::strlen(buf + 1)) ++text;
    out += text;
    out += ',';
}

void put(std::string& out, long long v) {
    out += std::to_string(v);
    out += ',';
}

/// Degrees of the nose's direction about up, from +Z towards +X, as written: 0 … 359.99,
/// never 360.00 for a nose a hair left of +Z.
double headingDegrees(const Vec3& forward) {
    double h = std::atan2(static_cast<double>(forward.x), static_cast<double>(forward.z)) *
               (180.0 / std::numbers::pi);
    if (h < 0.0) h += 360.0;
    // Rounding comes before the test against 360: 359.996 rounds to 360.00 and becomes 0, while
    // 359.994 stays 359.99.
    h = std::round(h * 100.0) / 100.0;
    return h >= 360.0 ? 0.0 : h;
}

std::string reason(int error) {
    return std::string(" (") + std::strerror(error) + ")";
}

}  // namespace

TelemetryRecorder::~TelemetryRecorder() {
    close();
}

const char* TelemetryRecorder::header() {
    return "time,x,y,z,KMh,currentGear,vehicleRPMValue,theEngineIsRunning,verticalInput,"
           "horizontalInput,handBrakeTrue,steerAngle,groundedFR,groundedFL,groundedRR,groundedRL,"
           "brakeTorqueFR,brakeTorqueFL,brakeTorqueRR,brakeTorqueRL,motorTorqueFR,motorTorqueFL,"
           "motorTorqueRR,motorTorqueRL,vehicleLife,currentFuelLiters,heading,changinGears,"
           "changinGearsAuto";
}

// The order of the values must match the names in header(), so a new column has to be added at the
// same place in both.
std::string TelemetryRecorder::row(const RavoVehicleController& c, double time) {
    std::string out;
    out.reserve(256);
    put(out, time, 3);
    const Vec3 p = c.transform().position();
    put(out, p.x, 4);
    put(out, p.y, 4);
    put(out, p.z, 4);
    put(out, c.KMh, 3);
    put(out, c.currentGear);
    put(out, c._vehicleSettings.vehicleRPMValue, 1);
    put(out, c.theEngineIsRunning ? 1 : 0);
    put(out, c.verticalInput, 3);
    put(out, c.horizontalInput, 3);
    put(out, c.handBrakeTrue ? 1 : 0);
    put(out, c.finalAngleDegress, 3);
    put(out, c.wheelFDIsGrounded ? 1 : 0);
    put(out, c.wheelFEIsGrounded ? 1 : 0);
    put(out, c.wheelTDIsGrounded ? 1 : 0);
    put(out, c.wheelTEIsGrounded ? 1 : 0);
    // Indices 0 to 3 are right front, left front, right rear, left rear, as in the column names. A
    // missing wheel writes 0.0 so that later columns don't shift.
    for (int i = 0; i < 4; ++i) {
        const WheelCollider* w = c.mainWheel(i);
        put(out, w ? w->brakeTorque() : 0.0, 1);
    }
    for (int i = 0; i < 4; ++i) {
        const WheelCollider* w = c.mainWheel(i);
        put(out, w ? w->motorTorque() : 0.0, 1);
    }
    put(out, c.vehicleLife, 2);
    put(out, c.currentFuelLiters, 3);
    put(out, headingDegrees(c.transform().forward()), 2);
    put(out, c.changinGears ? 1 : 0);
    put(out, c.changinGearsAuto ? 1 : 0);
    out.pop_back();  // the last comma
    return out;
}

// A recording still open is finished first, and a failure there goes to the log, not to `error`.
bool TelemetryRecorder::open(const std::string& path, std::string* error) {
    close();
    namespace fs = std::filesystem;
    auto fail = [&](const std::string& why) {
        if (error) *error = path + ": cannot write the telemetry file" + why;
        return false;
    };
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (fs::is_directory(st)) return fail(" (it is a folder)");
    // Something that exists but is no regular file, such as a device or pipe, is written in place,
    // since a rename would replace it.
    direct_ = fs::exists(st) && !fs::is_regular_file(st);
    target_ = path;
    if (fs::exists(st) && !direct_) {
        // Beside the file a link points to, so the link stays a link.
        const fs::path real = fs::canonical(path, ec);
        if (!ec) target_ = real.string();
    }
    if (direct_) {
        written_ = path;
    } else {
        // The random tag keeps two recordings of one target apart, as in "run.csv.part-0012ab34".
        // Staying in the target's folder lets the final step be a plain rename.
        std::random_device entropy;
        char tag[16];
        std::snprintf(tag, sizeof tag, "%08x", static_cast<unsigned>(entropy()));
        written_ = target_ + ".part-" + tag;
    }
    file_ = std::fopen(written_.c_str(), "wb");
    if (!file_) return fail(reason(errno));
    path_ = path;
    rows_ = 0;
    failed_ = false;
    failure_.clear();
    if (std::fputs(header(), file_) < 0 || std::fputc('\n', file_) == EOF) {
        // The reason is taken before fclose, which may change errno.
        const std::string why = reason(errno);
        std::fclose(file_);
        file_ = nullptr;
        if (!direct_) fs::remove(written_, ec);
        return fail(why);
    }
    return true;
}

// Returns true when nothing is open, so repeated calls are harmless.
bool TelemetryRecorder::finish(std::string* error) {
    if (!file_) return true;
    namespace fs = std::filesystem;
    // The earliest error wins: a failed row explains more than the flush or close after it. The
    // file is closed in either case.
    std::string why = failure_;
    if (why.empty() && std::fflush(file_) != 0) why = reason(errno);
    if (std::fclose(file_) != 0 && why.empty()) why = reason(errno);
    file_ = nullptr;
    std::error_code ec;
    if (why.empty() && !direct_) {
        fs::rename(written_, target_, ec);
        if (ec) why = " (" + ec.message() + ")";
    }
    if (why.empty()) return true;
    failed_ = true;
    if (!direct_) fs::remove(written_, ec);
    if (error)
        *error = path_ + ": the telemetry could not be written in full" + why +
                 (direct_ ? "" : "; no file was left under that name");
    return false;
}

void TelemetryRecorder::close() {
    std::string error;
    if (!finish(&error)) Log::error(error);
}

void TelemetryRecorder::onFixedUpdate() {
    if (!file_ || failed_) return;
    const RavoVehicleController* c = car.get();
    // Without an assigned car the scene's current one is looked up afresh each step, so the rows
    // follow a change of car.
    if (!c)
        if (auto* scene = RavoSceneController::findInScene(engine())) c = scene->vehicleCode.get();
    if (!c) return;
    const std::string line = row(*c, engine().time().time);
    if (std::fputs(line.c_str(), file_) < 0 || std::fputc('\n', file_) == EOF) {
        // Told once, when it happens; the run's end says it again, with what is left.
        failure_ = reason(errno);
        failed_ = true;
        Log::error(path_ + ": writing the telemetry failed" + failure_);
        return;
    }
    ++rows_;
}

void TelemetryRecorder::onDestroy() {
    close();
}

}  // namespace sky
