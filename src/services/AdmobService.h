#pragma once
// The interstitial adverts between level attempts. One object tagged "Admob" survives scene
// loads and holds the service: it starts the advert SDK, keeps one interstitial loaded,
// retries a failed load after 15 s of play, and runs the pacing clock that allows an advert
// at most once per 60 s of play. The level's scene controller asks it before a restart or a
// move to the next level and makes the move itself when the advert has closed.
#include <memory>

#include "platform/core/Component.h"
#include "platform/ui/UiEvent.h"
#include "services/AdvertSettings.h"

namespace sky {

class AdvertSdk;
class Engine;
class InterstitialAd;
struct AdInitStatus;

class AdmobService : public Component {
public:
    /// The move to make once an advert has closed.
    enum class CloseAction : int { RESTART = 0, NEXT = 1 };

    static constexpr float adShowRate = 60;           ///< s of play between adverts
    static constexpr float adFailLoadRetryRate = 15;  ///< s before a failed load is retried

    AdvertSettings settings;
    std::unique_ptr<InterstitialAd> interstitialAd;
    /// Raised when the shown advert is closed; the scene wires AdClosed to it.
    UiEvent<> OnAdClosedEvent;
    float timer = -1;           ///< s, the pacing clock; -1: never started
    float adFailLoadTimer = 0;  ///< s since a failed load
    bool retry = false;         ///< a failed load awaits its retry

    AdmobService();
    ~AdmobService() override;

    void ResetAdTimer() { timer = 0.0f; }
    bool TimerEverStarted() const { return timer != -1.0f; }
    /// The clock is ripe and an interstitial is loaded.
    bool CanShowInterstitial() const;
    /// Shows the advert when it may; otherwise acts as if one had just closed.
    void ShowInterstitialAd();
    /// Replaces the interstitial with a new one and starts loading it.
    void RequestAndLoadInterstitialAd();
    void AdLoaded();
    void AdFailedToLoad();
    /// Restarts the clock and loads the next advert.
    void AdClosed();
    bool InterstitialLoaded() const;
    void DestroyInterstitialAd();
    void HandleInitCompleteAction(const AdInitStatus& status);

    void onAwake() override;
    void onStart() override;
    void onUpdate() override;
    void onDestroy() override;

    template <class V>
    void fields(V& v) {
        v("settings", settings);
    }

    /// The level's advert object: tagged "Admob", its close event wired to AdClosed, its
    /// settings read from the settings file when no service has come through a scene load
    /// yet (a later copy gives way to that one).
    static AdmobService& create(Engine& engine);

private:
    AdvertSdk* sdk() const;
    bool duplicate_ = false;
};

}  // namespace sky
