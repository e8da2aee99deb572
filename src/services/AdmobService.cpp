/*
 * Keeps an interstitial advert ready and paces how often it may show. onStart initialises the SDK,
 * whose completion callback queues the first request for the main thread. A failed load is
 * requested again from onUpdate, and a closed advert leads through OnAdClosedEvent to AdClosed,
 * which restarts the clock and requests the next one. The callbacks handed to the SDK carry a life
 * token and do nothing once it is no longer alive.
 */
#include "services/AdmobService.h"

#include "game/PlayRecord.h"
#include "game/SurvivingObject.h"
#include "platform/ads/AdvertSdk.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneFile.h"

namespace sky {

AdmobService::AdmobService() = default;

AdmobService::~AdmobService() {
    DestroyInterstitialAd();
}

AdvertSdk* AdmobService::sdk() const {
    return engine().system<AdvertSdk>();
}

void AdmobService::onAwake() {
    // For a later copy the flag makes onStart and onUpdate return at once, so it neither
    // initialises the SDK again nor runs a clock of its own.
    duplicate_ = !keepFirstOfTag(*this, "Admob");
}

void AdmobService::onStart() {
    if (duplicate_) return;
    AdvertSdk* s = sdk();
    if (!s) {
        // Without an SDK nothing ever loads: every move happens at once.
        Log::warning(gameObject().name() + ": this build has no advert SDK; no adverts are shown");
        return;
    }
    AdRequestConfiguration configuration;
    configuration.tagForChildDirectedTreatment = AdRequestConfiguration::ChildDirected::Unspecified;
    configuration.testDeviceIds.emplace_back(AdvertSdk::emulatorTestDevice);
    if (!settings.testDeviceId.empty())
        configuration.testDeviceIds.push_back(settings.testDeviceId);
    s->setRequestConfiguration(configuration);
    const auto token = lifeToken();
    s->initialize([this, token](const AdInitStatus& status) {
        // On the SDK's thread: only the hand-over to the main thread happens here.
        if (token->alive) HandleInitCompleteAction(status);
    });
    Log::info("Init start");
}

void AdmobService::HandleInitCompleteAction(const AdInitStatus&) {
    Log::info("Init complete");
    AdvertSdk* s = sdk();
    if (!s) return;
    const auto token = lifeToken();
    // The first request is queued for the main thread, and the token is tested again because the
    // component may go away between queuing and running.
    s->executeInUpdate([this, token] {
        if (!token->alive) return;
        Log::info("ExecuteInUpdate complete");
        RequestAndLoadInterstitialAd();
    });
}

void AdmobService::RequestAndLoadInterstitialAd() {
    AdvertSdk* s = sdk();
    if (!s) return;
    // The old advert is destroyed before its replacement is made, so one at most is held. The
    // callbacks below are set before loadAd, so that they are in place when the result arrives.
    DestroyInterstitialAd();
    interstitialAd = s->createInterstitial(settings.interstitialUnitId);
    InterstitialAd& ad = *interstitialAd;
    const auto token = lifeToken();
    ad.onAdClosed = [this, token] {
        if (token->alive) OnAdClosedEvent.invoke();
    };
    ad.onAdFailedToLoad = [this, token](const std::string&) {
        if (token->alive) AdFailedToLoad();
    };
    ad.onAdLoaded = [this, token] {
        if (token->alive) AdLoaded();
    };
    AdRequest request;
    request.testDevices.emplace_back(AdvertSdk::emulatorTestDevice);
    if (!settings.testDeviceId.empty()) request.testDevices.push_back(settings.testDeviceId);
    request.extras["color_bg"] = "656565";
    ad.loadAd(request);
    Log::info("request sent");
}

void AdmobService::AdLoaded() {
    Log::info("ad loaded");
    retry = false;
}

void AdmobService::AdFailedToLoad() {
    Log::info("ad failed to load");
    retry = true;
}

void AdmobService::onUpdate() {
    if (duplicate_) return;
    const float dt = engine().time().deltaTime;
    if (retry) {
        // Frame times add up to the 15 s wait, about 900 frames at 60 a second. Clearing retry
        // before the request stops the count until another failure sets it.
        adFailLoadTimer += dt;
        if (adFailLoadTimer >= adFailLoadRetryRate) {
            retry = false;
            adFailLoadTimer = 0.0f;
            RequestAndLoadInterstitialAd();
        }
    }
    // At -1 the clock stands still until ResetAdTimer or AdClosed sets it to 0. It then counts up
    // and rests at the first value of 60 or more, which keeps CanShowInterstitial's time test true
    // until the next reset.
    if (timer > -1.0f && timer < adShowRate) timer += dt;
}

bool AdmobService::InterstitialLoaded() const {
    return interstitialAd && interstitialAd->isLoaded();
}

bool AdmobService::CanShowInterstitial() const {
    return timer >= adShowRate && InterstitialLoaded();
}

void AdmobService::ShowInterstitialAd() {
    if (CanShowInterstitial()) {
        interstitialAd->show();
        PlayRecord::advertShown(engine());
        Log::info("inter show");
    } else {
        Log::info("inter not loaded");
        // Called directly and not through OnAdClosedEvent, so other listeners of that event do not
        // run on this path.
        AdClosed();
    }
}

void AdmobService::AdClosed() {
    Log::info("ad cloased, timescale 1");
    timer = 0.0f;
    RequestAndLoadInterstitialAd();
}

void AdmobService::DestroyInterstitialAd() {
    // Both onDestroy and the destructor come here; after the first call the pointer is null and
    // the second does nothing.
    if (!interstitialAd) return;
    interstitialAd->destroy();
    interstitialAd.reset();
}

AdmobService& AdmobService::create(Engine& engine) {
    // Looked up before the new object takes the tag; afterwards the search could find that object
    // itself and the settings would not be read.
    const bool first = engine.findWithTag("Admob") == nullptr;
    GameObject& o = engine.createObject("Admob");
    o.setTag("Admob");
    auto& service = o.addComponent<AdmobService>();
    service.OnAdClosedEvent.addListener([s = Ref<AdmobService>(service)] {
        if (AdmobService* a = s.get()) a->AdClosed();
    });
    if (first) {
        std::vector<std::string> errors, warnings;
        AdvertSettings::load(assetPath(AdvertSettings::file), service.settings, errors, warnings);
        for (const std::string& w : warnings) Log::warning(w);
        for (const std::string& e : errors) Log::error(e);
    }
    return service;
}

void AdmobService::onDestroy() {
    DestroyInterstitialAd();
}

}  // namespace sky
