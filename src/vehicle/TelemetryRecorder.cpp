#include "vehicle/TelemetryRecorder.h"

#include <cerrno>
#include <cmath>
#include <cstring>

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
    char buf[64];
    if (!std::isfinite(v)) v = 0.0;  // never happens in a sound run; keeps the CSV numeric
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    // A value that rounds to zero is written "0.000", never "-0.000".
    const char* text = buf;
    if (buf[0] == '-' && std::strspn(buf + 1, "0.") == std::strlen(buf + 1)) ++text;
    out += text;
    out += ',';
}

void put(std::string& out, long long v) {
    out += std::to_string(v);
    out += ',';
}

}  // namespace

TelemetryRecorder::~TelemetryRecorder() {
    close();
}

const char* TelemetryRecorder::header() {
    return "time,x,y,z,KMh,currentGear,vehicleRPMValue,theEngineIsRunning,verticalInput,"
           "horizontalInput,handBrakeTrue,steerAngle,groundedFR,groundedFL,groundedRR,groundedRL,"
           "brakeTorqueFR,brakeTorqueFL,brakeTorqueRR,brakeTorqueRL,motorTorqueFR,motorTorqueFL,"
           "motorTorqueRR,motorTorqueRL,vehicleLife";
}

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
    for (int i = 0; i < 4; ++i) {
        const WheelCollider* w = c.mainWheel(i);
        put(out, w ? w->brakeTorque() : 0.0, 1);
    }
    for (int i = 0; i < 4; ++i) {
        const WheelCollider* w = c.mainWheel(i);
        put(out, w ? w->motorTorque() : 0.0, 1);
    }
    put(out, c.vehicleLife, 2);
    out.pop_back();  // the last comma
    return out;
}

bool TelemetryRecorder::open(const std::string& path, std::string* error) {
    close();
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        if (error)
            *error = path + ": cannot write the telemetry file (" + std::strerror(errno) + ")";
        return false;
    }
    path_ = path;
    rows_ = 0;
    failed_ = false;
    std::fputs(header(), file_);
    std::fputc('\n', file_);
    return true;
}

void TelemetryRecorder::close() {
    if (!file_) return;
    if (std::fclose(file_) != 0 && !failed_)
        Log::error(path_ + ": the telemetry file could not be completed");
    file_ = nullptr;
}

void TelemetryRecorder::onFixedUpdate() {
    if (!file_) return;
    const RavoVehicleController* c = car.get();
    if (!c)
        if (auto* scene = RavoSceneController::findInScene(engine())) c = scene->vehicleCode.get();
    if (!c) return;
    const std::string line = row(*c, engine().time().time);
    if (std::fputs(line.c_str(), file_) < 0 || std::fputc('\n', file_) == EOF) {
        if (!failed_) Log::error(path_ + ": writing the telemetry failed; the file is incomplete");
        failed_ = true;
        return;
    }
    ++rows_;
}

void TelemetryRecorder::onDestroy() {
    close();
}

}  // namespace sky
