#pragma once
// The desktop's own interstitial adverts, so the whole advert path of the game runs and can
// be tried without a network or a phone. An advert loads after a short delay of real time
// (or fails to, when told to), and showing it covers the screen with a card and a close
// button. As on a phone, the app hears that it was paused when the card comes up and that it
// was resumed when the card is closed; both notices arrive at the start of the next frame,
// never in the middle of the call that showed or closed it.
//
// Everything is timed on the engine's real-time clock, so a headless run repeats exactly.
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads/AdvertSdk.h"
#include "platform/core/Ref.h"

namespace sky {

class Engine;
class GameObject;
class DesktopInterstitial;

struct DesktopAdvertSettings {
    float loadDelaySeconds = 1.0f;  ///< s of real time from a load request to its answer
    /// Loads that fail before one succeeds again (to try the game's retries); -1: all fail.
    int failLoads = 0;
    /// s of real time after which a shown card closes by itself; none: only its button does.
    std::optional<float> closeAfterSeconds;
};

class DesktopAdvertSdk final : public AdvertSdk {
public:
    explicit DesktopAdvertSdk(Engine& engine);
    ~DesktopAdvertSdk() override;

    DesktopAdvertSettings settings;

    void setRequestConfiguration(const AdRequestConfiguration& configuration) override;
    void initialize(std::function<void(const AdInitStatus&)> onComplete) override;
    void executeInUpdate(std::function<void()> action) override;
    std::unique_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) override;

    const AdRequestConfiguration& requestConfiguration() const { return configuration_; }
    bool initialized() const { return initialized_; }
    /// Load requests so far, and the last request made.
    int loadRequests() const { return loadRequests_; }
    const AdRequest& lastRequest() const { return lastRequest_; }
    /// The card on the screen now; null when none is shown.
    GameObject* card() const { return card_.get(); }
    /// Closes the card as its button does.
    void closeCard();

    void onInput(Engine& engine) override;

private:
    friend class DesktopInterstitial;

    struct Pending {
        DesktopInterstitial* ad;
        double dueAt;  // real time
        bool fails;
        std::string why;
    };

    void requestLoad(DesktopInterstitial& ad, const AdRequest& request);
    void showCard(DesktopInterstitial& ad);
    void forget(DesktopInterstitial& ad);
    void buildCard();

    Engine& engine_;
    AdRequestConfiguration configuration_;
    bool initialized_ = false;
    std::mutex queueMutex_;
    std::vector<std::function<void()>> queue_;  // actions for the main thread
    std::vector<Pending> pending_;
    std::vector<bool> pauseNotices_;  // app paused (true) or resumed (false), next frame
    DesktopInterstitial* showing_ = nullptr;
    Ref<GameObject> card_;
    double shownAt_ = 0;
    int loadRequests_ = 0;
    AdRequest lastRequest_;
};

}  // namespace sky
