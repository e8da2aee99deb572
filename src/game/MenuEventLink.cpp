/*
 * Connects one event on the component's own object to one action on a target named in the scene.
 * At start it subscribes to the button, animator or carousel that `on` selects; when that event
 * fires, the listener calls run(), which switches on `action` and forwards to the matching target.
 * Targets are looked up at the moment of the event, so they may be set after start. A source or
 * target that isn't there ends in missing(), which logs once per link.
 */
#include "game/MenuEventLink.h"

#include "game/ButtonSound.h"
#include "game/MenuManager.h"
#include "game/Music.h"
#include "game/PlayGame.h"
#include "game/RollSFX.h"
#include "game/ScrollSnapBase.h"
#include "platform/app/AppServices.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "services/RateSettings.h"

namespace sky {

// A spare wire leaves before the source lookup, so it neither subscribes nor complains that its
// object has no button.
void MenuEventLink::onStart() {
    if (action == Action::None) return;
    // The listeners hold this Ref instead of a bare `this` and test it on every event, so an event
    // that finds the link gone does nothing.
    Ref<MenuEventLink> self(this);
    switch (on) {
        case Source::Click:
            if (auto* b = getComponent<Button>())
                b->onClick.addListener([self] {
                    if (MenuEventLink* l = self.get()) l->run();
                });
            else
                missing("a button on its object");
            break;
        case Source::AnimationEnd:
            if (auto* a = getComponent<Animator>())
                a->onStateEnd.addListener([self](const std::string& ended) {
                    // The end of any state on the animator arrives here; only the one named in
                    // `state` runs the action.
                    MenuEventLink* l = self.get();
                    if (l && ended == l->state) l->run();
                });
            else
                missing("an animator on its object");
            break;
        case Source::PageChanged:
            if (auto* s = getComponent<PagedScrollView>())
                s->onPageChanged.addListener([self](int) {
                    if (MenuEventLink* l = self.get()) l->run();
                });
            else
                missing("a carousel on its object");
            break;
    }
}

// onStart() and run() share the one flag, so after a first message a different missing target on
// the same link stays silent too.
void MenuEventLink::missing(std::string_view what) {
    if (warned_) return;
    warned_ = true;
    // The action's number indexes the name table, so the order of enumNames(Action) must follow
    // the enum: PlayState = 5 picks the sixth name.
    Log::error("MenuEventLink on \"" + gameObject().name() +
               "\": " + std::string(enumNames(action)[static_cast<int>(action)]) + " needs " +
               std::string(what) + "; the link does nothing");
}

void MenuEventLink::run() {
    // Listeners are not removed when the link is disabled; this check is what keeps a disabled
    // link from acting.
    if (!isActiveAndEnabled()) return;
    MenuManager* menu = menuManager.get();
    // The cases for these five actions use `menu` without a test of their own, so a new action
    // that calls the menu has to join this list.
    const bool needsMenu = action == Action::ShowMainMenu || action == Action::ShowLevelSelect ||
                           action == Action::ShowSettings || action == Action::ShowPaint ||
                           action == Action::BlockUIInteraction;
    if (needsMenu && !menu) return missing("its menuManager");
    switch (action) {
        case Action::ShowMainMenu:
            return menu->ShowMainMenu();
        case Action::ShowLevelSelect:
            return menu->ShowLevelSelect();
        case Action::ShowSettings:
            return menu->ShowSettings();
        case Action::ShowPaint:
            return menu->ShowPaint();
        case Action::BlockUIInteraction:
            return menu->BlockUIInteraction();
        case Action::PlayState:
            if (Animator* a = animator.get())
                a->play(play);
            else
                missing("its animator");
            return;
        case Action::StartZoomOut:
            if (ScrollSnapBase* s = scrollSnap.get())
                s->StartZoomOut();
            else
                missing("its scrollSnap");
            return;
        case Action::PlaySelectedLevel:
            if (PlayGame* g = playGame.get())
                g->PlaySelectedLevel();
            else
                missing("its playGame");
            return;
        case Action::AnimEventCallLastAvailableLevel:
            if (PlayGame* g = playGame.get())
                g->AnimEventCallLastAvailableLevel();
            else
                missing("its playGame");
            return;
        // The call is static, so this action needs no `playGame` target. The time scale belongs to
        // the engine, not to this link, and is put back to 1 before the level is started.
        case Action::PlayLastAvailableLevel:
            engine().setTimeScale(1.0f);
            return PlayGame::PlayLastAvailableLevel(engine());
        case Action::ToggleMusic:
            if (Music* m = music.get())
                m->ToggleMusic();
            else
                missing("its music");
            return;
        case Action::ClickSound:
            if (ButtonSound* s = sound.get())
                s->PlaySoundIfEnabled();
            else
                missing("its sound");
            return;
        case Action::RollSound:
            if (RollSFX* r = roll.get())
                r->PlaySoundIfEnabled();
            else
                missing("its roll");
            return;
        case Action::OpenStorePage:
            RateSettings::openStorePage(engine());
            return;
        case Action::Quit:
            // Without an AppServices system the action does nothing, and no message is logged.
            if (AppServices* app = engine().system<AppServices>()) app->quit();
            return;
        case Action::None:
            return;
    }
}

}  // namespace sky
