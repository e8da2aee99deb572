#pragma once
// A car file: a JSON object whose keys are the car's stored fields ("_vehicleTorque",
// "_brakes", "automaticGears", ...), each holding only the values to change. A designer
// tunes a car by editing such a file and passing it on the command line, with no rebuild.
//
//   { "_vehicleTorque": { "maxVelocityKMh": 240 }, "_brakes": { "ABS": false } }
//
// Unknown names are reported (file and path) and ignored. A value of the wrong type is an
// error, and a file with any error changes nothing, so a typo never leaves a car half-tuned.
// A number outside its field's range is brought inside it, a number that is not finite is
// refused, and the repairs a car needs to stay drivable are made: each with a warning naming
// the file, the field, the value and what it became.
#include <string>
#include <vector>

#include "platform/core/Fields.h"

namespace sky {

class RavoVehicleController;

struct CarFileReport {
    bool ok = false;                    ///< the file was read and applied
    std::vector<std::string> errors;    ///< "file: /path: message"
    std::vector<std::string> warnings;  ///< unknown fields and the like
};

/// Applies the fields present in `json` to `car`; `name` names the source in messages.
CarFileReport applyCarJson(RavoVehicleController& car, const Json& json, const std::string& name);
/// Reads the file at `path` and applies it; messages are also written to the log.
CarFileReport applyCarFile(RavoVehicleController& car, const std::string& path);

}  // namespace sky
