#pragma once
// The app services of the running game, on top of SDL.
#include <functional>
#include <string>

#include "platform/app/AndroidBridge.h"
#include "platform/app/AppServices.h"

namespace sky {

class Engine;

class PlatformAppServices final : public AppServices {
public:
    explicit PlatformAppServices(Engine& engine);

    void quit() override;
    RuntimePlatform platform() const override { return platform_; }
    /// Pretends to be another platform, so a desktop can try the phone's paths.
    void setPlatform(RuntimePlatform platform) { platform_ = platform; }
    int targetFrameRate() const override { return targetFrameRate_; }
    void setTargetFrameRate(int framesPerSecond) override;
    std::string productName() const override { return "Skyway"; }
    std::string version() const override;
    bool openUrl(std::string_view url) override;
    AndroidBridge& androidBridge() override { return bridge_; }
    AnalyticsSwitches& analytics() override { return analytics_; }

    /// Hands a checked link to the system; false with `error` on failure. SDL_OpenURL by
    /// default; tests put in their own so no browser opens.
    using UrlOpener = std::function<bool(const std::string& url, std::string& error)>;
    void setUrlOpener(UrlOpener opener) { opener_ = std::move(opener); }

private:
    Engine& engine_;
    RuntimePlatform platform_;
    int targetFrameRate_ = 60;  ///< frames per second
    DesktopAndroidBridge bridge_;
    AnalyticsSwitches analytics_;
    UrlOpener opener_;
};

}  // namespace sky
