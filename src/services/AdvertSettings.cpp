/*
 * Runs in stages: read the text, parse it, fill a copy of the caller's record, check the device
 * id, then assign the copy to `out`. A failure in the first three appends to `errors` and returns
 * false, while a malformed device id costs only that field.
 */
#include "services/AdvertSettings.h"

#include <cctype>

#include "platform/core/Fields.h"
#include "platform/core/FileRead.h"

namespace sky {

bool AdvertSettings::load(const std::string& path, AdvertSettings& out,
                          std::vector<std::string>& errors, std::vector<std::string>& warnings) {
    std::string text, why;
    Json json;
    if (!readDataFile(path, kMaxDataFileBytes, text, &why)) {
        errors.push_back(path + ": cannot read the advert settings: " + why);
        return false;
    }
    if (!parseJsonText(text, kMaxJsonDepth, json, &why)) {
        errors.push_back(path + ": " + why);
        return false;
    }
    // Fields are read into a copy, so a failure partway leaves nothing half-written in `out`.
    AdvertSettings read = out;
    ReadContext ctx;
    ctx.file = path;
    if (!loadRecord(json, read, ctx) || !ctx.ok()) {
        errors.insert(errors.end(), ctx.errors.begin(), ctx.errors.end());
        return false;
    }
    warnings.insert(warnings.end(), ctx.warnings.begin(), ctx.warnings.end());
    if (!read.testDeviceId.empty()) {
        bool hex = read.testDeviceId.size() == 32;
        // The byte is unsigned because std::isxdigit is undefined for a negative char.
        for (const unsigned char c : read.testDeviceId) hex = hex && std::isxdigit(c);
        if (!hex) {
            warnings.push_back(path + ": testDeviceId is not 32 hexadecimal digits; no test " +
                               "device is announced");
            read.testDeviceId.clear();
        }
    }
    out = read;
    return true;
}

}  // namespace sky
