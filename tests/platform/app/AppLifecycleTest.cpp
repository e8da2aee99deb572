// The app's life as SDL reports it, in a real (offscreen) window: minimising, losing focus
// and the phone's background events become pause and resume notices for every component;
// closing the window quits.
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/app/AppLifecycle.h"
#include "platform/app/AppRunner.h"
#include "platform/app/AppSetup.h"
#include "platform/app/PlatformAppServices.h"
#include "platform/app/Window.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "support/OffscreenGl.h"

namespace sky {
namespace {

// Feeds made-up SDL events to an engine with a real hidden window and records the pause notices
// its components get. The events wait in SDL's queue until the next frame, so each test pushes,
// runs a frame and then compares the whole list of notices, which shows doubled ones as well as
// lost ones. The last test runs the windowed loop itself to see what ends it.
struct PauseRecorder : Component {
    std::vector<bool> notices;
    void onApplicationPause(bool paused) override { notices.push_back(paused); }
};

class AppLifecycleTest : public ::testing::Test {
protected:
    // Offscreen video has to be chosen before the window opens, and the app systems need both the
    // engine and the window. The recorders come last, once the systems that notify them are in
    // place.
    void SetUp() override {
        test::useOffscreenVideo();
        WindowSettings s;
        s.width = 320;
        s.height = 200;
        s.hidden = true;
        std::string error;
        window_ = Window::open(s, error);
        ASSERT_TRUE(window_) << error;
        test::keepGraphicsDriversLoaded();
        systems_ = installAppSystems(engine_, window_.get());
        a_ = &engine_.createObject("a").addComponent<PauseRecorder>();
        b_ = &engine_.createObject("b").addComponent<PauseRecorder>();
        engine_.runFrame(1.0f / 60.0f);  // whatever SDL said about the new window
        // Emptied after the first frame, so each test's list starts with its own events.
        a_->notices.clear();
        b_->notices.clear();
    }
    void TearDown() override {
        engine_.destroyImmediate(a_->gameObject());
        engine_.destroyImmediate(b_->gameObject());
    }

    void windowEvent(SDL_WindowEventID id) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = static_cast<Uint8>(id);
        // Window events carry the id of their window and are matched on it, so a helper that left
        // it out would push events the app ignores.
        e.window.windowID = window_->id();
        // SDL_PushEvent returns 1 when the event is queued, 0 when a filter drops it and a
        // negative number on failure, so only 1 will do.
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    void appEvent(SDL_EventType type) {
        SDL_Event e{};
        e.type = type;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    void frame() { engine_.runFrame(1.0f / 60.0f); }

    // Declared before the engine and so destroyed after it: the engine goes while the window and
    // its context still exist.
    std::unique_ptr<Window> window_;
    Engine engine_;
    AppSystems systems_;
    PauseRecorder* a_ = nullptr;
    PauseRecorder* b_ = nullptr;
};

TEST_F(AppLifecycleTest, MinimisingPausesEveryComponentAndRestoringResumes) {
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    frame();
    EXPECT_EQ(a_->notices, std::vector<bool>{true});
    EXPECT_EQ(b_->notices, std::vector<bool>{true});
    EXPECT_TRUE(systems_.lifecycle->paused());

    // Nothing new while it stays down.
    frame();
    EXPECT_EQ(a_->notices.size(), 1u);

    windowEvent(SDL_WINDOWEVENT_RESTORED);
    frame();
    EXPECT_EQ(a_->notices, (std::vector<bool>{true, false}));
    EXPECT_EQ(b_->notices, (std::vector<bool>{true, false}));
    EXPECT_FALSE(systems_.lifecycle->paused());
}

TEST_F(AppLifecycleTest, MinimiseThatAlsoTakesFocusIsOneNotice) {
    // Both events arrive before one frame. Each is a reason to pause, but the notice follows the
    // combined state, which changes once; coming back takes both reasons away, one after the
    // other.
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    frame();
    EXPECT_EQ(a_->notices, std::vector<bool>{true});
    // Shown again but not yet in front: still paused.
    windowEvent(SDL_WINDOWEVENT_RESTORED);
    frame();
    EXPECT_EQ(a_->notices, std::vector<bool>{true});
    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    frame();
    EXPECT_EQ(a_->notices, (std::vector<bool>{true, false}));
}

TEST_F(AppLifecycleTest, PhoneBackgroundEventsPauseAndResume) {
    // A phone sends both the "will" and the "did" event; the game hears one notice each way.
    appEvent(SDL_APP_WILLENTERBACKGROUND);
    appEvent(SDL_APP_DIDENTERBACKGROUND);
    frame();
    EXPECT_EQ(a_->notices, std::vector<bool>{true});
    EXPECT_TRUE(systems_.lifecycle->inBackground());
    appEvent(SDL_APP_WILLENTERFOREGROUND);
    appEvent(SDL_APP_DIDENTERFOREGROUND);
    frame();
    EXPECT_EQ(a_->notices, (std::vector<bool>{true, false}));
}

TEST_F(AppLifecycleTest, GoingToTheBackgroundLetsGoOfHeldKeys) {
    systems_.input->injectKey(KeyCode::W, true);
    // The key must count as held first, or its being up at the end would prove nothing.
    frame();
    ASSERT_TRUE(systems_.input->getKey(KeyCode::W));
    appEvent(SDL_APP_DIDENTERBACKGROUND);
    frame();
    frame();  // the notice queues the release for the next input step
    EXPECT_FALSE(systems_.input->getKey(KeyCode::W));
}

TEST_F(AppLifecycleTest, EventsOfAnotherWindowAreNotOurs) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_MINIMIZED;
    // Any id but our own will do; the offset keeps it clear of the real one.
    e.window.windowID = window_->id() + 1000;
    SDL_PushEvent(&e);
    frame();
    EXPECT_TRUE(a_->notices.empty());
}

// The limit makes a missed quit fail on the frame count instead of looping forever.
FrameLoopOptions hundredFrames() {
    FrameLoopOptions o;
    o.frames = 100;
    return o;
}

TEST_F(AppLifecycleTest, ClosingTheWindowOrQuittingEndsTheLoop) {
    windowEvent(SDL_WINDOWEVENT_CLOSE);
    FrameLoopResult r = runWindowed(engine_, *window_, {}, hundredFrames());
    EXPECT_TRUE(r.quitRequested);
    // The event is already queued when the loop starts, so it is met in the first frame, which
    // still counts.
    EXPECT_EQ(r.frames, 1);

    // A fresh engine, so that the quit asked of the first one cannot be what ends this loop.
    Engine other;
    installAppSystems(other, window_.get());
    appEvent(SDL_QUIT);
    r = runWindowed(other, *window_, {}, hundredFrames());
    EXPECT_TRUE(r.quitRequested);
    EXPECT_EQ(r.frames, 1);

    // The game's own quit ends the loop after the current frame as well.
    Engine third;
    AppSystems s = installAppSystems(third, window_.get());
    struct Quitter : Component {
        AppServices* services = nullptr;
        int frames = 0;
        void onUpdate() override {
            // The third update asks for the quit, and that frame is still finished and counted,
            // hence 3.
            if (++frames == 3) services->quit();
        }
    };
    // The services are filled in before the loop starts, as the component uses them without a
    // check.
    third.createObject("q").addComponent<Quitter>().services = s.services;
    r = runWindowed(third, *window_, {}, hundredFrames());
    EXPECT_TRUE(r.quitRequested);
    EXPECT_EQ(r.frames, 3);
}

}  // namespace
}  // namespace sky
