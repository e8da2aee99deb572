#pragma once
// What the game asks of the app around it: quit, which platform it runs on, the frame rate
// to aim for, its product name, opening a link, the Android bridge and the analytics
// switches. An interface so that game tests can stand in a fake; the running app registers
// PlatformAppServices as an engine system, and the game finds it with
// engine.system<AppServices>().
#include <string>
#include <string_view>

#include "platform/core/EngineSystem.h"

namespace sky {

class AndroidBridge;

enum class RuntimePlatform { Unknown, Linux, Windows, MacOS, Android, IPhone };

/// "Linux", "Android", ... for logs.
std::string_view runtimePlatformName(RuntimePlatform platform);
/// The platform for SDL's platform name ("Linux", "Android", "Windows", "Mac OS X", "iOS").
RuntimePlatform runtimePlatformFromSdlName(std::string_view sdlName);

/// The platform's usage analytics and performance reporting. This build collects nothing,
/// so the switches only remember what the game set; they start as a stock engine's would.
struct AnalyticsSwitches {
    bool initializeOnStartup = true;
    bool enabled = true;
    bool performanceReportingEnabled = true;
    bool limitUserTracking = false;
    bool deviceStatsEnabled = true;
};

class AppServices : public EngineSystem {
public:
    /// Ends the frame loop after the current frame.
    virtual void quit() = 0;
    virtual RuntimePlatform platform() const = 0;
    /// Frames per second the windowed loop aims for; 0 or less: as fast as vsync allows.
    virtual int targetFrameRate() const = 0;
    virtual void setTargetFrameRate(int framesPerSecond) = 0;
    virtual std::string productName() const = 0;
    virtual std::string version() const = 0;
    /// Opens an https: link in the player's browser (or the app that handles it); anything
    /// else is refused with a log line naming it. True when the link was handed on.
    virtual bool openUrl(std::string_view url) = 0;
    virtual AndroidBridge& androidBridge() = 0;
    virtual AnalyticsSwitches& analytics() = 0;
};

}  // namespace sky
