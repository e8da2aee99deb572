// The app's start-up glue: the frame rate and the recent-apps entry through the Android
// bridge (every call in order on a phone; one log line where a call throws, the frame rate
// kept), and the analytics switched off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/app/AndroidBridge.h"
#include "platform/app/AppServices.h"
#include "platform/app/PlatformAppServices.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "services/AnalyticsDisabler.h"
#include "services/AppStyle.h"

namespace sky {
namespace {

// Runs the start-up components against a fake phone whose bridge turns each Android call into a
// line of text, so a whole sequence can be compared as a list of strings. Calls made through
// RecordingBridge end in answer(), which notes the call and then either throws or hands back a
// FakeObject for the next call to work on. PhoneServices puts that bridge, a frame rate and the
// analytics switches in front of the engine as its app services. It must be added before the
// component under test, which looks for it there.
struct FakeObject : AndroidObject {
    std::string what;
    explicit FakeObject(std::string w) : what(std::move(w)) {}
};

/// A phone's bridge that writes down every call; it throws at the call named `failAt`.
class RecordingBridge final : public AndroidBridge {
public:
    std::vector<std::string> calls;
    // Compared with the whole recorded text, arguments included, so a call to rgb is matched only
    // with its three numbers.
    std::string failAt;

    AndroidValue answer(const std::string& call) {
        // Noted before the throw, so the failing call is itself the last entry in the list.
        calls.push_back(call);
        if (call == failAt) throw AndroidError("java.lang.NoSuchMethodError: " + call);
        return std::make_shared<FakeObject>(call);
    }
    AndroidValue getStaticField(std::string_view c, std::string_view f) override {
        return answer(std::string(c) + "." + std::string(f));
    }
    AndroidValue callStatic(std::string_view c, std::string_view m, const AndroidArgs& a) override {
        std::string call = std::string(c) + "." + std::string(m);
        // The colour parts are written out as floats; std::get throws if any argument has another
        // type, so passing integers would not go unnoticed. 24/255 is recorded as 0.094118.
        if (m == "rgb")
            for (const AndroidValue& v : a) call += " " + std::to_string(std::get<float>(v));
        return answer(call);
    }
    AndroidValue getField(const AndroidValue&, std::string_view f) override {
        return answer("field " + std::string(f));
    }
    // The object called on is not recorded; the order of the list is what shows the chain.
    AndroidValue call(const AndroidValue&, std::string_view m, const AndroidArgs&) override {
        return answer("call " + std::string(m));
    }
    AndroidValue construct(std::string_view c, const AndroidArgs& a) override {
        // Expects a string as the first argument and puts it in the record, so the test can see
        // which title the entry gets.
        return answer("new " + std::string(c) + " " + std::get<std::string>(a.at(0)));
    }
};

class PhoneServices final : public AppServices {
public:
    RecordingBridge bridge;
    AnalyticsSwitches switches;
    // Starts at a rate other than 60, so that the change made by AppStyle shows.
    int rate = 30;
    void quit() override {}
    RuntimePlatform platform() const override { return RuntimePlatform::Android; }
    int targetFrameRate() const override { return rate; }
    void setTargetFrameRate(int r) override { rate = r; }
    std::string productName() const override { return "Skyway"; }
    std::string version() const override { return "test"; }
    bool openUrl(std::string_view) override { return false; }
    AndroidBridge& androidBridge() override { return bridge; }
    AnalyticsSwitches& analytics() override { return switches; }
};

TEST(AndroidGlue, OnAPhoneTheRecentAppsEntryIsStyledCallByCall) {
    Engine engine;
    auto& phone = engine.addSystem<PhoneServices>();
    LogCapture log;
    engine.createObject("App").addComponent<AppStyle>();
    // AppStyle does its work when it starts, so one frame is enough.
    engine.runFrame(0.02f);
    EXPECT_EQ(phone.rate, 60);
    const std::vector<std::string> expected = {
        std::string(kAndroidActivityClass) + ".currentActivity",
        "call getResources",
        "call getApplicationInfo",
        "field icon",
        "android.graphics.BitmapFactory.decodeResource",
        "android.graphics.Color.rgb " + std::to_string(24.0f / 255.0f) + " " +
            std::to_string(25.0f / 255.0f) + " " + std::to_string(30.0f / 255.0f),
        "new android.app.ActivityManager$TaskDescription Skyway",
        "call setTaskDescription",
    };
    // Comparing whole lists checks order, arguments and the absence of extra calls at once.
    EXPECT_EQ(phone.bridge.calls, expected);
    EXPECT_FALSE(log.contains("Exception"));
}

TEST(AndroidGlue, AThrowingCallIsLoggedOnceAndTheFrameRateHolds) {
    Engine engine;
    auto& phone = engine.addSystem<PhoneServices>();
    // Has to be built with the same to_string calls as the record, or the texts would differ and
    // nothing would throw.
    phone.bridge.failAt = "android.graphics.Color.rgb " + std::to_string(24.0f / 255.0f) + " " +
                          std::to_string(25.0f / 255.0f) + " " + std::to_string(30.0f / 255.0f);
    LogCapture log;
    engine.createObject("App").addComponent<AppStyle>();
    engine.runFrame(0.02f);
    EXPECT_EQ(phone.rate, 60);
    // The five calls before the colour plus the colour call itself, which is noted before it
    // throws.
    EXPECT_EQ(phone.bridge.calls.size(), 6u) << "nothing after the call that threw";
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text,
              "Exception: java.lang.NoSuchMethodError: " + phone.bridge.failAt);
}

TEST(AndroidGlue, OnADesktopTheFirstCallThrowsAndOnlyTheLogLineResults) {
    Engine engine;
    auto& desktop = engine.addSystem<PlatformAppServices>(engine);
    // Moves the rate away from 60 first, so the 60 read below can only come from AppStyle.
    desktop.setTargetFrameRate(0);
    LogCapture log;
    engine.createObject("App").addComponent<AppStyle>();
    engine.runFrame(0.02f);
    EXPECT_EQ(desktop.targetFrameRate(), 60);
    ASSERT_EQ(log.lines().size(), 1u);
    // rfind with position 0 tests for a prefix only; the rest of the message is left open.
    EXPECT_EQ(log.lines()[0].text.rfind("Exception: ", 0), 0u) << log.lines()[0].text;
}

TEST(AndroidGlue, TheAnalyticsAreSwitchedOffBeforeAnythingElseStarts) {
    Engine engine;
    auto& phone = engine.addSystem<PhoneServices>();
    // No frame is run in this test: the switches must already be set by the time addComponent
    // returns, ahead of any component's start.
    engine.createObject("App").addComponent<AnalyticsDisabler>();
    const AnalyticsSwitches& a = phone.switches;
    EXPECT_FALSE(a.initializeOnStartup);
    EXPECT_FALSE(a.enabled);
    EXPECT_FALSE(a.performanceReportingEnabled);
    // The one switch that is turned on, since it restricts tracking where the others allow
    // something.
    EXPECT_TRUE(a.limitUserTracking);
    EXPECT_FALSE(a.deviceStatsEnabled);
}

}  // namespace
}  // namespace sky
