// The advert service on the desktop's own advert SDK, without a level: the start-up and its
// hand-over from the SDK's thread, the pacing clock that never runs before the first level,
// a show that cannot happen acting as a close, the one service that survives scene loads,
// the card and its app pause, and the settings file.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "platform/ads/DesktopAdvertSdk.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineSystem.h"
#include "platform/core/Log.h"
#include "platform/ui/UiSystem.h"
#include "services/AdmobService.h"
#include "support/TestSupport.h"

namespace sky {
namespace {

/// Counts the app's pause and resume notices.
struct PauseEars final : EngineSystem {
    // The notices in the order they came: true for a pause, false for a resume.
    std::vector<bool> heard;
    void onApplicationPause(Engine&, bool paused) override { heard.push_back(paused); }
};

// The engine owns the systems, so sdk and ears stay valid as long as the rig does. The service is
// not made here, since tests choose when it appears and with which unit.
struct Rig {
    Engine engine;
    DesktopAdvertSdk* sdk;
    PauseEars* ears;
    Rig() {
        engine.addSystem<UiSystem>().setScreenSize(Vec2(1280.0f, 720.0f));
        sdk = &engine.addSystem<DesktopAdvertSdk>(engine);
        ears = &engine.addSystem<PauseEars>();
        // Two scenes that build nothing; the second is there so that a test can load away from the
        // first.
        engine.scenes().add("A", 1, [](Engine&) { return true; });
        engine.scenes().add("B", 2, [](Engine&) { return true; });
        engine.loadSceneNow("A");
    }
    AdmobService& service(const std::string& unit = "unit-1") {
        GameObject& o = engine.createObject("Admob");
        o.setTag("Admob");
        auto& s = o.addComponent<AdmobService>();
        // Set after the component is added but before a frame runs, so the service already has the
        // unit when it starts.
        s.settings.interstitialUnitId = unit;
        // Ties the closed event to the service's own AdClosed. Capturing by reference works
        // because the event belongs to the same component.
        s.OnAdClosedEvent.addListener([&s] { s.AdClosed(); });
        return s;
    }
    void seconds(float s) { test::runSeconds(engine, s, 1.0f / 60.0f); }
};

TEST(AdvertService, StartsTheSdkAndLoadsOnTheMainThreadAfterTheHandOver) {
    Rig rig;
    LogCapture log;
    AdmobService& ads = rig.service();
    rig.engine.runFrame(1.0f / 60.0f);  // start
    ASSERT_GE(log.lines().size(), 2u);
    // Completion is logged ahead of the start line because the SDK has already reported back by
    // the time initialize returns.
    EXPECT_EQ(log.lines()[0].text, "Init complete");
    EXPECT_EQ(log.lines()[1].text, "Init start");
    EXPECT_FALSE(log.contains("request sent")) << "the request waits for the next frame";
    // Work queued from the completion callback runs in this frame, and only then is the advert
    // asked for.
    rig.engine.runFrame(1.0f / 60.0f);
    EXPECT_TRUE(log.contains("ExecuteInUpdate complete"));
    EXPECT_TRUE(log.contains("request sent"));
    EXPECT_FALSE(ads.InterstitialLoaded());
    // The desktop SDK takes a while to deliver: nothing is loaded right after the request, but the
    // advert is there within 1.1 s.
    rig.seconds(1.1f);
    EXPECT_TRUE(ads.InterstitialLoaded());
    EXPECT_TRUE(log.contains("ad loaded"));
    const AdRequestConfiguration& config = rig.sdk->requestConfiguration();
    EXPECT_EQ(config.tagForChildDirectedTreatment,
              AdRequestConfiguration::ChildDirected::Unspecified);
    EXPECT_EQ(config.testDeviceIds, std::vector<std::string>{"EMULATOR"});
}

TEST(AdvertService, TheSdkCompletesOnAThreadOfItsOwnAndHandsWorkToTheMainThread) {
    Rig rig;
    // Default-constructed ids belong to no thread, so an id that still equals one shows that its
    // callback has not run.
    std::thread::id completedOn, ranOn;
    rig.sdk->initialize([&](const AdInitStatus&) {
        completedOn = std::this_thread::get_id();
        // Queued from the SDK's thread; the callback has to wait for the next frame, which runs it
        // on the thread that calls runFrame.
        rig.sdk->executeInUpdate([&] { ranOn = std::this_thread::get_id(); });
    });
    EXPECT_NE(completedOn, std::this_thread::get_id());
    EXPECT_EQ(ranOn, std::thread::id());
    rig.engine.runFrame(1.0f / 60.0f);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(AdvertService, TheClockNeverRunsBeforeTheFirstLevelAndAShowThatCannotBeActsAsAClose) {
    Rig rig;
    AdmobService& ads = rig.service();
    // Longer than the show rate, so a clock that had been running would be ripe by now; -1 marks
    // one that has not started.
    rig.seconds(70.0f);
    EXPECT_TRUE(ads.InterstitialLoaded());
    EXPECT_EQ(ads.timer, -1.0f);
    EXPECT_FALSE(ads.CanShowInterstitial());

    ads.ResetAdTimer();
    // Too short for the clock to ripen. The advert itself is loaded, so the refusal below comes
    // from the clock, although the log line speaks of loading.
    rig.seconds(30.0f);
    // Capturing starts after the wait, so the three lines come from the show call alone.
    LogCapture log;
    ads.ShowInterstitialAd();
    ASSERT_EQ(log.lines().size(), 3u);
    EXPECT_EQ(log.lines()[0].text, "inter not loaded");
    EXPECT_EQ(log.lines()[1].text, "ad cloased, timescale 1");
    EXPECT_EQ(log.lines()[2].text, "request sent");
    EXPECT_EQ(ads.timer, 0.0f);
    EXPECT_EQ(rig.sdk->card(), nullptr);

    // The clock stops once ripe.
    rig.seconds(75.0f);
    EXPECT_GE(ads.timer, AdmobService::adShowRate);
    // The clock moves in whole frames, so it may pass the rate by up to one frame; 1e-4 allows for
    // rounding.
    EXPECT_LT(ads.timer, AdmobService::adShowRate + 1.0f / 60.0f + 1e-4f);
    EXPECT_TRUE(ads.CanShowInterstitial());
}

TEST(AdvertService, AShownAdvertCoversTheScreenAndPausesTheAppUntilItCloses) {
    Rig rig;
    AdmobService& ads = rig.service();
    ads.ResetAdTimer();
    // Just past the show rate, with the advert loaded long before.
    rig.seconds(61.0f);
    ASSERT_TRUE(ads.CanShowInterstitial());
    ads.ShowInterstitialAd();
    GameObject* card = rig.sdk->card();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->keptAcrossLoads());
    EXPECT_TRUE(rig.ears->heard.empty()) << "the pause arrives with the next frame";
    rig.engine.runFrame(1.0f / 60.0f);
    EXPECT_EQ(rig.ears->heard, std::vector<bool>{true});
    EXPECT_FALSE(ads.CanShowInterstitial()) << "an advert is shown once";
    rig.sdk->closeCard();
    // The close is carried out in this frame: the app resumes, the card goes and the clock
    // restarts from 0, so one frame later it reads exactly 1/60.
    rig.engine.runFrame(1.0f / 60.0f);
    EXPECT_EQ(rig.ears->heard, (std::vector<bool>{true, false}));
    EXPECT_EQ(rig.sdk->card(), nullptr);
    EXPECT_EQ(ads.timer, 1.0f / 60.0f) << "the clock started again on the close";
    // One request at the start and one for the next advert after the close.
    EXPECT_EQ(rig.sdk->loadRequests(), 2);
}

TEST(AdvertService, OneServiceSurvivesSceneLoadsAndLaterCopiesGiveWay) {
    Rig rig;
    AdmobService& first = rig.service();
    rig.engine.runFrame(1.0f / 60.0f);
    first.ResetAdTimer();
    rig.seconds(5.0f);
    ASSERT_TRUE(rig.engine.loadSceneNow("B"));
    // A Ref turns false once its object is destroyed, so the copy can be checked after it has
    // gone.
    const Ref<AdmobService> copy(rig.service("unit-2"));
    // The copy finds the earlier service as it starts and removes itself within this frame.
    rig.engine.runFrame(1.0f / 60.0f);
    EXPECT_FALSE(copy);
    ASSERT_EQ(rig.engine.findObjectsWithTag("Admob").size(), 1u);
    EXPECT_GT(first.timer, 4.9f) << "the clock carries over";
    EXPECT_EQ(rig.sdk->loadRequests(), 1) << "the copy never asked for an advert";
}

TEST(AdvertService, TheSettingsFileIsReadAndItsFaultsAreNamed) {
    const std::string dir = test::tempDir("advert-settings");
    // One settings file and its outcome: ok is what load returns, mentions is a piece of the
    // expected message (empty when none is checked), and device is the test device left
    // afterwards. A malformed device is only a warning: it is dropped and the load still succeeds.
    struct Case {
        const char* text;
        bool ok;
        const char* mentions;
        const char* device;
    };
    const Case cases[] = {
        {R"({"interstitialUnitId": "u", "testDeviceId": "0123456789abcdef0123456789ABCDEF"})", true,
         "", "0123456789abcdef0123456789ABCDEF"},
        {R"({"interstitialUnitId": "u", "testDeviceId": "phone"})", true,
         "not 32 hexadecimal digits", ""},
        {"{\n  \"interstitialUnitId\": \"u\",\n}", false, "line 3", ""},
        {R"({"interstitialUnitId": 7})", false, "interstitialUnitId", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string path = dir + "/adverts.json";
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // load reads it.
        std::ofstream(path) << c.text;
        AdvertSettings s;
        // A marker value: a failed load must leave it alone, a good one must replace it.
        s.interstitialUnitId = "before";
        std::vector<std::string> errors, warnings;
        EXPECT_EQ(AdvertSettings::load(path, s, errors, warnings), c.ok);
        // A successful load reports through warnings, a failed one through errors.
        const std::vector<std::string>& said = c.ok ? warnings : errors;
        if (*c.mentions) {
            ASSERT_FALSE(said.empty());
            EXPECT_NE(said[0].find(c.mentions), std::string::npos) << said[0];
            EXPECT_NE(said[0].find(path), std::string::npos) << said[0];
        }
        EXPECT_EQ(s.interstitialUnitId, c.ok ? "u" : "before");
        EXPECT_EQ(s.testDeviceId, c.device);
    }
    AdvertSettings s;
    std::vector<std::string> errors, warnings;
    EXPECT_FALSE(AdvertSettings::load(dir + "/none.json", s, errors, warnings));
    // at() throws on an empty list, so a missing message fails the test instead of reading past
    // the end.
    EXPECT_NE(errors.at(0).find("none.json"), std::string::npos);
}

TEST(AdvertService, WithoutAUnitIdentifierLoadsFailAndAreRetried) {
    Rig rig;
    LogCapture log;
    AdmobService& ads = rig.service("");
    rig.seconds(1.5f);
    EXPECT_TRUE(ads.retry);
    EXPECT_TRUE(log.contains("ad failed to load"));
    // Long enough for one retry but not for a second, which makes two requests in all.
    rig.seconds(15.0f);
    EXPECT_EQ(rig.sdk->loadRequests(), 2);
}

}  // namespace
}  // namespace sky
