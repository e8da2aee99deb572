#include "game/FlowScenes.h"

#include "game/ButtonSound.h"
#include "game/FlowUi.h"
#include "game/GameCompletedManager.h"
#include "game/Levels.h"
#include "game/Music.h"
#include "game/PlayGame.h"
#include "platform/audio/AudioClips.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiImage.h"

namespace sky {
namespace {

constexpr Color kBackdrop{0.07f, 0.09f, 0.14f, 1.0f};
constexpr Color kPanel{0.12f, 0.15f, 0.23f, 0.97f};
constexpr Color kGo{0.2f, 0.65f, 0.3f, 1.0f};
constexpr Color kOther{0.25f, 0.45f, 0.85f, 1.0f};

/// A dark screen with a panel, a title and a line of text; returns the panel.
Transform& plainScreen(Engine& engine, const std::string& title, const std::string& line) {
    flowui::backdropCamera(engine, kBackdrop).addComponent<AudioListener>();
    GameObject& canvas = flowui::canvas(engine, "Canvas");
    UiImage& panel = flowui::image(engine, "Panel", canvas.transform(), Vec2(0.5f), Vec2(0.0f),
                                   Vec2(1100.0f, 700.0f), kPanel);
    flowui::label(engine, "Title", panel.transform(), Vec2(0.5f), Vec2(0.0f, 230.0f),
                  Vec2(1000.0f, 110.0f), title, 72.0f);
    Text& text = flowui::label(engine, "Message", panel.transform(), Vec2(0.5f), Vec2(0.0f, 70.0f),
                               Vec2(960.0f, 160.0f), line, 36.0f);
    text.color = Color(0.85f, 0.88f, 0.95f, 1.0f);
    return panel.transform();
}

GameObject& clickPlayer(Engine& engine) {
    GameObject& o = engine.createObject("ButtonClick");
    auto& s = o.addComponent<AudioSource>();
    s.setPlayOnAwake(false);
    s.setClip(AudioClips::get("button_click"));
    o.addComponent<ButtonSound>();
    return o;
}

void withClick(Button& button, GameObject& click) {
    button.onClick.addListener([sound = Ref<ButtonSound>(click.getComponent<ButtonSound>())] {
        if (ButtonSound* s = sound.get()) s->PlaySoundIfEnabled();
    });
}

}  // namespace

bool BuildMainMenuStandIn(Engine& engine) {
    Log::info(
        "MainMenuScene: the main menu is not built yet; a stand-in leads on to the next "
        "unfinished level");
    Transform& panel = plainScreen(engine, "SKYWAY",
                                   "The main menu is not built yet.\nFinished levels: " +
                                       std::to_string(Levels::GetCompletedLevels(engine)) + " of " +
                                       std::to_string(Levels::NUMBER_OF_LEVELS) + ".");
    GameObject& click = clickPlayer(engine);
    auto& play = engine.createObject("PlayGame").addComponent<PlayGame>();
    Button& go = flowui::button(engine, "continue", panel, Vec2(0.5f), Vec2(0.0f, -90.0f),
                                Vec2(520.0f, 100.0f), "CONTINUE", kGo);
    withClick(go, click);
    go.onClick.addListener([p = Ref<PlayGame>(play)] {
        if (PlayGame* g = p.get()) g->AnimEventCallLastAvailableLevel();
    });
    Button& toggle = flowui::button(engine, "music", panel, Vec2(0.5f), Vec2(0.0f, -220.0f),
                                    Vec2(520.0f, 100.0f), "MUSIC ON / OFF", kOther);
    GameObject& menuMusic = engine.createObject("MenuMusic");
    auto& source = menuMusic.addComponent<AudioSource>();
    source.setPlayOnAwake(false);
    source.setLoop(true);
    source.setClip(AudioClips::get("menu_music"));
    menuMusic.addComponent<Music>().musicBtn.reset(&toggle);
    return true;
}

bool BuildRateStandIn(Engine& engine) {
    Log::info(
        "RateScene: the rating prompt is not built yet; a stand-in leads on to the next level");
    Transform& panel =
        plainScreen(engine, "ENJOYING SKYWAY?", "The rating prompt is not built yet.");
    GameObject& click = clickPlayer(engine);
    Button& go = flowui::button(engine, "continue", panel, Vec2(0.5f), Vec2(0.0f, -150.0f),
                                Vec2(520.0f, 100.0f), "CONTINUE", kGo);
    withClick(go, click);
    Engine* e = &engine;
    go.onClick.addListener([e] {
        e->setTimeScale(1.0f);
        PlayGame::PlayLastAvailableLevel(*e);
    });
    return true;
}

bool BuildGameCompletedScene(Engine& engine) {
    Transform& panel = plainScreen(
        engine, "GAME COMPLETE",
        "You have finished all " + std::to_string(Levels::NUMBER_OF_LEVELS) + " levels.");
    GameObject& click = clickPlayer(engine);
    Button& play = flowui::button(engine, "play", panel, Vec2(0.5f), Vec2(0.0f, -150.0f),
                                  Vec2(520.0f, 100.0f), "MAIN MENU", kGo);
    withClick(play, click);
    engine.createObject("GameCompletedManager")
        .addComponent<GameCompletedManager>()
        .play.reset(&play.gameObject());
    return true;
}

void registerFlowScenes(Engine& engine, const LevelCourseOptions& level) {
    engine.scenes().add("MainMenuScene", kMainMenuBuildIndex,
                        [](Engine& e) { return BuildMainMenuStandIn(e); });
    for (int n = 1; n <= Levels::NUMBER_OF_LEVELS; ++n) {
        // The levels with a file play its course, read again at each load; the rest stand in.
        LevelCourseOptions options = level;
        options.courseFile = levelFileOf(n);
        engine.scenes().add(Levels::sceneName(n), n,
                            [n, options](Engine& e) { return BuildLevelCourse(e, n, options); });
    }
    engine.scenes().add("GameCompletedScene", kGameCompletedBuildIndex,
                        [](Engine& e) { return BuildGameCompletedScene(e); });
    engine.scenes().add("RateScene", kRateSceneBuildIndex,
                        [](Engine& e) { return BuildRateStandIn(e); });
}

}  // namespace sky
