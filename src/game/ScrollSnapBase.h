#pragma once
// The level carousel of the main menu: the paged scroll view with the game's own rules on
// top. Its content holds the 60 level entries one above the other, 100 units apart; entry p
// shows level 60 - p, so level 1 (the last entry) sits at the top and the content rises as
// the player scrolls on to higher levels. The middle entry is the selected level: it is drawn
// opaque with a black outline (grey when locked) between two half-transparent neighbours,
// and the play button only lives while that level is unlocked. Pressing play freezes the
// button and plays its zoom-out, at whose end the menu scene loads the level.
//
// With a pad or the keys the carousel itself holds the focus (a Selectable on its object):
// up and down turn one entry, A presses play. The focus never sits on the play button, so it
// is not lost when a locked level switches the button off.
#include "platform/core/MathUtil.h"
#include "platform/core/Ref.h"
#include "platform/ui/PagedScrollView.h"

namespace sky {

class Button;
class PlayGame;

class ScrollSnapBase : public PagedScrollView, public SubmitHandler {
public:
    static constexpr float kEntryPitch = 100.0f;  ///< canvas units between entries

    Ref<Button>
        play;  ///< carries a UiImage and an Animator ("FloatingBtn", "Idle", "ZoomOutLevels")
    float top = 0.0f;    ///< last measured vertical offset of the content, negated
    int prostredni = 0;  ///< index of the middle entry of ChildObjects
    Color off{0.76f, 0.76f, 0.76f, 1.0f};  ///< play button tint while the middle level is locked
    Color on{1.0f, 1.0f, 1.0f, 1.0f};      ///< play button tint while it is unlocked
    bool enableChanges = true;  ///< the play button follows the selection until StartZoomOut
    /// Told which entry is the middle one, so the zoom-out's end can load its level.
    Ref<PlayGame> playGame;

    /// Recomputes the middle entry from the content's offset and restyles the entries and
    /// the play button; the scroll view calls it on every movement.
    void ValueChanged();
    void enableDisablePlay(bool enable);
    void StartZoomOut();
    /// Opens the carousel on the next level to play.
    void SetDefaultPage();

    /// The middle entry for a content offset `top` among `entries` entries.
    static int middleEntry(float top, int entries);

    /// A pad's A or Enter with the carousel focused: the play button's press (which a dead
    /// button ignores).
    void onSubmit() override;

    void onAwake() override;
    void onStart() override;

    template <class V>
    void fields(V& v) {
        PagedScrollView::fields(v);
        v("play", play);
        v("off", off);
        v("on", on);
        v("enableChanges", enableChanges);
        v("playGame", playGame);
    }

private:
    void styleEntry(int index, bool middle, bool locked);
};

}  // namespace sky
