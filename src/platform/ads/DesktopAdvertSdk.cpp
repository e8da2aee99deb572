/*
 * Plays the part of an advert network: a load request waits in pending_ until its time comes, and
 * showing an advert puts up a card made of ordinary UI objects. Callers own the adverts, while the
 * SDK and its adverts point at each other with raw pointers, so whichever goes first must cut the
 * link. onInput drives everything once a frame in a fixed order: pause notices, queued actions,
 * load answers that are due, then the timed close. Only the action queue is locked; the remaining
 * state belongs to the main thread.
 */
#include "platform/ads/DesktopAdvertSdk.h"

#include <algorithm>
#include <thread>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"

namespace sky {

// The caller's handle to one advert. sdk_ becomes null once the advert is destroyed or the SDK has
// gone, and from then on loading and showing do nothing.
class DesktopInterstitial final : public InterstitialAd {
public:
    DesktopInterstitial(DesktopAdvertSdk& sdk, std::string unitId)
        : sdk_(&sdk), unitId_(std::move(unitId)) {}
    ~DesktopInterstitial() override { destroy(); }

    const std::string& adUnitId() const override { return unitId_; }
    void loadAd(const AdRequest& request) override {
        if (sdk_) sdk_->requestLoad(*this, request);
    }
    bool isLoaded() const override { return loaded_; }
    void show() override {
        if (!sdk_ || !loaded_) return;
        loaded_ = false;  // an advert is shown once
        sdk_->showCard(*this);
    }
    // Also run by the destructor, so it must bear being called twice. forget drops the pending
    // load and any card, which leaves the SDK no pointer to a dead advert.
    void destroy() override {
        if (sdk_) sdk_->forget(*this);
        sdk_ = nullptr;
        loaded_ = false;
    }

    // The SDK's side.
    // The callbacks run from copies: a listener may replace this advert (a new one is
    // requested when one closes), and with it the callback being run.
    void answer(bool ok, const std::string& why) {
        // Set before the callback, so a listener can call show straight from onAdLoaded.
        loaded_ = ok;
        if (ok) {
            if (auto loaded = onAdLoaded) loaded();
        } else if (auto failed = onAdFailedToLoad) {
            failed(why);
        }
    }
    void closed() {
        if (auto close = onAdClosed) close();
    }
    void detach() { sdk_ = nullptr; }

private:
    DesktopAdvertSdk* sdk_;
    std::string unitId_;
    bool loaded_ = false;
};

namespace {

// The one anchor serves as both minimum and maximum, so the element keeps its given size whatever
// the size of its parent.
RectTransform& element(Engine& engine, const std::string& name, Transform& parent, Vec2 anchor,
                       Vec2 position, Vec2 size) {
    GameObject& o = engine.createObject(name, &parent);
    auto& rt = o.addComponent<RectTransform>();
    rt.setLayout(anchor, anchor, Vec2(0.5f), position, size);
    return rt;
}

Text& caption(Engine& engine, const std::string& name, Transform& parent, Vec2 position, Vec2 size,
              const std::string& text, float fontSize, Color color) {
    RectTransform& rt = element(engine, name, parent, Vec2(0.5f), position, size);
    auto& t = rt.gameObject().addComponent<Text>();
    t.setText(text);
    t.fontSize = fontSize;
    t.color = color;
    t.alignment = TextAnchor::MiddleCenter;
    // Lets a touch on the caption reach what lies behind it, such as the close button.
    t.raycastTarget = false;
    return t;
}

}  // namespace

DesktopAdvertSdk::DesktopAdvertSdk(Engine& engine) : engine_(engine) {}

DesktopAdvertSdk::~DesktopAdvertSdk() {
    // Adverts may outlive the SDK; with their pointer cleared, a later show or destroy cannot
    // reach the dead object.
    for (Pending& p : pending_) p.ad->detach();
    if (showing_) showing_->detach();
}

void DesktopAdvertSdk::setRequestConfiguration(const AdRequestConfiguration& configuration) {
    configuration_ = configuration;
}

void DesktopAdvertSdk::initialize(std::function<void(const AdInitStatus&)> onComplete) {
    // Nothing to wait for on a desktop. The completion still comes from a thread of its
    // own, so the game's hand-over to the main thread is the one a phone needs; the call
    // waits for it, so no two threads ever write the log at once.
    initialized_ = true;
    AdInitStatus status;
    status.description = "desktop adverts";
    // Capturing by reference works because the join below keeps status and onComplete alive until
    // the thread ends.
    std::thread worker([&] {
        if (onComplete) onComplete(status);
    });
    // The calling thread is held until the callback returns, so a callback that waited for that
    // thread would hang; queuing work with executeInUpdate does not wait for it.
    worker.join();
}

void DesktopAdvertSdk::executeInUpdate(std::function<void()> action) {
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.push_back(std::move(action));
}

std::unique_ptr<InterstitialAd> DesktopAdvertSdk::createInterstitial(const std::string& unitId) {
    return std::make_unique<DesktopInterstitial>(*this, unitId);
}

// Only settles the outcome and the due time; the callback comes later from onInput, even for a
// load bound to fail, so no listener runs inside loadAd. A negative delay counts as zero.
void DesktopAdvertSdk::requestLoad(DesktopInterstitial& ad, const AdRequest& request) {
    ++loadRequests_;
    lastRequest_ = request;
    forget(ad);  // a new request replaces one under way
    Pending p{&ad,
              engine_.time().realtimeSinceStartup + std::max(settings.loadDelaySeconds, 0.0f),
              false,
              {}};
    // The first matching reason wins, so a missing unit or an SDK not started does not use up
    // failLoads. With failLoads at 2, two otherwise valid loads fail and the third succeeds; a
    // negative count is not lowered, so such loads keep failing.
    if (ad.adUnitId().empty()) {
        p.fails = true;
        p.why = "no advert unit identifier is set";
    } else if (!initialized_) {
        p.fails = true;
        p.why = "the advert SDK was not started";
    } else if (settings.failLoads != 0) {
        p.fails = true;
        p.why = "told to fail";
        if (settings.failLoads > 0) --settings.failLoads;
    }
    pending_.push_back(std::move(p));
}

void DesktopAdvertSdk::forget(DesktopInterstitial& ad) {
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                  [&](const Pending& p) { return p.ad == &ad; }),
                   pending_.end());
    if (showing_ == &ad) {
        // Destroyed while up: the card goes with it, and the app comes back.
        showing_ = nullptr;
        if (GameObject* c = card_.get()) engine_.destroy(*c);
        card_.reset();
        // Pairs with the true that showCard queued; if both happen in one frame, the app still
        // hears the pause first and then the resume.
        pauseNotices_.push_back(false);
    }
}

void DesktopAdvertSdk::showCard(DesktopInterstitial& ad) {
    if (showing_) return;
    showing_ = &ad;
    shownAt_ = engine_.time().realtimeSinceStartup;
    buildCard();
    pauseNotices_.push_back(true);
}

void DesktopAdvertSdk::buildCard() {
    Engine& e = engine_;
    GameObject& root = e.createObject("AdvertCard");
    root.addComponent<RectTransform>();
    auto& canvas = root.addComponent<Canvas>();
    canvas.referenceResolution = Vec2(1920.0f, 1080.0f);
    canvas.matchWidthOrHeight = 1.0f;
    canvas.sortingOrder = 1000;  // over everything the game draws
    // Without this a scene load would remove the card, and its close button with it, while
    // showing_ still pointed at the advert.
    e.keepAcrossLoads(root);

    GameObject& cover = e.createObject("Cover", &root.transform());
    cover.addComponent<RectTransform>().stretch();
    cover.addComponent<UiImage>().color = Color(0.02f, 0.02f, 0.05f, 1.0f);  // takes every touch

    RectTransform& panel =
        element(e, "Panel", root.transform(), Vec2(0.5f), Vec2(0.0f), Vec2(1200.0f, 760.0f));
    panel.gameObject().addComponent<UiImage>().color = Color(0.96f, 0.62f, 0.12f, 1.0f);
    RectTransform& band = element(e, "Band", panel.transform(), Vec2(0.5f), Vec2(0.0f, 300.0f),
                                  Vec2(1200.0f, 160.0f));
    band.gameObject().addComponent<UiImage>().color = Color(0.10f, 0.11f, 0.16f, 1.0f);
    caption(e, "Label", band.transform(), Vec2(0.0f), Vec2(1100.0f, 120.0f), "ADVERTISEMENT", 64.0f,
            Color(1.0f, 1.0f, 1.0f, 1.0f));
    caption(e, "Headline", panel.transform(), Vec2(0.0f, 60.0f), Vec2(1100.0f, 140.0f),
            "YOUR ADVERT HERE", 96.0f, Color(0.10f, 0.11f, 0.16f, 1.0f));
    caption(e, "Body", panel.transform(), Vec2(0.0f, -80.0f), Vec2(1100.0f, 120.0f),
            "A test advert of the desktop build.\nOn a phone the advert network's own shows "
            "here.",
            40.0f, Color(0.12f, 0.13f, 0.18f, 1.0f));

    RectTransform& close = element(e, "close", panel.transform(), Vec2(0.5f), Vec2(0.0f, -280.0f),
                                   Vec2(460.0f, 110.0f));
    close.gameObject().addComponent<UiImage>().color = Color(0.10f, 0.11f, 0.16f, 1.0f);
    auto& button = close.gameObject().addComponent<Button>();
    button.colors.highlightedColor = Color(1.3f, 1.3f, 1.3f, 1.0f);
    button.colors.pressedColor = Color(0.7f, 0.7f, 0.7f, 1.0f);
    button.onClick.addListener([this] { closeCard(); });
    caption(e, "Text", close.transform(), Vec2(0.0f), Vec2(440.0f, 100.0f), "CLOSE  \xC3\x97",
            52.0f, Color(1.0f, 1.0f, 1.0f, 1.0f));
    card_.reset(&root);
}

void DesktopAdvertSdk::closeCard() {
    DesktopInterstitial* ad = showing_;
    if (!ad) return;
    // Cleared before the listener runs: if the listener destroys this advert, forget finds no card
    // to take down and queues no second resume.
    showing_ = nullptr;
    if (GameObject* c = card_.get()) engine_.destroy(*c);
    card_.reset();
    // The listener may destroy the advert, so ad must not be used after this call.
    ad->closed();
    pauseNotices_.push_back(false);
}

void DesktopAdvertSdk::onInput(Engine& engine) {
    // Last frame's notices first: the app pause of a card shown then comes before anything
    // this frame does.
    std::vector<bool> notices;
    // Swapped out so that notices raised while these are delivered wait for the next frame and do
    // not change the list under the loop.
    notices.swap(pauseNotices_);
    for (bool paused : notices) engine.notifyApplicationPause(paused);

    std::vector<std::function<void()>> actions;
    {
        // The lock covers only the swap, so an action may call executeInUpdate without a deadlock;
        // what it adds runs next frame.
        std::lock_guard<std::mutex> lock(queueMutex_);
        actions.swap(queue_);
    }
    for (auto& a : actions) a();

    const double now = engine.time().realtimeSinceStartup;
    std::vector<Pending> due;
    // Due loads leave pending_ before any callback runs, since a callback may add or remove
    // entries there. A load requested at 10.0 s with a delay of 1 s is answered in the first frame
    // at or after 11.0 s.
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->dueAt <= now) {
            due.push_back(*it);
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    // An answer may start another request (a retry); those wait for their own time.
    for (Pending& p : due) p.ad->answer(!p.fails, p.why);

    // A card shown at 20.0 s with a limit of 5 s closes in the first frame at or after 25.0 s.
    if (showing_ && settings.closeAfterSeconds && now - shownAt_ >= *settings.closeAfterSeconds)
        closeCard();
}

}  // namespace sky
