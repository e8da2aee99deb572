// Timed sequences: waits in frames, game time and real time under different time scales,
// start by name with an argument, several at once, and when they stop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "support/TestSupport.h"

namespace sky {
namespace {

// Checks routines, coroutine members of a component that the engine resumes frame by frame.
// Sequencer's bodies leave traces in a log and in time stamps; a test starts them, steps the
// engine by a fixed frame length and compares the traces. A start runs the body up to its first
// wait, so the first entries exist before a frame has passed. SelfStopper covers the case where a
// body deactivates the object it runs on.
constexpr float kFrame = 0.01f;

class Sequencer : public Component {
public:
    std::vector<std::string> log;
    // Both stamps use the real clock, even for the game-time wait, so the two can be compared.
    // Negative means the wait has not ended.
    double gameResumedAt = -1, realResumedAt = -1;
    int receivedGear = -100;

    Sequencer() {
        // Start by name goes through this entry: the Value is turned into an int here, and the
        // coroutine keeps its own copy across waits.
        registerRoutine("ChangeGears", [this](const Value& v) { return changeGears(v.asInt()); });
    }

    Routine waitGame(float s) {
        co_await seconds(s);
        gameResumedAt = engine().time().realtimeSinceStartup;
    }
    Routine waitReal(float s) {
        co_await realSeconds(s);
        realResumedAt = engine().time().realtimeSinceStartup;
    }
    Routine changeGears(int gear) {
        receivedGear = gear;
        log.push_back("shift " + std::to_string(gear));
        co_await seconds(0.05f);
        log.push_back("shifted " + std::to_string(gear));
    }
    // The name is taken by value because the coroutine outlives the call; a reference to the
    // caller's temporary would dangle after the first wait.
    Routine ticker(std::string name, int frames) {
        for (int i = 0; i < frames; ++i) {
            log.push_back(name + std::to_string(i));
            co_await nextFrame();
        }
    }
    Routine child(std::string name) {
        log.push_back(name + " in");
        co_await seconds(0.02f);
        log.push_back(name + " out");
    }
    Routine parent() {
        log.push_back("parent in");
        // The parent stays suspended until the child's body has ended, so "parent out" can only
        // follow "child out".
        co_await child("child");
        log.push_back("parent out");
    }
};

struct Fixture {
    Engine e;
    // Points into an object the engine holds, so it dangles once that object is destroyed.
    Sequencer* s;
    Fixture() {
        s = &e.createObject("car").addComponent<Sequencer>();
        e.runFrame(0);
    }
};

struct ScaleCase {
    float timeScale;
    // One game second divided by the scale: 1 / 0.5 gives 2 real seconds.
    double gameWaitEndsAfter;  // real seconds; < 0: never
};

class RoutineTimeScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(RoutineTimeScale, GameWaitsFollowTheScaleRealWaitsDoNot) {
    Fixture f;
    f.e.setTimeScale(GetParam().timeScale);
    double start = f.e.time().realtimeSinceStartup;
    f.s->startRoutine(f.s->waitGame(1.0f));
    f.s->startRoutine(f.s->waitReal(1.0f));
    test::runSeconds(f.e, 3.0f, kFrame);
    ASSERT_GE(f.s->realResumedAt, 0.0);
    // A wait can only end on a frame, hence the tolerance of one and a half frames, 0.015 s.
    EXPECT_NEAR(f.s->realResumedAt - start, 1.0, kFrame * 1.5);
    if (GetParam().gameWaitEndsAfter < 0) {
        EXPECT_LT(f.s->gameResumedAt, 0.0) << "a game-time wait must freeze at time scale 0";
    } else {
        ASSERT_GE(f.s->gameResumedAt, 0.0);
        EXPECT_NEAR(f.s->gameResumedAt - start, GetParam().gameWaitEndsAfter, kFrame * 1.5);
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, RoutineTimeScale,
                         ::testing::Values(ScaleCase{1.0f, 1.0}, ScaleCase{0.5f, 2.0},
                                           ScaleCase{0.0f, -1.0}));

TEST(Routine, StartedByNameReceivesItsArgumentAndRunsToItsFirstWaitAtOnce) {
    Fixture f;
    EXPECT_TRUE(f.s->startRoutine("ChangeGears", Value(3)));
    EXPECT_EQ(f.s->receivedGear, 3);
    EXPECT_EQ(f.s->log, (std::vector<std::string>{"shift 3"}));
    test::runSeconds(f.e, 0.1f, kFrame);
    EXPECT_EQ(f.s->log, (std::vector<std::string>{"shift 3", "shifted 3"}));

    LogCapture capture;
    EXPECT_FALSE(f.s->startRoutine("NoSuchSequence", Value(true)));
    EXPECT_TRUE(capture.contains(LogLevel::Error, "NoSuchSequence"));
}

TEST(Routine, SeveralSequencesOfOneComponentRunSideBySide) {
    Fixture f;
    f.s->startRoutine(f.s->ticker("a", 3));
    f.s->startRoutine(f.s->ticker("b", 2));
    f.s->startRoutine("ChangeGears", Value(2));
    f.s->startRoutine("ChangeGears", Value(-1));
    EXPECT_EQ(f.s->runningRoutines(), 4);
    // After three frames only 0.03 s have gone by, so neither gear change has passed its 0.05 s
    // wait.
    test::runFrames(f.e, 3, kFrame);
    EXPECT_EQ(f.s->log,
              (std::vector<std::string>{"a0", "b0", "shift 2", "shift -1", "a1", "b1", "a2"}));
    test::runFrames(f.e, 4, kFrame);
    EXPECT_EQ(f.s->log.back(), "shifted -1");
    EXPECT_EQ(f.s->runningRoutines(), 0);
}

TEST(Routine, ANestedSequenceRunsInsideItsParent) {
    Fixture f;
    f.s->startRoutine(f.s->parent());
    EXPECT_EQ(f.s->log, (std::vector<std::string>{"parent in", "child in"}));
    test::runSeconds(f.e, 0.05f, kFrame);
    EXPECT_EQ(f.s->log,
              (std::vector<std::string>{"parent in", "child in", "child out", "parent out"}));
}

TEST(Routine, StopsOnDeactivationAndDestructionButNotOnDisable) {
    Fixture f;
    f.s->startRoutine(f.s->ticker("t", 1000));
    test::runFrames(f.e, 2, kFrame);
    f.s->setEnabled(false);
    test::runFrames(f.e, 2, kFrame);
    // t0 comes from the start, t1 and t2 from the enabled frames, t3 and t4 from the disabled
    // ones.
    EXPECT_EQ(f.s->log.size(), 5u) << "disabling a component keeps its sequences going";
    f.s->setEnabled(true);
    f.s->gameObject().setActive(false);
    EXPECT_EQ(f.s->runningRoutines(), 0);
    test::runFrames(f.e, 2, kFrame);
    EXPECT_EQ(f.s->log.size(), 5u);
    f.s->gameObject().setActive(true);
    test::runFrames(f.e, 2, kFrame);
    EXPECT_EQ(f.s->log.size(), 5u) << "a stopped sequence does not come back";

    f.s->startRoutine(f.s->ticker("u", 1000));
    f.e.destroy(f.s->gameObject());
    f.e.runFrame(kFrame);  // the destruction lands at the end of this frame
    // Looks the object up by name, since the component pointer is no longer valid here.
    EXPECT_EQ(f.e.find("car"), nullptr);
    test::runFrames(f.e, 3, kFrame);  // must not touch the dead component (ASan would tell)
}

class SelfStopper : public Component {
public:
    int after = 0;
    Routine run() {
        co_await nextFrame();
        gameObject().setActive(false);  // ends this very sequence
        // Still runs, because a coroutine gives up control only at a co_await; the second
        // increment is never reached, so the count stays at 1.
        ++after;
        co_await nextFrame();
        ++after;
    }
};

TEST(Routine, ASequenceThatDeactivatesItsOwnObjectEndsAtItsNextWait) {
    Engine e;
    auto& c = e.createObject("o").addComponent<SelfStopper>();
    c.startRoutine(c.run());
    test::runFrames(e, 4, kFrame);
    EXPECT_EQ(c.after, 1);
    EXPECT_EQ(c.runningRoutines(), 0);
}

TEST(Routine, CannotStartOnAnInactiveObject) {
    Fixture f;
    f.s->gameObject().setActive(false);
    LogCapture capture;
    f.s->startRoutine(f.s->ticker("x", 2));
    // Calling ticker only creates the routine; had its body begun, "x0" would be in the log.
    EXPECT_TRUE(f.s->log.empty());
    EXPECT_TRUE(capture.contains(LogLevel::Error, "not active"));
}

}  // namespace
}  // namespace sky
