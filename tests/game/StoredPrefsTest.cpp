// Every stored preference through its owner's accessor: what a fresh install reads, what a
// write leaves for the next run of the game (a second store opened on the same file), and
// the rules of the count of finished levels.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "customisation/CarColor.h"
#include "customisation/CarText.h"
#include "customisation/ControlSettings.h"
#include "customisation/Sensitivity.h"
#include "game/Levels.h"
#include "game/Music.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/PrefsStore.h"
#include "support/TestSupport.h"

namespace sky {
namespace {

/// An engine on a store of its own; `reopen` starts the game again on the same file.
struct Game {
    // The order of the members matters: the file name is ready before the constructor's body opens
    // the store, and the store outlives the engine that points to it.
    std::string file;
    std::unique_ptr<PrefsStore> store;
    Engine engine;
    explicit Game(const std::string& name) : file(test::tempDir(name) + "/prefs.json") { reopen(); }
    void reopen() {
        // The engine lets go of the old store first, since the assignment below destroys it.
        engine.setPrefs(nullptr);
        // The new store is built before the assignment destroys the old one, so for a moment both
        // exist on the same file. A value that the old one saved only in its destructor could come
        // too late for the new one.
        store = std::make_unique<PrefsStore>(file);
        engine.setPrefs(store.get());
    }
    ~Game() { engine.setPrefs(nullptr); }
};

TEST(StoredPrefs, AFreshInstallReadsEveryDefault) {
    Game g("prefs-fresh");
    // Starts after the store is opened, so the check for an empty log below is about the reads
    // alone: an absent key is normal and gives no warning.
    LogCapture log;
    EXPECT_EQ(Levels::GetCompletedLevels(g.engine), 0);
    EXPECT_EQ(ControlSettings::GetControl(g.engine), ControlSettings::CTRL_TOUCH);
    EXPECT_FLOAT_EQ(Sensitivity::GetTiltMultiplier(g.engine), 2.25f);
    EXPECT_EQ(Music::playingEnabled(g.engine), 1);
    EXPECT_EQ(CarText::GetText(g.engine), "");
    EXPECT_EQ(CarColor::GetCarColor(g.engine), CarColor::defaultColor);
    EXPECT_EQ(CarColor::GetPosition(g.engine), 0);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FALSE(std::filesystem::exists(g.file)) << "reading writes nothing";
}

// One row per key: write through the owner, start the game again, read it back.
struct KeyCase {
    // Used for the folder name too, so each row works on a file of its own.
    const char* key;
    std::function<void(Engine&)> write;
    std::function<bool(const Engine&)> readsBack;
};

TEST(StoredPrefs, EveryKeySurvivesARestartOfTheGame) {
    // Each row writes something other than the default, such as 7 for a count that starts at 0 or
    // 3.5 for a multiplier of 2.25, so a lost write cannot pass as a default. The fractions 3.5,
    // 0.5 and 0.25 are exact in binary, which is why they can be compared with ==.
    const KeyCase cases[] = {
        {"C", [](Engine& e) { Levels::SetCompletedLevels(e, 7); },
         [](const Engine& e) { return Levels::GetCompletedLevels(e) == 7; }},
        {"O", [](Engine& e) { ControlSettings::SetTiltControl(e); },
         [](const Engine& e) {
             return ControlSettings::GetControl(e) == ControlSettings::CTRL_TILT;
         }},
        {"SM", [](Engine& e) { Sensitivity::SetTiltMultiplier(e, 3.5f); },
         [](const Engine& e) { return Sensitivity::GetTiltMultiplier(e) == 3.5f; }},
        {"music", [](Engine& e) { Music::toggleStored(e); },
         [](const Engine& e) { return Music::playingEnabled(e) == 0; }},
        {"PT", [](Engine& e) { CarText::SaveText(e, "NO 1\nDRIVER"); },
         [](const Engine& e) { return CarText::GetText(e) == "NO 1\nDRIVER"; }},
        {"PP", [](Engine& e) { CarColor::SaveColor(e, Color(0.0f, 0.5f, 0.25f, 1.0f), 4); },
         [](const Engine& e) {
             return CarColor::GetPosition(e) == 4 &&
                    CarColor::GetCarColor(e) == Color(0.0f, 0.5f, 0.25f, 1.0f);
         }},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.key);
        Game g(std::string("prefs-key-") + c.key);
        c.write(g.engine);
        // Checks the name of the key itself: reading back through the same owner would also
        // succeed under a different name.
        EXPECT_TRUE(g.store->hasKey(c.key));
        g.reopen();
        EXPECT_TRUE(c.readsBack(g.engine));
    }
}

TEST(StoredPrefs, TheFinishedCountOnlyGrows) {
    struct Step {
        int stored;    ///< "C" before; -1: absent
        int finished;  ///< the number handed to SetCompletedLevels
        int after;     ///< the count read afterwards
    };
    // A lower number leaves the count alone (7, then 3, stays 7), a higher one replaces it (7,
    // then 8, gives 8), and one outside 0 to 60 changes nothing (7, then 61, stays 7).
    const Step steps[] = {
        {-1, 1, 1},   {-1, 0, 0},  {7, 3, 7},  {7, 7, 7},  {7, 8, 8},
        {59, 60, 60}, {60, 1, 60}, {7, 61, 7}, {7, -2, 7},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.stored) + " then " + std::to_string(s.finished));
        Game g("prefs-count");
        // Written straight to the store, so the starting count does not depend on the setter under
        // test.
        if (s.stored >= 0) g.store->setInt(Levels::completedLevels, s.stored);
        LogCapture log;
        Levels::SetCompletedLevels(g.engine, s.finished);
        EXPECT_EQ(Levels::GetCompletedLevels(g.engine), s.after);
        // A number below the stored count is no refusal: 3 after 7 is ignored without this
        // warning, while 61 and -2 must give it.
        const bool refused = s.finished < 0 || s.finished > Levels::NUMBER_OF_LEVELS;
        EXPECT_EQ(log.contains(LogLevel::Warning, "no level count"), refused);
    }
}

TEST(StoredPrefs, ACountFromADamagedStoreIsReadWithinTheLevelsAndSaysSo) {
    Game g("prefs-damaged-count");
    // Written directly because SetCompletedLevels would refuse 75. The read brings it down to 60,
    // and the -4 further on up to 0.
    g.store->setInt(Levels::completedLevels, 75);
    LogCapture log;
    EXPECT_EQ(Levels::GetCompletedLevels(g.engine), 60);
    EXPECT_TRUE(log.contains(LogLevel::Warning, "\"C\" holds 75"));
    EXPECT_TRUE(log.contains(LogLevel::Warning, g.file));
    g.store->setInt(Levels::completedLevels, -4);
    EXPECT_EQ(Levels::GetCompletedLevels(g.engine), 0);
    // The negative count acts as 0, so level 1 is open and level 2 is not.
    EXPECT_FALSE(Levels::unlocked(g.engine, 2));
    EXPECT_TRUE(Levels::unlocked(g.engine, 1));
}

TEST(StoredPrefs, ARedOfZeroIsASavedColourOnlyAnAbsentOneIsNot) {
    Game g("prefs-paint");
    // Only red is stored; green and blue then read as 1, which gives the colour expected below.
    g.store->setFloat(CarColor::PREFS_RED, 0.0f);
    EXPECT_EQ(CarColor::GetCarColor(g.engine), Color(0.0f, 1.0f, 1.0f, 1.0f));
    // A stored red of -1 counts as no colour even though the key exists, so the default comes back
    // whole.
    g.store->setFloat(CarColor::PREFS_RED, -1.0f);
    EXPECT_EQ(CarColor::GetCarColor(g.engine), CarColor::defaultColor);
}

TEST(StoredPrefs, TogglingMusicTwiceGivesTheOldValueAndTheModeIsWrittenOnlyWhenItChanges) {
    Game g("prefs-toggles");
    Music::toggleStored(g.engine);
    Music::toggleStored(g.engine);
    EXPECT_EQ(Music::playingEnabled(g.engine), 1);
    // Touch is the default of a fresh store, so this call changes nothing and the key stays
    // absent.
    ControlSettings::SetTouchControl(g.engine);
    EXPECT_FALSE(g.store->hasKey(ControlSettings::control)) << "touch is what was stored";
    ControlSettings::SetTiltControl(g.engine);
    // The stored mode is now tilt, so going back to touch is a change and has to be written. The
    // fallback of -1 in the check tells a stored touch from an absent key.
    ControlSettings::SetTouchControl(g.engine);
    EXPECT_EQ(g.store->getInt(ControlSettings::control, -1), ControlSettings::CTRL_TOUCH);
}

TEST(StoredPrefs, WithoutAStoreReadsGiveDefaultsAndWritesSayTheyAreNotKept) {
    // No store is ever set here, so the accessors have to work without one.
    Engine bare;
    LogCapture log;
    Levels::SetCompletedLevels(bare, 4);
    // The 4 written above is dropped, not held in memory, so the read gives the default. The
    // warning checked next names both the key and the lost value.
    EXPECT_EQ(Levels::GetCompletedLevels(bare), 0);
    EXPECT_TRUE(log.contains(LogLevel::Warning, "\"C\" = 4 is not kept"));
}

}  // namespace
}  // namespace sky
