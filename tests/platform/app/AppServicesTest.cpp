// The app services: links (only https: ones leave the game, through SDL, never a shell),
// the Android bridge's desktop form, the platform, product name, frame rate and analytics.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/app/AndroidBridge.h"
#include "platform/app/LinkPolicy.h"
#include "platform/app/PlatformAppServices.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "support/TestSupport.h"

namespace sky {
namespace {

struct LinkCase {
    const char* url;
    bool allowed;
    const char* reason;  ///< part of the refusal
};

// GoogleTest finds this by its name and argument type and uses it to show a table row. The link
// goes through quotedLink, so a row with a line break in it does not break up the test output.
void PrintTo(const LinkCase& c, std::ostream* os) {
    *os << '"' << quotedLink(c.url) << '"';
}

class LinkPolicyTable : public ::testing::TestWithParam<LinkCase> {};

TEST_P(LinkPolicyTable, OnlyHttpsLinksToAHostPass) {
    const LinkCase& c = GetParam();
    const std::string refusal = linkRefusal(c.url);
    EXPECT_EQ(refusal.empty(), c.allowed) << refusal;
    // The reason is only part of the full refusal, and allowed rows have none to look for.
    if (!c.allowed) {
        EXPECT_NE(refusal.find(c.reason), std::string::npos) << refusal;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, LinkPolicyTable,
    ::testing::Values(
        LinkCase{"https://play.google.com/store/apps/details?id=com.example.skyway", true, ""},
        LinkCase{"HTTPS://example.com", true, ""},
        LinkCase{"http://example.com", false, "\"http:\" is not https:"},
        LinkCase{"file:///etc/passwd", false, "\"file:\""},
        LinkCase{"javascript:alert(1)", false, "\"javascript:\""},
        LinkCase{"market://details?id=x", false, "\"market:\""},
        LinkCase{"intent://scan/#Intent;scheme=zxing;end", false, "\"intent:\""},
        LinkCase{"example.com/page", false, "no scheme"}, LinkCase{"", false, "empty"},
        LinkCase{"https:///etc/passwd", false, "no host"},
        LinkCase{"https:example.com", false, "no host"}, LinkCase{"https://", false, "no host"},
        LinkCase{"https://example.com/a b", false, "spaces"},
        LinkCase{"https://example.com/\n--flag", false, "control"},
        LinkCase{"https://example.com/\x7f", false, "control"}));

TEST(LinkPolicy, LongLinksAreRefusedAndLogLinesStayReadable) {
    // The link is well formed apart from its length of 3020 characters, so length is the one
    // ground left to refuse it.
    EXPECT_NE(linkRefusal("https://example.com/" + std::string(3000, 'a')).find("longer"),
              std::string::npos);
    EXPECT_EQ(quotedLink("a\nb\x1b"), "a?b?");
    const std::string q = quotedLink(std::string(500, 'x'));
    // The first 200 characters and three dots make 203.
    EXPECT_EQ(q.size(), 203u);
    EXPECT_EQ(q.substr(200), "...");
}

TEST(AppServices, RefusedLinksNeverReachTheOpenerAndAreLogged) {
    Engine engine;
    PlatformAppServices services(engine);
    std::vector<std::string> opened;
    // Stands in for the real opener and writes down each link it is handed, so an empty list
    // proves that a refusal came before it.
    services.setUrlOpener([&](const std::string& url, std::string&) {
        opened.push_back(url);
        return true;
    });
    LogCapture log;
    for (const char* url : {"http://example.com", "file:///tmp/x", "skyway://cheat", ""})
        EXPECT_FALSE(services.openUrl(url)) << url;
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(log.contains(LogLevel::Warning, "Refused to open the link \"http://example.com\""));
    EXPECT_TRUE(log.contains(LogLevel::Warning, "Refused to open the link \"file:///tmp/x\""));
    // One line for each of the four links, the empty one included.
    EXPECT_EQ(log.count("Refused to open the link"), 4);

    EXPECT_TRUE(services.openUrl("https://example.com/rate"));
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/rate"});

    // A failing opener is an error, not a success.
    services.setUrlOpener([](const std::string&, std::string& error) {
        error = "no browser";
        return false;
    });
    // The link itself is allowed, so this false comes from the opener, and its own error text has
    // to reach the log.
    EXPECT_FALSE(services.openUrl("https://example.com/rate"));
    EXPECT_TRUE(log.contains(LogLevel::Error, "no browser"));
}

// The real path: SDL hands the link to the desktop's opener program as one argument. A
// stand-in opener early on PATH writes down what it received, so no browser opens.
TEST(AppServices, HttpsLinksGoThroughSdlAsOneArgument) {
    namespace fs = std::filesystem;
    const fs::path dir = test::tempDir("open-url");
    const fs::path record = dir / "received.txt";
    {
        std::ofstream script(dir / "xdg-open");
        // Writes the number of arguments and the first one to a side file, then renames it. The
        // test waits for the final name to appear, so it cannot read a half-written record.
        script << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"" << record.string()
               << ".part\" && mv \"" << record.string() << ".part\" \"" << record.string()
               << "\"\n";
    }
    // A new file is not executable, and the search along PATH would pass it over.
    fs::permissions(dir / "xdg-open", fs::perms::owner_all);
    const char* oldPath = std::getenv("PATH");
    // Copied because setenv may invalidate the pointer getenv returned.
    const std::string savedPath = oldPath ? oldPath : "";
    setenv("PATH", (dir.string() + ":" + savedPath).c_str(), 1);

    Engine engine;
    PlatformAppServices services(engine);
    // Characters a shell would act on must arrive untouched.
    const std::string url = "https://example.com/a;touch${IFS}x&b=$(id)|'q'";
    const bool ok = services.openUrl(url);
    // Put back before the assertion, which would leave the test at once on failure and let the
    // changed PATH reach later tests.
    setenv("PATH", savedPath.c_str(), 1);
    ASSERT_TRUE(ok);

    // The opener runs in a process of its own; give it time to start.
    for (int i = 0; i < 200 && !fs::exists(record); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    // Reached after at most 200 waits of 25 ms, five seconds; if the record never came, the text
    // read is empty and the comparison fails.
    std::ifstream in(record);
    std::string received((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The leading 1 is the argument count: a link split at some character would give a higher
    // number or a shorter text.
    EXPECT_EQ(received, "1|" + url);
    EXPECT_FALSE(fs::exists(dir / "x"));
}

TEST(AppServices, DesktopAndroidBridgeThrowsFromEveryCall) {
    DesktopAndroidBridge bridge;
    const AndroidValue none;
    EXPECT_THROW(bridge.getStaticField(kAndroidActivityClass, "currentActivity"), AndroidError);
    EXPECT_THROW(bridge.callStatic("android.graphics.Color", "rgb", {0.1f, 0.1f, 0.1f}),
                 AndroidError);
    EXPECT_THROW(bridge.getField(none, "icon"), AndroidError);
    EXPECT_THROW(bridge.call(none, "getResources", {}), AndroidError);
    EXPECT_THROW(bridge.construct("android.app.ActivityManager$TaskDescription", {}), AndroidError);
    // Caught as std::runtime_error, so callers that know nothing of the Android type can handle it
    // too, and the message names the field asked for.
    try {
        bridge.getStaticField(kAndroidActivityClass, "currentActivity");
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("currentActivity"), std::string::npos);
    }
}

TEST(AppServices, PlatformNameFrameRateAndAnalytics) {
    Engine engine;
    PlatformAppServices services(engine);
    EXPECT_EQ(services.platform(), runtimePlatformFromSdlName(SDL_GetPlatform()));
#ifdef __linux__
    EXPECT_EQ(services.platform(), RuntimePlatform::Linux);
#endif
    EXPECT_EQ(runtimePlatformFromSdlName("Android"), RuntimePlatform::Android);
    EXPECT_EQ(runtimePlatformName(RuntimePlatform::Android), "Android");
    EXPECT_EQ(services.productName(), "Skyway");
    EXPECT_EQ(services.version(), SKYWAY_VERSION);

    EXPECT_EQ(services.targetFrameRate(), 60);
    services.setTargetFrameRate(30);
    EXPECT_EQ(services.targetFrameRate(), 30);
    LogCapture log;
    services.setTargetFrameRate(100000);
    // A rate above the limit is cut to 1000 and logged, not refused: the earlier 30 does not stay.
    EXPECT_EQ(services.targetFrameRate(), 1000);
    EXPECT_TRUE(log.contains(LogLevel::Warning, "target frame rate"));

    // Nothing is collected; the switches just hold what the game sets.
    AnalyticsSwitches& a = services.analytics();
    a.enabled = false;
    a.deviceStatsEnabled = false;
    // Read through a second call, which shows that the writes above went to the services' own
    // switches and not to a copy.
    EXPECT_FALSE(services.analytics().enabled);

    services.quit();
    // Quitting only raises the engine's flag, so the test goes on running; ending is up to the
    // loop that reads it.
    EXPECT_TRUE(engine.quitRequested());
}

}  // namespace
}  // namespace sky
