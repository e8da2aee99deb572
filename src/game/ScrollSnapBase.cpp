/*
 * Turns the content's vertical offset into the index of the middle entry, then restyles the
 * entries around it and switches the play button to match. onAwake hooks ValueChanged to the
 * scroll event before the base class wakes, so an event raised during that wake-up is heard, and
 * it hands PlayGame a callback that reads the selected index. Once StartZoomOut has run, the
 * selection no longer changes the button.
 */
#include "game/ScrollSnapBase.h"

#include <algorithm>
#include <cmath>

#include "game/Levels.h"
#include "game/PlayGame.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Outline.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"

namespace sky {

// With 60 entries, a top of -250 is 2.5 pitches, which rounds to 2 and gives index 59 - 2 = 57;
// -350 is 3.5, rounds to 4 and gives 55.
int ScrollSnapBase::middleEntry(float top, int entries) {
    const int last = entries - 1;
    // Written as a negation so that NaN also lands here; the max gives 0 instead of -1 for an
    // empty list.
    if (!(top < 0.0f)) return std::max(last, 0);
    // Only negative infinity is left to catch here; it counts as scrolled past the first entry.
    if (!std::isfinite(top)) return 0;
    // Each pitch of upward movement moves the middle one entry toward index 0; a content
    // half way between two entries counts as the even one, as the rounding of halves does.
    const float k = RoundHalfEven(std::fabs(top) / kEntryPitch);
    // Compared as a float before the cast, because converting a float too large for an int is
    // undefined.
    if (k >= static_cast<float>(entries)) return 0;
    return std::max(last - static_cast<int>(k), 0);
}

void ScrollSnapBase::onAwake() {
    onValueChanged.addListener([self = Ref<ScrollSnapBase>(this)](Vec2) {
        if (ScrollSnapBase* s = self.get()) s->ValueChanged();
    });
    PagedScrollView::onAwake();
    if (PlayGame* g = playGame.get())
        g->scrollSnapBase = [self = Ref<ScrollSnapBase>(this)] {
            // A carousel gone with its scene cannot tell a level: -1 falls back to the next
            // unfinished one.
            const ScrollSnapBase* s = self.get();
            return s ? s->prostredni : -1;
        };
    SetDefaultPage();
}

void ScrollSnapBase::onStart() {
    PagedScrollView::onStart();
    // A carousel that could not lay out yet still shows its entries styled.
    ValueChanged();
}

void ScrollSnapBase::onSubmit() {
    if (Button* b = play.get()) b->press();
}

void ScrollSnapBase::SetDefaultPage() {
    // With 60 levels and 5 completed this is index 54, which is level 6.
    StartingScreen = Levels::NUMBER_OF_LEVELS - Levels::GetCompletedLevels(engine()) - 1;
    GoToScreen(StartingScreen);
}

void ScrollSnapBase::ValueChanged() {
    const RectTransform* c = content.get();
    if (!c) return;
    top = -c->offsetMax().y;
    const int n = static_cast<int>(ChildObjects.size());
    if (n == 0) return;
    prostredni = middleEntry(top, n);
    const int completed = Levels::GetCompletedLevels(engine());
    for (int i = 0; i < n; ++i) {
        GameObject* entry = ChildObjects[static_cast<std::size_t>(i)].get();
        if (!entry) continue;
        // The middle entry and its direct neighbours stay active; the others are switched off and
        // get styled again once they come back into range.
        if (i < prostredni - 1 || i > prostredni + 1) {
            entry->setActive(false);
            continue;
        }
        entry->setActive(true);
        // With 60 levels and 5 completed, index 54 (level 6) compares 5 > 5 and is open, while
        // index 53 (level 7) compares 6 > 5 and is locked.
        const bool locked = Levels::NUMBER_OF_LEVELS - 1 - i > completed;
        styleEntry(i, i == prostredni, locked);
        if (i == prostredni) enableDisablePlay(!locked);
    }
}

// The entry is used without a null check, so the index must belong to a live entry, as
// ValueChanged makes sure.
void ScrollSnapBase::styleEntry(int index, bool middle, bool locked) {
    GameObject* entry = ChildObjects[static_cast<std::size_t>(index)].get();
    Text* label = entry->getComponentInChildren<Text>(true);
    Outline* outline = label ? label->getComponent<Outline>() : nullptr;
    if (middle) {
        if (outline) outline->effectColor = Color(0.0f, 0.0f, 0.0f, 1.0f);
        if (label)
            label->color = locked ? Color(0.7f, 0.7f, 0.7f, 1.0f) : Color(1.0f, 1.0f, 1.0f, 1.0f);
    } else {
        if (label) label->color = Color(1.0f, 1.0f, 1.0f, 0.5f);
        if (outline) outline->effectColor = Color(0.0f, 0.0f, 0.0f, 0.0f);
    }
    // The tile behind the number fades with it, and a locked level shows its padlock.
    if (auto* tile = entry->getComponent<UiImage>()) tile->color.a = middle ? 1.0f : 0.5f;
    for (Transform* child : entry->transform().children())
        if (child->gameObject().name() == "Lock") child->gameObject().setActive(locked);
}

void ScrollSnapBase::enableDisablePlay(bool enable) {
    if (!enableChanges) return;
    Button* b = play.get();
    if (!b) return;
    b->setEnabled(enable);
    if (auto* animator = b->getComponent<Animator>())
        animator->play(enable ? "FloatingBtn" : "Idle");
    if (auto* image = b->getComponent<UiImage>()) image->color = enable ? on : off;
}

void ScrollSnapBase::StartZoomOut() {
    // Cleared before the animation starts, so a carousel still moving cannot replace the zoom-out
    // with "FloatingBtn" or "Idle".
    enableChanges = false;
    Button* b = play.get();
    if (!b) {
        Log::warning("ScrollSnapBase: no play button to zoom out; nothing happens");
        return;
    }
    if (auto* image = b->getComponent<UiImage>()) image->color = on;
    if (auto* animator = b->getComponent<Animator>()) animator->play("ZoomOutLevels");
}

}  // namespace sky
