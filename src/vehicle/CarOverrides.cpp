#include "vehicle/CarOverrides.h"

#include "platform/core/FileRead.h"
#include "platform/core/Log.h"
#include "vehicle/RavoVehicleController.h"

namespace sky {
namespace {

void readInto(RavoVehicleController& car, const Json& json, const std::string& name,
              ReadContext& ctx) {
    ctx.file = name;
    // A car file changes settings; the car's links to its own wheels and scene objects are
    // made by the scene and cannot be named from outside it.
    ctx.resolveObject = nullptr;
    readFields(json, car, ctx);
}

}  // namespace

CarFileReport applyCarJson(RavoVehicleController& car, const Json& json, const std::string& name) {
    CarFileReport report;
    // First on a scratch car: only a file that reads cleanly touches the real one.
    {
        RavoVehicleController scratch;
        ReadContext trial;
        readInto(scratch, json, name, trial);
        if (!trial.ok()) {
            report.warnings = trial.warnings;
            report.errors = trial.errors;
            return report;
        }
    }
    // The warnings of the real read: the repairs depend on the values the car already has
    // (a tank from an earlier file bounds the starting fuel of this one).
    ReadContext ctx;
    readInto(car, json, name, ctx);
    report.ok = ctx.ok();
    report.errors = ctx.errors;
    report.warnings = ctx.warnings;
    return report;
}

CarFileReport applyCarFile(RavoVehicleController& car, const std::string& path) {
    CarFileReport report;
    std::string text, why;
    Json json;
    if (!readDataFile(path, kMaxDataFileBytes, text, &why))
        report.errors.push_back(path + ": cannot open the car file: " + why);
    else if (!parseJsonText(text, kMaxJsonDepth, json, &why))
        report.errors.push_back(path + ": " + why);
    else
        report = applyCarJson(car, json, path);
    for (const auto& w : report.warnings) Log::warning(w);
    for (const auto& e : report.errors) Log::error(e);
    return report;
}

}  // namespace sky
