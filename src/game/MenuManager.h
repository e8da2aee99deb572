#pragma once
// The main menu's four panels (main, level select, settings, paint) and the switches
// between them. The level select never goes inactive while the menu is up: behind the main
// panel it stays awake, invisible and deaf to touches, so the carousel keeps its place and
// opens on the next level from the start.
//
// The phone's back key (Escape) quits the app on Android. On every platform a pad's B or the
// Escape key on a side panel goes back to the main panel, so a pad or a keyboard can leave
// every panel.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace sky {

class CanvasGroup;
class GameObject;
class RollSFX;

class MenuManager : public Component {
public:
    Ref<GameObject> menuElements;
    Ref<GameObject> levelSelectElements;
    Ref<GameObject> settingsElements;
    Ref<GameObject> paintElements;
    Ref<CanvasGroup> cgMenu, cgLevels, cgSettings, cgPaint;  ///< taken at start
    bool levelSelectShown = false;
    /// The carousel's roll sound, told when the level select is shown.
    Ref<RollSFX> rollSFX;
    /// Where the focus goes when a panel opens, so a pad can start pressing at once.
    Ref<GameObject> menuFocus, levelSelectFocus, settingsFocus, paintFocus;

    void ShowMainMenu();
    void ShowLevelSelect();
    void ShowSettings();
    void ShowPaint();
    void BlockUIInteraction();

    void onAwake() override;
    void onStart() override;
    void onUpdate() override;

    template <class V>
    void fields(V& v) {
        v("menuElements", menuElements);
        v("levelSelectElements", levelSelectElements);
        v("settingsElements", settingsElements);
        v("paintElements", paintElements);
        v("rollSFX", rollSFX);
        v("menuFocus", menuFocus);
        v("levelSelectFocus", levelSelectFocus);
        v("settingsFocus", settingsFocus);
        v("paintFocus", paintFocus);
    }

private:
    void focus(const Ref<GameObject>& target);
    bool onMainPanel() const;
};

}  // namespace sky
