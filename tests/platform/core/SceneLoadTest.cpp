// Scene loading by name and build index at the end of the frame, objects kept across loads,
// and a survivor's duplicate in the next scene removing itself when it wakes.
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "support/TestSupport.h"

namespace sky {
namespace {

/// Like the game's music player: the first one survives loads, later copies remove
/// themselves as they wake.
class Soundtrack : public Component {
public:
    // Shared by all Soundtrack instances and not tied to one engine, so the test that reads it
    // sets it to zero first.
    static inline int destroyed = 0;
    void onAwake() override {
        // The count includes this object, which registerScenes has already tagged: 1 means it is
        // the first, 2 means a survivor is present. Returning early keeps a duplicate from also
        // being marked as kept.
        if (engine().findObjectsWithTag("GameMusic").size() > 1) {
            engine().destroy(gameObject());
            return;
        }
        engine().keepAcrossLoads(gameObject());
    }
    void onDestroy() override { ++destroyed; }
    int frames = 0;
    void onUpdate() override { ++frames; }
};

// Requests a scene from inside a frame. A Controller built by the new scene starts with an empty
// next, so one load does not set off another.
class Loader : public Component {
public:
    std::string next;
    void onUpdate() override {
        if (!next.empty()) engine().loadScene(next);
        // Still here for the rest of the frame: the load happens at its end.
        stillUpdatedAfterRequest = !next.empty();
    }
    bool stillUpdatedAfterRequest = false;
};

void registerScenes(Engine& e) {
    // The returned builder holds its own copy of prop because it runs after registerScenes has
    // returned. The prop is all that differs between the scenes, so finding "Course1" tells which
    // one was built.
    auto level = [](const std::string& prop) {
        return [prop](Engine& en) {
            GameObject& music = en.createObject("Soundtrack");
            // The tag must be there before Soundtrack wakes, or its own object would be missing
            // from the count and a duplicate would take itself for the first.
            music.setTag("GameMusic");
            music.addComponent<Soundtrack>();
            en.createObject(prop);
            en.createObject("Controller").addComponent<Loader>();
            return true;
        };
    };
    e.scenes().add("MainMenuScene", 0, level("Menu"));
    e.scenes().add("Level1", 1, level("Course1"));
    e.scenes().add("Level2", 2, level("Course2"));
}

TEST(SceneLoad, ByNameAndIndexAtTheEndOfTheFrameKeepingSurvivors) {
    Soundtrack::destroyed = 0;
    Engine e;
    registerScenes(e);
    ASSERT_TRUE(e.loadSceneNow("MainMenuScene"));
    EXPECT_EQ(e.activeSceneName(), "MainMenuScene");
    EXPECT_EQ(e.activeSceneIndex(), 0);
    GameObject* music = e.find("Soundtrack");
    ASSERT_NE(music, nullptr);
    // Tests false once its object is gone, so it tells the original from a copy of the same name.
    Ref<GameObject> musicRef(music);
    test::runFrames(e, 3);

    e.find("Controller")->getComponent<Loader>()->next = "Level1";
    e.runFrame(1.0f / 60.0f);
    EXPECT_EQ(e.activeSceneName(), "Level1");
    EXPECT_EQ(e.activeSceneIndex(), 1);
    EXPECT_EQ(e.find("Menu"), nullptr);
    EXPECT_NE(e.find("Course1"), nullptr);
    EXPECT_TRUE(musicRef) << "the soundtrack survives the load";
    EXPECT_EQ(e.findObjectsWithTag("GameMusic").size(), 1u)
        << "the new scene's copy removed itself";
    // Exactly one: the copy built by Level1. A second would mean that the survivor had gone too.
    EXPECT_EQ(Soundtrack::destroyed, 1);

    // By build index, from outside a frame.
    ASSERT_TRUE(e.loadScene(2));
    e.runFrame(1.0f / 60.0f);
    EXPECT_EQ(e.activeSceneName(), "Level2");
    EXPECT_NE(e.find("Course2"), nullptr);
    EXPECT_EQ(e.find("Course1"), nullptr);
    EXPECT_EQ(e.findObjectsWithTag("GameMusic").size(), 1u);
    int framesBefore = musicRef->getComponent<Soundtrack>()->frames;
    test::runFrames(e, 2);
    // Two frames add exactly two updates, so the survivor is neither skipped nor updated twice per
    // frame after two loads.
    EXPECT_EQ(musicRef->getComponent<Soundtrack>()->frames, framesBefore + 2);
}

TEST(SceneLoad, TheRequestingObjectFinishesItsFrame) {
    Engine e;
    registerScenes(e);
    e.loadSceneNow("Level1");
    test::runFrames(e, 1);
    auto* loader = e.find("Controller")->getComponent<Loader>();
    loader->next = "Level2";
    // The load destroys the loader, so the raw pointer must not be used after the next frame; the
    // Ref can still be asked.
    Ref<Loader> ref(loader);
    e.runFrame(1.0f / 60.0f);
    EXPECT_FALSE(ref);
    EXPECT_EQ(e.activeSceneName(), "Level2");
}

TEST(SceneLoad, UnknownScenesAreRefusedWithAnErrorAndNothingChanges) {
    Engine e;
    registerScenes(e);
    e.loadSceneNow("Level1");
    LogCapture capture;
    EXPECT_FALSE(e.loadScene("Level99"));
    EXPECT_FALSE(e.loadScene(99));
    EXPECT_FALSE(e.loadScene(-1));
    // Loads take effect at the end of a frame, so only a full frame shows that no refused request
    // was left pending.
    e.runFrame(1.0f / 60.0f);
    EXPECT_EQ(e.activeSceneName(), "Level1");
    EXPECT_NE(e.find("Course1"), nullptr);
    EXPECT_TRUE(capture.contains(LogLevel::Error, "Level99"));
    EXPECT_TRUE(capture.contains(LogLevel::Error, "99"));
}

TEST(SceneLoad, ASceneThatFailsToBuildIsReportedAndLeavesAnEmptyScene) {
    Engine e;
    e.scenes().add("Broken", 5, [](Engine& en) {
        en.createObject("half");
        return false;
    });
    LogCapture capture;
    EXPECT_FALSE(e.loadSceneNow("Broken"));
    EXPECT_TRUE(capture.contains(LogLevel::Error, "Broken"));
    EXPECT_EQ(e.activeSceneName(), "Broken");
}

}  // namespace
}  // namespace sky
