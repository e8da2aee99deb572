// The one sound switch and the music: the menu music and its toggle, the level music that
// runs on through level loads and goes on the way to the menu, the survivors that drop the
// copies later levels bring, and the click, applause and carousel players that keep quiet
// with the switch off. What is heard is read from the sources on the silent device.
#include <gtest/gtest.h>

#include "FlowRig.h"
#include "game/ButtonSound.h"
#include "game/ClapSound.h"
#include "game/Music.h"
#include "game/RollSFX.h"
#include "platform/audio/AudioClips.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/Texture.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiImage.h"
#include "scene/RavoSceneController.h"

namespace sky {
namespace {

using test::FlowRig;

// Looked up by name on each call, so the answer is whichever object holds the name after a load.
// Neither lookup is checked for null, so call it only while a level's music exists.
AudioSource& soundtrack(FlowRig& rig) {
    return *rig.engine.find("Soundtrack")->getComponent<AudioSource>();
}

TEST(Music, TheMenuMusicFollowsItsToggleAndShowsItsPicture) {
    FlowRig rig("music-menu", 1);
    ASSERT_TRUE(rig.load("MainMenuScene"));
    // Stopped before Music is added and checked before a frame runs, so the return to 1 has to
    // come from adding the component.
    rig.engine.setTimeScale(0.0f);
    GameObject& o = rig.engine.createObject("Music");
    auto& source = o.addComponent<AudioSource>();
    // Kept from starting by itself, so that playing after the first frame is Music's doing.
    source.setPlayOnAwake(false);
    source.setClip(AudioClips::get("menu_music"));
    GameObject& buttonObject = rig.engine.createObject("Toggle");
    auto& image = buttonObject.addComponent<UiImage>();
    auto& button = buttonObject.addComponent<Button>();
    Sprite on = Sprite::fromTexture(std::make_shared<Texture>(2, 2));
    Sprite off = Sprite::fromTexture(std::make_shared<Texture>(2, 2));
    auto& music = o.addComponent<Music>();
    music.musicBtn.reset(&button);
    music.onSprite = on;
    music.offSprite = off;
    EXPECT_EQ(rig.engine.time().timeScale, 1.0f) << "the menu runs at speed";
    rig.frames(1);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_EQ(image.sprite, on);
    button.press();
    // No frame runs between the press and these checks: sound, picture and switch have to change
    // within the press itself.
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(image.sprite, off);
    EXPECT_EQ(Music::playingEnabled(rig.engine), 0);
    button.press();
    EXPECT_TRUE(source.isPlaying());
    EXPECT_EQ(image.sprite, on);
}

TEST(Music, TheLevelMusicRunsOnThroughLevelsAndStopsAtTheMenu) {
    FlowRig rig("music-level", 2);
    ASSERT_TRUE(rig.load("Level1"));
    // Moves the play position on from the start, so a restart during the next load would read less
    // than `into`.
    rig.frames(60);
    AudioSource* music = &soundtrack(rig);
    EXPECT_TRUE(music->isPlaying());
    const float into = music->time();
    ASSERT_TRUE(rig.load("Level2"));
    EXPECT_EQ(&soundtrack(rig), music) << "the first level's music plays on";
    // Counted by tag as well, since the same pointer alone would not show a second copy beside the
    // first.
    EXPECT_EQ(rig.engine.findObjectsWithTag("GameMusic").size(), 1u);
    EXPECT_GE(music->time(), into);
    EXPECT_EQ(rig.engine.findObjectsWithTag("ClapSFX").size(), 1u);

    // Quit: the menu has no level music, and the next level starts it from the beginning.
    rig.level.controller->Mobile_Quit();
    rig.frames(10);
    ASSERT_EQ(rig.scene(), "MainMenuScene");
    // The object behind `music` is gone from here on, so the source has to be looked up afresh
    // after the next load.
    EXPECT_TRUE(rig.engine.findObjectsWithTag("GameMusic").empty());
    EXPECT_EQ(rig.engine.findObjectsWithTag("ClapSFX").size(), 1u) << "the applause stays on";
    ASSERT_TRUE(rig.load("Level1"));
    rig.frames(1);
    EXPECT_TRUE(soundtrack(rig).isPlaying());
    // One frame after the load a new source is still near zero, while one carried over would hold
    // the time played in the earlier levels.
    EXPECT_LT(soundtrack(rig).time(), 0.1f);
}

TEST(Music, WithTheSwitchOffNothingSounds) {
    FlowRig rig("music-off", 1);
    // Stored before the load, so the level already starts with the switch off.
    rig.store->setInt("music", 0);
    ASSERT_TRUE(rig.load("Level1"));
    rig.frames(10);
    EXPECT_FALSE(soundtrack(rig).isPlaying()) << "the level music";
    RavoSceneController& c = *rig.level.controller;
    c.btnSound->PlaySoundIfEnabled();
    auto* clap = rig.engine.findWithTag("ClapSFX")->getComponent<ClapSound>();
    clap->PlaySoundIfEnabled();
    GameObject& roll = rig.engine.createObject("Roll");
    roll.addComponent<AudioSource>().setPlayOnAwake(false);
    roll.getComponent<AudioSource>()->setClip(AudioClips::get("carousel_roll"));
    auto& rollSfx = roll.addComponent<RollSFX>();
    // Held at true so that only the switch can keep the roll quiet.
    rollSfx.levelSelectShown = [] { return true; };
    rollSfx.PlaySoundIfEnabled();
    EXPECT_EQ(c.btnSound->audio->playCount(), 0) << "the click";
    EXPECT_EQ(clap->audio->playCount(), 0) << "the applause";
    EXPECT_EQ(rollSfx.audio->playCount(), 0) << "the carousel";
    c.Mobile_Pause(false);
    EXPECT_FALSE(soundtrack(rig).isPlaying()) << "pausing does not start it";

    ASSERT_TRUE(rig.load("MainMenuScene"));
    rig.frames(2);
    // Sweeps every source found in the menu, with the object's name in the trace to tell which one
    // sounded.
    for (AudioSource* s : rig.engine.findObjectsOfType<AudioSource>()) {
        SCOPED_TRACE(s->gameObject().name());
        EXPECT_FALSE(s->isPlaying());
    }
}

TEST(Music, TheCarouselRollIsHeardOnlyWhileTheLevelSelectShows) {
    FlowRig rig("music-roll", 1);
    ASSERT_TRUE(rig.load("MainMenuScene"));
    GameObject& roll = rig.engine.createObject("Roll");
    auto& source = roll.addComponent<AudioSource>();
    source.setPlayOnAwake(false);
    source.setClip(AudioClips::get("carousel_roll"));
    auto& sfx = roll.addComponent<RollSFX>();
    bool shown = false;
    // Captured by reference, so setting `shown` later changes the answer without wiring it again.
    sfx.levelSelectShown = [&] { return shown; };
    rig.frames(1);
    sfx.PlaySoundIfEnabled();
    // The switch is not touched in this test and the same call counts below, so zero here comes
    // from the level select alone.
    EXPECT_EQ(source.playCount(), 0);
    shown = true;
    sfx.PlaySoundIfEnabled();
    sfx.PlaySoundIfEnabled();
    // Both calls come without a frame between them, so a count of 2 means the second was not
    // dropped for the first.
    EXPECT_EQ(source.playCount(), 2) << "each roll over the last";
}

}  // namespace
}  // namespace sky
