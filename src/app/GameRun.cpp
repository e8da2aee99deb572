#include "app/GameRun.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "app/CommandLine.h"
#include "app/GameHost.h"
#include "game/Levels.h"
#include "game/PlayRecord.h"
#include "platform/ads/DesktopAdvertSdk.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "services/AnalyticsDisabler.h"
#include "services/AppStyle.h"

namespace sky {
namespace {

/// Writes `text` to `path` whole or not at all: under a temporary name beside it, flushed
/// to the disk, then put in its place. A device or a pipe is written directly.
bool writeWhole(const std::string& path, const std::string& text, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (fs::is_directory(st)) {
        error = path + ": cannot write the run report (it is a folder)";
        return false;
    }
    const bool direct = fs::exists(st) && !fs::is_regular_file(st);
    std::string target = path;
    if (fs::exists(st) && !direct) {
        // Beside the file a link points to, so the link stays a link.
        const fs::path real = fs::canonical(path, ec);
        if (!ec) target = real.string();
    }
    const std::string written = direct ? path : target + ".part-" + std::to_string(::getpid());
    std::FILE* f = std::fopen(written.c_str(), "wb");
    if (!f) {
        error = path + ": cannot write the run report (" + std::strerror(errno) + ")";
        return false;
    }
    std::string why;
    if (std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fflush(f) != 0)
        why = std::strerror(errno);
    if (why.empty() && !direct && ::fsync(::fileno(f)) != 0) why = std::strerror(errno);
    if (std::fclose(f) != 0 && why.empty()) why = std::strerror(errno);
    if (why.empty() && !direct) {
        fs::rename(written, target, ec);
        if (ec) why = ec.message();
    }
    if (why.empty()) return true;
    if (!direct) fs::remove(written, ec);
    error = path + ": the run report could not be written (" + why + ")" +
            (direct ? "" : "; no file was left under that name");
    return false;
}

}  // namespace

int runGame(const Options& options) {
    GameHost host;
    std::string error;
    if (!host.start(options, error)) {
        std::fprintf(stderr, "skyway: %s\n", error.c_str());
        return 1;
    }
    Engine& engine = host.engine();
    // The desktop's own adverts stand in for a phone's advert network.
    auto& adverts = engine.addSystem<DesktopAdvertSdk>(engine);
    auto& record = engine.addSystem<PlayRecord>();
    const bool unwatched = options.headless && !options.frames && !options.seconds;
    if (unwatched) {
        // Nobody is there to press a button: an advert closes by itself, and a level's run
        // ends once it is finished, or after attempts that keep failing.
        adverts.settings.closeAfterSeconds = 3.0f;
        if (Levels::levelOfScene(options.scene) > 0) {
            record.quitAfterFinish = 0.5f;
            record.quitAfterFailedAttempts = 5;
        }
    }

    // The app's own start-up, before any scene: the platform's analytics off, the frame
    // rate and the phone's recent-apps entry.
    GameObject& app = engine.createObject("App");
    app.addComponent<AnalyticsDisabler>();
    app.addComponent<AppStyle>();
    engine.keepAcrossLoads(app);

    int status = host.run();
    if (options.report && status != 2) {
        const std::string text = record.report(engine).dump(2) + "\n";
        if (!writeWhole(*options.report, text, error)) {
            Log::error(error);
            if (status == 0) status = 1;
        }
    }
    return status;
}

}  // namespace sky
