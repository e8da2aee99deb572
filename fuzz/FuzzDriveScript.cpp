// Drive files: the scripted input timeline's parser, and lookups in what it accepts.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "vehicle/DriveScript.h"

// Feeds each input as text to the drive file parser. A refusal must carry an error message; an
// accepted script must hold finite times, bounded inputs and consistent lookups.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sky::fuzz::quietEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto script = sky::DriveScript::parse(text, "fuzz.txt", &error);
    if (!script) {
        sky::fuzz::require(!error.empty(), "a refused drive file says why");
        return 0;
    }
    for (const sky::DriveRow& row : script->rows()) {
        sky::fuzz::require(std::isfinite(row.time), "finite times");
        // A NaN input fails here too, since its comparison with 1 is false.
        sky::fuzz::require(std::fabs(row.verticalInput) <= 1 && std::fabs(row.horizontalInput) <= 1,
                           "inputs within -1 ... 1");
    }
    const double end = script->endTime();
    // With an end time of 8 the probes are -1, 0, 4, 8 and 9, so lookups also run outside the
    // script's span.
    for (double t : {-1.0, 0.0, end * 0.5, end, end + 1.0}) {
        const int i = script->indexAt(t);
        sky::fuzz::require(i >= -1 && i < static_cast<int>(script->rows().size()),
                           "the row index is in range");
        // An index of -1 means no row, so rowAt must give null exactly then.
        sky::fuzz::require((i < 0) == (script->rowAt(t) == nullptr), "row and index agree");
    }
    return 0;
}
