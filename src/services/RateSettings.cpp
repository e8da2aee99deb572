/*
 * Loads a one-field settings record and hands its link to the app's opener. The file is read again
 * at each openStorePage call, so nothing is cached between presses and an edited file counts from
 * the next one.
 */
#include "services/RateSettings.h"

#include "platform/app/AppServices.h"
#include "platform/core/Engine.h"
#include "platform/core/Fields.h"
#include "platform/core/FileRead.h"
#include "platform/core/Log.h"
#include "platform/core/SceneFile.h"

namespace sky {

bool RateSettings::load(const std::string& path, RateSettings& out,
                        std::vector<std::string>& errors) {
    std::string text, why;
    Json json;
    // Only the read uses the resolved asset path; messages name the path as the caller gave it.
    if (!readDataFile(assetPath(path), kMaxDataFileBytes, text, &why)) {
        errors.push_back(path + ": cannot read the rating settings: " + why);
        return false;
    }
    if (!parseJsonText(text, kMaxJsonDepth, json, &why)) {
        errors.push_back(path + ": " + why);
        return false;
    }
    RateSettings read = out;
    ReadContext ctx;
    ctx.file = path;
    if (!loadRecord(json, read, ctx) || !ctx.ok()) {
        errors.insert(errors.end(), ctx.errors.begin(), ctx.errors.end());
        return false;
    }
    // The link is required: an empty one fails the load before `out` is touched.
    if (read.storeUrl.empty()) {
        errors.push_back(path + ": storeUrl is empty; the rating prompt has nowhere to send the " +
                         "player");
        return false;
    }
    out = read;
    return true;
}

bool RateSettings::openStorePage(Engine& engine) {
    RateSettings settings;
    std::vector<std::string> errors;
    if (!load(file, settings, errors)) {
        for (const auto& e : errors) Log::error(e);
        return false;
    }
    AppServices* app = engine.system<AppServices>();
    if (!app) {
        Log::error("the store page cannot be opened: the app has no link opener");
        return false;
    }
    // The opener has the last word, so a link that loaded well can still give false.
    return app->openUrl(settings.storeUrl);
}

}  // namespace sky
