/*
 * Answers the game's requests to the app: it passes a quit to the engine, keeps the target frame
 * rate, reports the version and opens links. openUrl puts a link through linkRefusal and hands an
 * accepted one to opener_, which the constructor sets to an SDL call; refusal, failure and success
 * are each logged. The platform is worked out once, at construction, from SDL's name for it.
 */
#include "platform/app/PlatformAppServices.h"

#include <SDL.h>

#include "platform/app/LinkPolicy.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace sky {
namespace {

constexpr int kMaxFrameRate = 1000;  ///< frames per second; beyond it pacing means nothing

bool sdlOpenUrl(const std::string& url, std::string& error) {
    // SDL hands the link to the desktop's opener (or an Android intent) without a shell.
    if (SDL_OpenURL(url.c_str()) == 0) return true;
    // Copied at once, because a later SDL call may overwrite the message.
    error = SDL_GetError();
    return false;
}

}  // namespace

std::string_view runtimePlatformName(RuntimePlatform p) {
    // With no default case, a compiler can warn when a new platform has no name here; a value
    // outside the enum still ends at "Unknown".
    switch (p) {
        case RuntimePlatform::Linux:
            return "Linux";
        case RuntimePlatform::Windows:
            return "Windows";
        case RuntimePlatform::MacOS:
            return "macOS";
        case RuntimePlatform::Android:
            return "Android";
        case RuntimePlatform::IPhone:
            return "iOS";
        case RuntimePlatform::Unknown:
            break;
    }
    return "Unknown";
}

// The match is exact and case-sensitive, and it does not reverse runtimePlatformName: "Mac OS X"
// gives MacOS, but the "macOS" printed for it would give Unknown.
RuntimePlatform runtimePlatformFromSdlName(std::string_view n) {
    if (n == "Linux") return RuntimePlatform::Linux;
    if (n == "Android") return RuntimePlatform::Android;
    if (n == "Windows") return RuntimePlatform::Windows;
    if (n == "Mac OS X") return RuntimePlatform::MacOS;
    if (n == "iOS") return RuntimePlatform::IPhone;
    return RuntimePlatform::Unknown;
}

PlatformAppServices::PlatformAppServices(Engine& engine)
    : engine_(engine),
      platform_(runtimePlatformFromSdlName(SDL_GetPlatform())),
      opener_(sdlOpenUrl) {}

void PlatformAppServices::quit() {
    engine_.requestQuit();
}

// Only the top is bounded: 5000 becomes 1000, while zero and negative values are stored as given
// and turn pacing off in the windowed loop.
void PlatformAppServices::setTargetFrameRate(int fps) {
    if (fps > kMaxFrameRate) {
        Log::warning("target frame rate " + std::to_string(fps) + " is above " +
                     std::to_string(kMaxFrameRate) + "; using " + std::to_string(kMaxFrameRate));
        fps = kMaxFrameRate;
    }
    targetFrameRate_ = fps;
}

std::string PlatformAppServices::version() const {
#ifdef SKYWAY_VERSION
    return SKYWAY_VERSION;
#else
    return "0";
#endif
}

bool PlatformAppServices::openUrl(std::string_view url) {
    const std::string refusal = linkRefusal(url);
    if (!refusal.empty()) {
        Log::warning("Refused to open the link \"" + quotedLink(url) + "\": " + refusal);
        return false;
    }
    std::string error;
    // A string_view need not end in a null character, which the C string passed to SDL must have,
    // so the link is copied.
    const std::string link(url);
    // Calling an empty std::function throws, so it is tested first; error is then still empty and
    // the log says "no opener".
    if (!opener_ || !opener_(link, error)) {
        Log::error("Could not open the link \"" + quotedLink(url) +
                   "\": " + (error.empty() ? "no opener" : error));
        return false;
    }
    Log::info("Opened the link \"" + quotedLink(url) + "\"");
    return true;
}

}  // namespace sky
