// Life-cycle order across a small scene: awake/enable/start, the frame order, activation
// changes through the hierarchy, deferred destruction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "support/TestSupport.h"

namespace sky {
namespace {

using Events = std::vector<std::string>;

class Recorder : public Component {
public:
    Recorder(Events& log, std::string name) : log_(log), name_(std::move(name)) {}
    void onAwake() override { log_.push_back(name_ + ":awake"); }
    void onEnable() override { log_.push_back(name_ + ":enable"); }
    void onStart() override { log_.push_back(name_ + ":start"); }
    void onUpdate() override {
        log_.push_back(name_ + ":update");
        if (onUpdateHook) onUpdateHook();
    }
    void onFixedUpdate() override { log_.push_back(name_ + ":fixed"); }
    void onLateUpdate() override { log_.push_back(name_ + ":late"); }
    void onDisable() override { log_.push_back(name_ + ":disable"); }
    void onDestroy() override { log_.push_back(name_ + ":destroy"); }
    std::function<void()> onUpdateHook;

private:
    Events& log_;
    std::string name_;
};

class RecordingSystem : public EngineSystem {
public:
    explicit RecordingSystem(Events& log) : log_(log) {}
    void onInput(Engine&) override { log_.push_back("sys:input"); }
    void onUiEvents(Engine&) override { log_.push_back("sys:ui"); }
    void onPhysicsStep(Engine&, float) override { log_.push_back("sys:physics"); }
    void onRender(Engine&) override { log_.push_back("sys:render"); }

private:
    Events& log_;
};

class RoutineProbe : public Component {
public:
    RoutineProbe(Events& log) : log_(log) {}
    void onStart() override { startRoutine(run()); }
    Routine run() {
        for (;;) {
            co_await nextFrame();
            log_.push_back("routine");
        }
    }

private:
    Events& log_;
};

Events only(const Events& all, const std::string& prefix) {
    Events out;
    for (const auto& e : all)
        if (e.rfind(prefix, 0) == 0) out.push_back(e);
    return out;
}

struct Tree {
    GameObject* a;
    GameObject* b;
    GameObject* c;
};

Tree buildTree(Engine& e, Events& log) {
    Engine::BuildScope scope(e);
    GameObject& a = e.createObject("A");
    a.addComponent<Recorder>(log, "a");
    GameObject& b = e.createObject("B", &a.transform());
    b.addComponent<Recorder>(log, "b");
    GameObject& c = e.createObject("C", &b.transform());
    c.addComponent<Recorder>(log, "c");
    log.push_back("built");
    return {&a, &b, &c};
}

TEST(Lifecycle, SceneWakesAfterItIsBuiltThenStartsBeforeFirstFrame) {
    Events log;
    Engine e;
    buildTree(e, log);
    EXPECT_EQ(log, (Events{"built", "a:awake", "a:enable", "b:awake", "b:enable", "c:awake",
                           "c:enable"}));
    log.clear();
    e.time().fixedDeltaTime = 1.0f / 60.0f;
    e.runFrame(1.0f / 60.0f);
    EXPECT_EQ(log, (Events{"a:start", "b:start", "c:start", "a:fixed", "b:fixed", "c:fixed",
                           "a:update", "b:update", "c:update", "a:late", "b:late", "c:late"}));
}

TEST(Lifecycle, FrameOrderIsInputUiPhysicsUpdateRoutinesLateRender) {
    Events log;
    Engine e;
    e.addSystem<RecordingSystem>(log);
    GameObject& o = e.createObject("o");
    o.addComponent<Recorder>(log, "x");
    o.addComponent<RoutineProbe>(log);
    e.time().fixedDeltaTime = 0.01f;
    e.runFrame(0.02f);  // settles the start; the probe's routine waits a frame
    log.clear();
    e.runFrame(0.02f);
    EXPECT_EQ(log, (Events{"sys:input", "sys:ui", "x:fixed", "sys:physics", "x:fixed",
                           "sys:physics", "x:update", "routine", "x:late", "sys:render"}));
}

TEST(Lifecycle, PhysicsStepsFollowScaledGameTimeAndAreCappedPerFrame) {
    Events log;
    Engine e;
    e.createObject("o").addComponent<Recorder>(log, "x");
    e.time().fixedDeltaTime = 0.02f;
    auto steps = [&](float dt) {
        log.clear();
        e.runFrame(dt);
        return static_cast<int>(only(log, "x:fixed").size());
    };
    steps(0.0f);  // start
    EXPECT_EQ(steps(0.1f), 5);
    e.setTimeScale(0.5f);
    EXPECT_EQ(steps(0.1f), 2);  // 0.05 s of game time: two steps, 0.01 s carried over
    EXPECT_EQ(steps(0.1f), 3);
    e.setTimeScale(0.0f);
    EXPECT_EQ(steps(1.0f), 0);
    e.setTimeScale(1.0f);
    double before = e.time().time;
    EXPECT_EQ(steps(5.0f), 16);  // a long hitch simulates at most 0.333 s
    EXPECT_NEAR(e.time().time - before, 0.3333, 1e-4);
}

TEST(Lifecycle, DeactivatingAParentDisablesTheSubtreeAndReactivationDoesNotWakeAgain) {
    Events log;
    Engine e;
    Tree t = buildTree(e, log);
    test::runFrames(e, 1);
    log.clear();

    t.b->setActive(false);
    EXPECT_EQ(log, (Events{"b:disable", "c:disable"}));
    EXPECT_TRUE(t.c->activeSelf());
    EXPECT_FALSE(t.c->activeInHierarchy());
    log.clear();
    test::runFrames(e, 1);
    EXPECT_TRUE(only(log, "b:").empty());
    EXPECT_TRUE(only(log, "c:").empty());
    EXPECT_EQ(only(log, "a:").size(), 3u);  // fixed, update, late

    log.clear();
    t.c->setActive(false);  // inside an inactive parent: nothing to tell
    t.b->setActive(true);
    EXPECT_EQ(log, (Events{"b:enable"}));
    t.c->setActive(true);
    EXPECT_EQ(log, (Events{"b:enable", "c:enable"}));
    log.clear();
    test::runFrames(e, 1);
    EXPECT_TRUE(only(log, "c:").size() == 3u);  // no second awake or start
}

TEST(Lifecycle, AnObjectCreatedInactiveWakesOnlyWhenFirstActive) {
    Events log;
    Engine e;
    GameObject& parent = e.createObject("P");
    parent.setActive(false);
    GameObject& child = e.createObject("C", &parent.transform());
    child.addComponent<Recorder>(log, "c");
    EXPECT_TRUE(log.empty());
    test::runFrames(e, 2);
    EXPECT_TRUE(log.empty());
    parent.setActive(true);
    EXPECT_EQ(log, (Events{"c:awake", "c:enable"}));
}

TEST(Lifecycle, ADisabledComponentIsAwokenButNotStartedUntilEnabled) {
    Events log;
    Engine e;
    GameObject& p = [&]() -> GameObject& {
        Engine::BuildScope scope(e);
        GameObject& q = e.createObject("q");
        q.addComponent<Recorder>(log, "q").setEnabled(false);
        return q;
    }();
    EXPECT_EQ(log, (Events{"q:awake"}));
    test::runFrames(e, 2);
    EXPECT_EQ(log, (Events{"q:awake"}));
    p.getComponent<Recorder>()->setEnabled(true);
    test::runFrames(e, 1);
    EXPECT_EQ(only(log, "q:"),
              (Events{"q:awake", "q:enable", "q:start", "q:fixed", "q:update", "q:late"}));
}

// The frame's passes skip what is switched off, yet a component switched on again by an
// earlier one's update is updated in that same pass when it comes later in order; one that
// came earlier waits for the next frame's update but has its late update now.
TEST(Lifecycle, AComponentSwitchedBackOnDuringAPassJoinsItWhenItComesLater) {
    Events log;
    Engine e;
    e.time().fixedDeltaTime = 1.0f;  // no physics step in these frames
    auto& x = e.createObject("x").addComponent<Recorder>(log, "x");
    auto& a = e.createObject("a").addComponent<Recorder>(log, "a");
    auto& c = e.createObject("c").addComponent<Recorder>(log, "c");
    test::runFrames(e, 1);
    x.setEnabled(false);
    c.setEnabled(false);
    test::runFrames(e, 1);
    a.onUpdateHook = [&] {
        x.setEnabled(true);
        c.setEnabled(true);
        a.onUpdateHook = nullptr;
    };
    log.clear();
    test::runFrames(e, 2);
    EXPECT_EQ(log,
              (Events{"a:update", "x:enable", "c:enable", "c:update", "x:late", "a:late", "c:late",
                      "x:update", "a:update", "c:update", "x:late", "a:late", "c:late"}));
}

TEST(Lifecycle, DestroyedDuringItsOwnUpdateFinishesTheFrameThenGoes) {
    Events log;
    Engine e;
    Tree t = buildTree(e, log);
    test::runFrames(e, 1);
    auto* rb = t.b->getComponent<Recorder>();
    Ref<Recorder> ref(rb);
    Ref<GameObject> objRef(t.c);
    rb->onUpdateHook = [&] { e.destroy(*t.b); };
    log.clear();
    e.time().fixedDeltaTime = 1.0f;  // no physics step in this frame
    e.runFrame(1.0f / 60.0f);
    EXPECT_EQ(log, (Events{"a:update", "b:update", "c:update", "a:late", "b:late", "c:late",
                           "b:disable", "c:disable", "b:destroy", "c:destroy"}));
    EXPECT_FALSE(ref);
    EXPECT_FALSE(objRef);
    EXPECT_EQ(e.find("B"), nullptr);
    EXPECT_EQ(t.a->transform().childCount(), 0);
    log.clear();
    e.runFrame(1.0f / 60.0f);
    EXPECT_EQ(log, (Events{"a:update", "a:late"}));
}

TEST(Lifecycle, ComponentAddedDuringUpdateStartsBeforeItsFirstFrame) {
    Events log;
    Engine e;
    GameObject& o = e.createObject("o");
    auto& r = o.addComponent<Recorder>(log, "r");
    e.time().fixedDeltaTime = 1.0f;
    test::runFrames(e, 1);
    r.onUpdateHook = [&] {
        o.addComponent<Recorder>(log, "n");
        r.onUpdateHook = nullptr;
    };
    log.clear();
    test::runFrames(e, 2);
    EXPECT_EQ(log, (Events{"r:update", "n:awake", "n:enable", "r:late", "n:start", "r:update",
                           "n:update", "r:late", "n:late"}));
}

TEST(Lifecycle, LookupsByNameTagTypeAndPath) {
    Events log;
    Engine e;
    Tree t = buildTree(e, log);
    t.c->setTag("COM");
    EXPECT_EQ(e.find("C"), t.c);
    EXPECT_EQ(e.findWithTag("COM"), t.c);
    EXPECT_EQ(t.a->transform().find("B/C"), &t.c->transform());
    EXPECT_EQ(t.a->transform().find("B/X"), nullptr);
    EXPECT_EQ(e.findObjectsOfType<Recorder>().size(), 3u);
    EXPECT_EQ(t.a->getComponentInChildren<Recorder>(), t.a->getComponent<Recorder>());
    EXPECT_EQ(t.c->getComponentInParent<Recorder>(), t.c->getComponent<Recorder>());
    EXPECT_EQ(t.a->getComponentsInChildren<Recorder>().size(), 3u);
    t.b->setActive(false);
    EXPECT_EQ(e.find("C"), nullptr);  // lookups see only what is active in the scene
    EXPECT_EQ(e.findWithTag("COM"), nullptr);
    EXPECT_EQ(t.a->transform().find("B/C"), &t.c->transform());  // paths see everything
    EXPECT_EQ(e.findObjectsOfType<Recorder>().size(), 1u);
    EXPECT_EQ(e.findObjectsOfType<Recorder>(true).size(), 3u);
    EXPECT_EQ(t.a->getComponentsInChildren<Recorder>(true).size(), 3u);
}

TEST(Lifecycle, ReparentingKeepsTheWorldPoseAndFollowsTheNewParentsActivity) {
    Events log;
    Engine e;
    GameObject& p = e.createObject("P");
    p.transform().setPosition({10, 0, 0});
    p.transform().setEulerAngles({0, 90, 0});
    p.transform().setLocalScale({2, 2, 2});
    GameObject& o = e.createObject("O");
    o.addComponent<Recorder>(log, "o");
    o.transform().setPosition({10, 0, 4});
    p.setActive(false);
    log.clear();
    o.transform().setParent(&p.transform());
    EXPECT_EQ(log, (Events{"o:disable"}));
    EXPECT_NEAR(glm::length(o.transform().position() - Vec3(10, 0, 4)), 0.0f, 1e-5f);
    // +90 degrees of yaw turns the parent's forward to +X; the child sits 4 m ahead of the
    // parent in world space, so 2 m (scale 2) behind its local -X.
    EXPECT_NEAR(glm::length(o.transform().localPosition() - Vec3(-2, 0, 0)), 0.0f, 1e-5f);
    EXPECT_NEAR(o.transform().lossyScale().x, 1.0f, 1e-6f);
}

// A stale subtree is not walked again when its ancestor moves once more, yet every level of
// it still reads the new pose and shows a new version each time, so physics and renderers
// that keep a version notice every move, and a move to a new parent never brings a version
// back to one already handed out.
TEST(Lifecycle, MovesReachEveryDescendantAndTheirVersionsOnlyGrow) {
    Engine e;
    GameObject& root = e.createObject("Root");
    GameObject& mid = e.createObject("Mid", &root.transform());
    GameObject& leaf = e.createObject("Leaf", &mid.transform());
    mid.transform().setLocalPosition({0, 1, 0});
    leaf.transform().setLocalPosition({0, 0, 2});
    EXPECT_NEAR(glm::length(leaf.transform().position() - Vec3(0, 1, 2)), 0.0f, 1e-6f);

    std::vector<unsigned> seen{leaf.transform().version()};
    for (float x : {5.0f, 7.0f, 9.0f}) {  // each move leaves the leaf unread, then reads it
        root.transform().setPosition({x, 0, 0});
        seen.push_back(leaf.transform().version());
        root.transform().setPosition({x, 0, 3});
        seen.push_back(leaf.transform().version());
        EXPECT_NEAR(glm::length(leaf.transform().position() - Vec3(x, 1, 5)), 0.0f, 1e-6f) << x;
    }
    root.transform().setRotation(AngleAxis(90.0f, kWorldUp));  // +Z now points along +X
    seen.push_back(leaf.transform().version());
    EXPECT_NEAR(glm::length(leaf.transform().position() - Vec3(9 + 2, 1, 3)), 0.0f, 1e-5f);
    mid.transform().setLocalPosition({0, 4, 0});
    seen.push_back(leaf.transform().version());
    EXPECT_NEAR(leaf.transform().position().y, 4.0f, 1e-5f);

    // Off the two-level chain to the root of the scene: fewer ancestors to add up.
    leaf.transform().setParent(nullptr);
    seen.push_back(leaf.transform().version());
    EXPECT_NEAR(glm::length(leaf.transform().position() - Vec3(11, 4, 3)), 0.0f, 1e-5f);
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i], seen[i - 1]) << i;

    // Under a moved parent again, still stale from its own move: the parent's next move
    // reaches it.
    leaf.transform().setParent(&mid.transform());
    root.transform().setPosition({0, 0, 0});
    EXPECT_NEAR(glm::length(leaf.transform().position() - Vec3(2, 4, 0)), 0.0f, 1e-5f);
}

}  // namespace
}  // namespace sky
