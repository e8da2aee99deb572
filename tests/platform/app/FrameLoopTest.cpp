// The window and its GL contexts, the frame pacing and the two frame loops.
#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/app/AppRunner.h"
#include "platform/app/AppSetup.h"
#include "platform/app/FramePacer.h"
#include "platform/app/PlatformAppServices.h"
#include "platform/app/Window.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "support/OffscreenGl.h"

namespace sky {
namespace {

std::unique_ptr<Window> openTestWindow(bool gles, int w = 200, int h = 120) {
    test::useOffscreenVideo();
    WindowSettings s;
    s.width = w;
    s.height = h;
    s.gles = gles;
    s.hidden = true;
    std::string error;
    auto window = Window::open(s, error);
    EXPECT_TRUE(window) << error;
    test::keepGraphicsDriversLoaded();
    return window;
}

class WindowContext : public ::testing::TestWithParam<bool> {};

TEST_P(WindowContext, GivesTheAskedKindOfContextAndDrawsIntoIt) {
    const bool gles = GetParam();
    auto window = openTestWindow(gles);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->isGles(), gles);
    EXPECT_GE(window->glVersionNumber(), gles ? 30 : 33);
    EXPECT_EQ(window->drawableSize(), glm::ivec2(200, 120));
    EXPECT_FALSE(window->glRenderer().empty());

    // The context really draws: clear to a colour and read it back.
    glViewport(0, 0, 200, 120);
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char px[4] = {};
    glReadPixels(100, 60, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    EXPECT_EQ(px[0], 0);
    EXPECT_EQ(px[1], 255);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    window->swap();
}

INSTANTIATE_TEST_SUITE_P(Apis, WindowContext, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Gles30" : "Gl33Core"; });

TEST(Window, TellsListenersOfSizeChanges) {
    auto window = openTestWindow(false);
    ASSERT_TRUE(window);
    std::vector<glm::ivec2> sizes;
    const int id = window->addResizeListener([&](int w, int h) { sizes.push_back({w, h}); });
    window->setSize(300, 150);
    EXPECT_EQ(window->size(), glm::ivec2(300, 150));
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0], glm::ivec2(300, 150));
    window->setSize(300, 150);  // no change, no call
    window->setSize(0, 150);    // refused
    EXPECT_EQ(sizes.size(), 1u);
    window->removeResizeListener(id);
    window->setSize(200, 120);
    EXPECT_EQ(sizes.size(), 1u);
}

TEST(Window, DisplayOptionsMakeWindowSettings) {
    WindowSettings s;
    std::string error;
    DisplayOptions o;
    ASSERT_TRUE(makeWindowSettings(o, s, error));
    EXPECT_EQ(s.width, 1280);
    EXPECT_EQ(s.height, 720);
    EXPECT_FALSE(s.fullscreen);
    EXPECT_TRUE(s.vsync);

    o.width = 800;
    o.height = 600;
    o.fullscreen = true;
    o.gles = true;
    ASSERT_TRUE(makeWindowSettings(o, s, error));
    EXPECT_EQ(s.width, 800);
    EXPECT_TRUE(s.fullscreen);
    EXPECT_TRUE(s.gles);

    o.windowed = true;
    EXPECT_FALSE(makeWindowSettings(o, s, error));
    EXPECT_NE(error.find("--windowed"), std::string::npos);
    o = {};
    o.width = 10;
    EXPECT_FALSE(makeWindowSettings(o, s, error));
    EXPECT_NE(error.find("--width 10"), std::string::npos);
    o = {};
    o.height = 100000;
    EXPECT_FALSE(makeWindowSettings(o, s, error));
    EXPECT_NE(error.find("--height"), std::string::npos);
}

// ---- pacing ---------------------------------------------------------------------------

// Each reading of the clock takes a microsecond, so a spin on it costs time as it does on
// a real clock, and is measured; each sleep lasts what `wakes` says for what was asked.
struct FakeClock {
    static constexpr double kTick = 1e-6;
    double t = 0.0;
    double spinning = 0.0;  ///< time spent reading the clock since the last sleep
    double spun = 0.0;      ///< the longest such stretch in this wait
    std::vector<double> sleeps;
    std::function<double(double)> wakes = [](double asked) { return asked; };
    FramePacer pacer() {
        return FramePacer(
            [this] {
                t += kTick;
                spinning += kTick;
                spun = std::max(spun, spinning);
                return t;
            },
            [this](double s) {
                sleeps.push_back(s);
                spinning = 0.0;
                t += wakes(s);
            });
    }
    /// One wait at `fps` after `work` seconds of frame work: sleeps and spin of this wait.
    void frame(FramePacer& p, double work, int fps = 50) {
        t += work;
        sleeps.clear();
        spinning = spun = 0.0;
        p.wait(fps);
    }
};

// The longest a wait may spin: the pacer's tail, and a reading or two around it.
constexpr double kMostSpin = FramePacer::kSpinSeconds + 3 * FakeClock::kTick;

TEST(FramePacer, SleepsToTheMarkSpinningOnlyItsShortTail) {
    FakeClock c;
    FramePacer p = c.pacer();
    p.wait(50);  // the first frame sets the beat
    const double beat = c.t;
    c.frame(p, 0.005);  // 5 ms of work in a 20 ms frame
    ASSERT_EQ(c.sleeps.size(), 1u);
    EXPECT_NEAR(c.sleeps[0], 0.015 - FramePacer::kSpinSeconds, 1e-5);
    EXPECT_LE(c.spun, kMostSpin);
    EXPECT_GE(c.t, beat + 0.020);  // never short of the mark
    EXPECT_NEAR(c.t, beat + 0.020, 1e-5);

    // A sleep that wakes early (a signal): sleep again, never spin the rest.
    c.wakes = [](double asked) { return asked / 3; };
    c.frame(p, 0.002);
    EXPECT_GE(c.sleeps.size(), 3u);
    EXPECT_LE(c.spun, kMostSpin);
    EXPECT_GE(c.t, beat + 0.040);
    EXPECT_NEAR(c.t, beat + 0.040, 1e-5);

    // A sleep that wakes 1.5 ms late, past the mark: no spin at all, and the next frame is
    // that much shorter, so the beat holds.
    c.wakes = [](double asked) { return asked + 0.0015; };
    c.frame(p, 0.010);
    EXPECT_EQ(c.sleeps.size(), 1u);
    EXPECT_LE(c.spun, 4 * FakeClock::kTick);
    EXPECT_NEAR(c.t, beat + 0.0613, 1e-5);
    c.wakes = [](double asked) { return asked; };
    c.frame(p, 0.010);
    EXPECT_NEAR(c.sleeps.at(0), 0.0087 - FramePacer::kSpinSeconds, 1e-5);
    EXPECT_NEAR(c.t, beat + 0.080, 1e-5);

    // Less than the tail left: a spin of that little, no sleep.
    c.frame(p, 0.020 - 0.0001);
    EXPECT_TRUE(c.sleeps.empty());
    EXPECT_LE(c.spun, kMostSpin);
    EXPECT_GE(c.t, beat + 0.100);
}

TEST(FramePacer, HoldsASteadyCadenceAndStartsAfreshAfterALongFrame) {
    FakeClock c;
    FramePacer p = c.pacer();
    p.wait(50);
    const double beat = c.t;
    c.frame(p, 0.025);  // a slow frame, under one interval late: no wait, beat kept
    EXPECT_TRUE(c.sleeps.empty());
    c.frame(p, 0.010);  // the next frame makes up for it
    EXPECT_FALSE(c.sleeps.empty());
    EXPECT_NEAR(c.t, beat + 0.040, 1e-5);  // back on the beat

    c.frame(p, 0.5);  // a stall: no burst of short frames after it
    const double afresh = c.t;
    c.frame(p, 0.001);
    ASSERT_EQ(c.sleeps.size(), 1u);
    EXPECT_NEAR(c.sleeps[0], 0.019 - FramePacer::kSpinSeconds, 1e-5);
    EXPECT_NEAR(c.t, afresh + 0.020, 1e-5);

    c.frame(p, 0.001);
    c.frame(p, 0.0, 0);  // no target: never waits
    EXPECT_TRUE(c.sleeps.empty());
    EXPECT_LE(c.spun, 2 * FakeClock::kTick);
}

// ---- the loops --------------------------------------------------------------------------

struct FrameCounter : Component {
    std::vector<float> deltas;
    void onUpdate() override { deltas.push_back(engine().time().unscaledDeltaTime); }
};

TEST(FrameLoop, HeadlessRunsRepeatExactly) {
    auto run = [] {
        Engine e;
        auto& c = e.createObject("c").addComponent<FrameCounter>();
        long long shotAt = -1;
        FrameLoopOptions o;
        o.frames = 90;
        o.screenshotAfterFrame = 30;
        o.screenshot = [&](Engine& en) { shotAt = en.time().frameCount; };
        FrameLoopResult r = runHeadless(e, o);
        EXPECT_EQ(r.frames, 90);
        EXPECT_TRUE(r.screenshotTaken);
        EXPECT_EQ(shotAt, 30);
        return std::make_pair(c.deltas, e.time().time);
    };
    const auto a = run();
    const auto b = run();
    EXPECT_EQ(a.first, b.first);
    EXPECT_EQ(a.second, b.second);
    EXPECT_EQ(a.first.front(), kHeadlessFrameSeconds);

    Engine e;
    FrameLoopOptions o;
    o.seconds = 0.5;
    EXPECT_EQ(runHeadless(e, o).frames, 30);
    LogCapture log;
    o = {};
    o.frames = -1;
    EXPECT_EQ(runHeadless(e, o).frames, 0);
    EXPECT_TRUE(log.contains(LogLevel::Error, "negative"));
}

TEST(FrameLoop, WindowedLoopMeasuresRealTimeAndShootsAfterTheFrameIsDrawn) {
    auto window = openTestWindow(false, 64, 64);
    ASSERT_TRUE(window);
    Engine e;
    AppSystems s = installAppSystems(e, window.get());
    s.services->setTargetFrameRate(100);
    auto& c = e.createObject("c").addComponent<FrameCounter>();

    int drawn = 0;
    unsigned char shot[4] = {};
    FrameLoopOptions o;
    o.frames = 12;
    o.screenshotAfterFrame = 10;
    o.screenshot = [&](Engine&) { glReadPixels(32, 32, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, shot); };
    auto draw = [&](Engine&, Window&) {
        ++drawn;
        // Frame 10 is red, every other frame blue: the shot must see frame 10 itself.
        glViewport(0, 0, 64, 64);
        glClearColor(drawn == 10 ? 1.0f : 0.0f, 0.0f, drawn == 10 ? 0.0f : 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    };
    FrameLoopResult r = runWindowed(e, *window, draw, o);
    EXPECT_EQ(r.frames, 12);
    EXPECT_EQ(drawn, 12);
    EXPECT_TRUE(r.screenshotTaken);
    EXPECT_FALSE(r.quitRequested);
    EXPECT_EQ(shot[0], 255);
    EXPECT_EQ(shot[2], 0);

    // Real frame times, held near the 100 fps target (no upper bound: a busy machine may
    // be slow, and that is no fault of the loop).
    ASSERT_EQ(c.deltas.size(), 12u);
    EXPECT_FLOAT_EQ(c.deltas.front(), 0.01f);
    double total = 0;
    for (std::size_t i = 1; i < c.deltas.size(); ++i) total += c.deltas[i];
    EXPECT_GE(total, 11 * 0.01 * 0.9);

    // Frames of a fixed length on request (pictures of frame N), still paced in real time.
    c.deltas.clear();
    FrameLoopOptions fixed;
    fixed.frames = 5;
    fixed.fixedFrameSeconds = 0.02f;
    const double before = e.time().realtimeSinceStartup;
    runWindowed(e, *window, {}, fixed);
    EXPECT_EQ(c.deltas, std::vector<float>(5, 0.02f));
    EXPECT_DOUBLE_EQ(e.time().realtimeSinceStartup - before, 5 * static_cast<double>(0.02f));
}

}  // namespace
}  // namespace sky
