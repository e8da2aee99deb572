// Car files: a car's settings from a JSON file, applied to a fresh car per input.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "vehicle/CarOverrides.h"
#include "vehicle/RavoVehicleController.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sky::fuzz::quietEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sky::RavoVehicleController car;
    const sky::CarFileReport report =
        sky::applyCarFile(car, sky::fuzz::scratchFile(data, size, ".json"));
    sky::fuzz::require(report.ok || !report.errors.empty(), "a refused car file says why");
    return 0;
}
