#pragma once
// Interstitial adverts as a mobile advert SDK offers them: configure the requests, start
// the SDK (it completes on a thread of its own and says so through a callback), hand work
// back to the main thread, and create full-screen interstitials that load, report loaded,
// failed and closed, answer whether they are loaded, show and go away.
//
// The game finds the SDK with engine.system<AdvertSdk>(). The desktop build installs
// DesktopAdvertSdk; a phone build puts the real SDK behind the same interface.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/EngineSystem.h"

namespace sky {

/// How requests are made: the test devices (which get test adverts) and the audience.
struct AdRequestConfiguration {
    enum class ChildDirected { Unspecified, Yes, No };
    ChildDirected tagForChildDirectedTreatment = ChildDirected::Unspecified;
    std::vector<std::string> testDeviceIds;
};

/// One advert request.
struct AdRequest {
    std::vector<std::string> testDevices;
    std::map<std::string, std::string> extras;  ///< key-value pairs handed to the network
};

/// What the SDK reports once it has started.
struct AdInitStatus {
    bool ready = true;
    std::string description;
};

/// A full-screen advert. Its callbacks run on the main thread here; a phone's SDK may call
/// them elsewhere, so they should only set a flag, log or raise an event.
class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;

    std::function<void()> onAdLoaded;
    std::function<void(const std::string& why)> onAdFailedToLoad;
    std::function<void()> onAdClosed;

    virtual const std::string& adUnitId() const = 0;
    virtual void loadAd(const AdRequest& request) = 0;
    virtual bool isLoaded() const = 0;
    /// Covers the screen with the advert (the app is paused while it is up, and resumed when
    /// it is closed); nothing happens unless it is loaded.
    virtual void show() = 0;
    /// Lets go of the advert; no callback comes after this.
    virtual void destroy() = 0;
};

class AdvertSdk : public EngineSystem {
public:
    /// The test-device entry that stands for an emulator.
    static constexpr std::string_view emulatorTestDevice = "EMULATOR";

    virtual void setRequestConfiguration(const AdRequestConfiguration& configuration) = 0;
    /// Starts the SDK; `onComplete` is called on a thread of the SDK's own.
    virtual void initialize(std::function<void(const AdInitStatus&)> onComplete) = 0;
    /// Runs `action` on the main thread during the next frame. Safe from any thread.
    virtual void executeInUpdate(std::function<void()> action) = 0;
    virtual std::unique_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) = 0;
};

}  // namespace sky
