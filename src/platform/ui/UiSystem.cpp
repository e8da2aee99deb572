/*
 * Queues pointer, text and key input, handles it in order against freshly laid out canvases, and
 * passes those canvases to the batcher for drawing. Pointer events are hit-tested by walking the
 * root canvases in drawing order, and handlers are looked up from the hit object upwards; text and
 * keys start from the selected object instead. A touch's entry in `pointers_` lasts from press to
 * release, while the mouse's stays for hovering. The selection and the last press are shared by
 * all pointers. A canvas has to be registered before it can be hit or drawn.
 */
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

namespace sky {
namespace {

/// Depth-first walk in drawing order remembering the last graphic hit: the last one drawn
/// over a point is the one on top.
void RaycastTree(Transform& t, const Vec2& p, bool blocks, std::vector<GameObject*>& hits) {
    GameObject& o = t.gameObject();
    if (!o.activeInHierarchy()) return;
    // Groups are read before the object's own graphics, so a group governs its own object as well
    // as its children. With `blocks` false from above, a group that ignores its parents and blocks
    // raycasts turns hits back on for its subtree.
    for (const auto& c : o.components()) {
        auto* group = dynamic_cast<CanvasGroup*>(c.get());
        if (group && group->isActiveAndEnabled())
            blocks =
                group->ignoreParentGroups ? group->blocksRaycasts : blocks && group->blocksRaycasts;
    }
    // Nothing below a mask can be hit outside the mask.
    for (const auto& c : o.components()) {
        // Returning here drops the object's own graphics along with its children, whatever the
        // groups say.
        auto* mask = dynamic_cast<RectMask*>(c.get());
        if (mask && mask->isActiveAndEnabled() && !mask->rectTransform().containsScreenPoint(p))
            return;
    }
    if (blocks) {
        for (const auto& c : o.components()) {
            auto* g = dynamic_cast<Graphic*>(c.get());
            if (!g || !g->isActiveAndEnabled() || !g->raycastTarget) continue;
            if (g->rectTransform().containsScreenPoint(p)) {
                hits.push_back(&o);
                // One hit is enough: an object with several graphics is listed once.
                break;
            }
        }
    }
    // Below a group that stops touches a child group may still ignore its parents.
    for (Transform* child : t.children()) RaycastTree(*child, p, blocks, hits);
}

// The object itself first, then its ancestors up to the root; empty for null.
std::vector<GameObject*> Chain(GameObject* o) {
    std::vector<GameObject*> out;
    for (Transform* t = o ? &o->transform() : nullptr; t; t = t->parent())
        out.push_back(&t->gameObject());
    return out;
}

bool Contains(const std::vector<GameObject*>& v, const GameObject* o) {
    return std::find(v.begin(), v.end(), o) != v.end();
}

}  // namespace

// ---- screen and feed --------------------------------------------------------------------

void UiSystem::setScreenSize(const Vec2& pixels) {
    // The negated comparisons catch NaN, and the isfinite checks catch infinity. A refused size
    // leaves the previous one in force.
    if (!(pixels.x >= 1.0f) || !(pixels.y >= 1.0f) || !std::isfinite(pixels.x) ||
        !std::isfinite(pixels.y)) {
        Log::warning("UI: screen size " + std::to_string(pixels.x) + " x " +
                     std::to_string(pixels.y) + " ignored");
        return;
    }
    screen_ = pixels;
    layout();
}

// Only queues: no handler runs before processEvents. A position that is not finite is dropped
// here, so it never reaches the distance and hit tests.
void UiSystem::injectPointer(int id, const Vec2& position, PointerPhase phase, PointerKind kind) {
    if (!std::isfinite(position.x) || !std::isfinite(position.y)) return;
    queue_.push_back(PointerInput{id, position, phase, kind});
}

void UiSystem::injectText(std::string utf8) {
    if (!utf8.empty()) queue_.push_back(TextInput{std::move(utf8)});
}

void UiSystem::injectKey(UiKey key) {
    queue_.push_back(KeyInput{key});
}

// Looks at the selected object alone, not its ancestors, and takes the first active handler on it.
KeyboardHandler* UiSystem::keyboardTarget() const {
    auto handlers = UiHandlersOn<KeyboardHandler>(selected_.get());
    return handlers.empty() ? nullptr : handlers.front();
}

bool UiSystem::wantsTextInput() const {
    KeyboardHandler* k = keyboardTarget();
    return k && k->acceptsText();
}

const PointerEventData* UiSystem::pointer(int id) const {
    auto it = pointers_.find(id);
    return it == pointers_.end() ? nullptr : &it->second;
}

// Reads 0 until an engine is known. `lastPressTime_` starts far below that, so a first press is
// never taken for a repeat.
double UiSystem::realTime() const {
    return engine_ ? engine_->time().realtimeSinceStartup : 0.0;
}

// ---- event processing -------------------------------------------------------------------

void UiSystem::processEvents() {
    if (processing_) return;  // a handler feeding more input waits for the next pass
    processing_ = true;
    layout();
    // Handlers may queue more input; it is handled in this same pass, after what came first.
    for (std::size_t i = 0; i < queue_.size(); ++i) {
        // A copy, not a reference: a handler may push more input, which can move the queue's
        // storage while this event is still in use.
        QueuedEvent ev = queue_[i];
        if (auto* p = std::get_if<PointerInput>(&ev)) {
            handlePointer(*p);
        } else if (auto* t = std::get_if<TextInput>(&ev)) {
            if (KeyboardHandler* k = keyboardTarget()) k->onTextInput(t->utf8);
        } else if (auto* k = std::get_if<KeyInput>(&ev)) {
            handleKey(k->key);
        }
    }
    queue_.clear();
    processing_ = false;
}

void UiSystem::handleKey(UiKey key) {
    KeyboardHandler* editing = keyboardTarget();
    // Up and Down are kept from a text field so that they can move the focus out of it; the other
    // keys, Enter included, go to the field even when keyboardNavigation is off.
    if (editing && editing->acceptsText() && key != UiKey::Up && key != UiKey::Down) {
        editing->onKey(key);
        return;
    }
    if (!keyboardNavigation) return;
    switch (key) {
        case UiKey::Left:
            return navigate(MoveDirection::Left);
        case UiKey::Right:
            return navigate(MoveDirection::Right);
        case UiKey::Up:
            return navigate(MoveDirection::Up);
        case UiKey::Down:
            return navigate(MoveDirection::Down);
        case UiKey::Enter:
            return submit();
        default:
            return;
    }
}

bool UiSystem::focusVisible() const {
    const GameObject* s = selected_.get();
    return keyboardNavigation && !pointerLast_ && s && s->activeInHierarchy();
}

void UiSystem::navigate(MoveDirection direction) {
    // Set before anything is looked up, so a key press makes the focus visible even when it has
    // nowhere to go.
    pointerLast_ = false;
    GameObject* from = selected_.get();
    // A selected object that is hidden counts as no selection, so the search starts afresh from
    // the top-left.
    if (from && !from->activeInHierarchy()) from = nullptr;
    if (from) {
        if (GameObject* owner = UiFindHandler<MoveHandler>(from)) {
            bool used = false;
            // onMove stands left of `||`, so every handler on the owner is called even after one
            // has used the move.
            UiSend<MoveHandler>(owner, [&](MoveHandler& h) { used = h.onMove(direction) || used; });
            if (used) return;
        }
    }
    if (GameObject* next = findSelectable(from, direction)) setSelectedGameObject(next);
}

void UiSystem::submit() {
    pointerLast_ = false;
    GameObject* s = selected_.get();
    if (!s || !s->activeInHierarchy()) return;
    UiSend<SubmitHandler>(s, [](SubmitHandler& h) { h.onSubmit(); });
}

GameObject* UiSystem::findSelectable(const GameObject* from, MoveDirection direction) const {
    if (!engine_) return nullptr;
    // `origin` keeps the search from returning the widget it started from; `originRect` gives the
    // point to measure from, and without it the direction is not used.
    const Selectable* origin = from ? from->getComponent<Selectable>() : nullptr;
    const RectTransform* originRect = from ? from->getComponent<RectTransform>() : nullptr;
    GameObject* best = nullptr;
    float bestScore = std::numeric_limits<float>::infinity();
    Vec2 dir(0.0f);
    switch (direction) {
        case MoveDirection::Left:
            dir = Vec2(-1.0f, 0.0f);
            break;
        case MoveDirection::Right:
            dir = Vec2(1.0f, 0.0f);
            break;
        case MoveDirection::Up:
            dir = Vec2(0.0f, 1.0f);
            break;
        case MoveDirection::Down:
            dir = Vec2(0.0f, -1.0f);
            break;
    }
    const Vec2 start = originRect ? originRect->screenRect().center() : Vec2(0.0f, screen_.y);
    for (Selectable* s : engine_->findObjectsOfType<Selectable>()) {
        if (s == origin || !s->navigable || !s->isActiveAndEnabled() || !s->isInteractable())
            continue;
        const RectTransform* r = s->getComponent<RectTransform>();
        if (!r) continue;
        // Only what a player can see and reach: a widget under an invisible or deaf panel
        // group, or off the screen, is skipped.
        const CanvasGroup::Effect group = CanvasGroup::effectOn(s->gameObject());
        if (group.alpha <= 0.0f || !group.blocksRaycasts) continue;
        const UiRect box = r->screenRect();
        const Vec2 c = box.center();
        // The centre decides: a widget partly off the screen still counts while its centre is on
        // it.
        if (c.x < 0.0f || c.y < 0.0f || c.x > screen_.x || c.y > screen_.y) continue;
        float score;
        // The lowest score wins. From a focused widget, one 100 px straight ahead scores 100,
        // while one 60 px ahead and 30 px aside scores 60 + 2 * 30 = 120 and loses. With nothing
        // focused on a 1080 px high screen, a centre at (100, 1000) scores 80 * 4 + 100 = 420, and
        // one at (100, 900) scores 820.
        if (originRect) {
            const Vec2 v = c - start;
            const float along = v.x * dir.x + v.y * dir.y;
            // More than a pixel of progress is required, which rules out widgets behind or level
            // with the start.
            if (along <= 1.0f) continue;
            const float across = std::fabs(v.x * dir.y - v.y * dir.x);
            // Only what lies within 45 degrees of the direction: right of a widget is not
            // the row above it. Straight ahead wins over nearer but off to the side.
            if (across > along) continue;
            score = along + 2.0f * across;
        } else {
            // Nothing focused yet: start at the top-left widget, rows first.
            score = (screen_.y - c.y) * 4.0f + c.x;
        }
        // Strictly less, so of two equal scores the first one found stays.
        if (score < bestScore) {
            bestScore = score;
            best = &s->gameObject();
        }
    }
    return best;
}

void UiSystem::handlePointer(const PointerInput& in) {
    // Only a press hides the focus; a mouse that merely moves leaves it shown.
    if (in.phase == PointerPhase::Down) pointerLast_ = true;
    auto it = pointers_.find(in.id);
    if (in.phase == PointerPhase::Down) {
        if (it != pointers_.end() && it->second.pressed) {
            // A second press without a release (a lost event): finish the first cleanly.
            it->second.position = in.position;
            pointerRelease(it->second, true);
            // Looked up again because releasing a touch erases its entry and leaves the old
            // iterator invalid. The mouse's entry survives and is reused.
            it = pointers_.find(in.id);
        }
        if (it == pointers_.end()) it = pointers_.emplace(in.id, PointerEventData{}).first;
        PointerEventData& d = it->second;
        d.pointerId = in.id;
        d.kind = in.kind;
        d.system = this;
        d.delta = in.position - d.position;
        d.position = in.position;
        pointerDown(d);
        return;
    }
    if (it == pointers_.end()) {
        // The mouse hovers without a press; a touch that moves or lifts unseen is ignored.
        if (in.kind != PointerKind::Mouse || in.phase != PointerPhase::Move) return;
        it = pointers_.emplace(in.id, PointerEventData{}).first;
        it->second.pointerId = in.id;
        it->second.kind = in.kind;
        it->second.system = this;
        // Starting at the event's own position makes the first hover's delta zero rather than a
        // jump.
        it->second.position = in.position;
    }
    PointerEventData& d = it->second;
    d.delta = in.position - d.position;
    d.position = in.position;
    if (in.phase == PointerPhase::Move)
        pointerMove(d);
    else
        pointerRelease(d, in.phase == PointerPhase::Cancel);
}

// Order matters here: hover is updated first, then the old selection is cleared, and only then do
// the press handlers run, so a widget that selects itself in onPointerDown is not deselected again
// by the same press.
void UiSystem::pointerDown(PointerEventData& d) {
    d.pressed = true;
    d.dragging = false;
    d.eligibleForClick = true;
    // Restored at each press because the mouse's data lives on between presses; a value cleared
    // for one drag must not carry over to the next.
    d.useDragThreshold = true;
    d.pressPosition = d.position;
    GameObject* hit = raycast(d.position);
    d.pointerCurrentRaycast.reset(hit);
    updateHover(d, hit);

    // Pressing anywhere else ends the current selection; a widget pressed selects itself.
    if (UiFindHandler<SelectHandler>(hit) != selected_.get()) setSelectedGameObject(nullptr, &d);

    // The pressed element is the nearest one that takes presses or, failing that, the nearest that
    // takes clicks. The fallback lets a click-only element be matched at release.
    GameObject* press = UiFindHandler<PointerDownHandler>(hit);
    if (press)
        UiSend<PointerDownHandler>(press, [&](auto& h) { h.onPointerDown(d); });
    else
        press = UiFindHandler<PointerClickHandler>(hit);

    // Quick presses on one element count up (a double tap), whichever finger makes them: a
    // lifted finger's data is gone, so the last press is kept here.
    const double now = realTime();
    // The gap is measured from the previous press, not the first: with the default 0.3 s, presses
    // at 1.0, 1.2 and 1.4 s count 1, 2, 3. A press on nothing stores null and so breaks the
    // series.
    if (press && press == lastPress_.get() && now - lastPressTime_ < multiClickTime)
        d.clickCount = lastClickCount_ + 1;
    else
        d.clickCount = 1;
    d.clickTime = now;
    lastPress_.reset(press);
    lastPressTime_ = now;
    lastClickCount_ = d.clickCount;
    d.pointerPress.reset(press);
    d.rawPointerPress.reset(hit);

    // Looked up apart from the press, so the two may be different objects, such as a button and
    // the scroll view around it. The drag itself begins later, in pointerMove.
    GameObject* drag = UiFindHandler<DragHandler>(hit);
    d.pointerDrag.reset(drag);
    if (drag)
        UiSend<InitializePotentialDragHandler>(drag,
                                               [&](auto& h) { h.onInitializePotentialDrag(d); });
}

void UiSystem::pointerMove(PointerEventData& d) {
    GameObject* hit = raycast(d.position);
    d.pointerCurrentRaycast.reset(hit);
    if (d.kind == PointerKind::Mouse || d.pressed) updateHover(d, hit);
    if (!d.pressed) return;
    GameObject* drag = d.pointerDrag.get();
    if (drag && !d.dragging) {
        const float moved = glm::length(d.position - d.pressPosition);
        // With a threshold of 10, a press at (100, 100) moved to (106, 108) has gone exactly 10 px
        // and begins the drag.
        if (!d.useDragThreshold || moved >= dragThreshold) {
            d.dragging = true;
            UiSend<BeginDragHandler>(drag, [&](auto& h) { h.onBeginDrag(d); });
            GameObject* press = d.pointerPress.get();
            if (press && press != drag) {
                // The drag belongs to something behind the pressed element (a scroll view
                // behind a button): the press is over and will not click.
                UiSend<PointerUpHandler>(press, [&](auto& h) { h.onPointerUp(d); });
                d.eligibleForClick = false;
                d.pointerPress.reset();
                d.rawPointerPress.reset();
            }
        }
    }
    // The target is read again because onBeginDrag may have removed it. The move that begins a
    // drag also delivers its first onDrag.
    if (d.dragging && (drag = d.pointerDrag.get()))
        UiSend<DragHandler>(drag, [&](auto& h) { h.onDrag(d); });
}

// Sends up, then click, then end of drag, and clears the press state only afterwards, so the
// handlers still see the press and drag objects in `d`. A cancelled release skips just the click.
void UiSystem::pointerRelease(PointerEventData& d, bool cancelled) {
    // A release without a press sends nothing. Erasing the entry destroys `d`, hence the immediate
    // return.
    if (!d.pressed) {
        if (d.kind != PointerKind::Mouse) pointers_.erase(d.pointerId);
        return;
    }
    GameObject* hit = raycast(d.position);
    d.pointerCurrentRaycast.reset(hit);
    GameObject* press = d.pointerPress.get();
    if (press) UiSend<PointerUpHandler>(press, [&](auto& h) { h.onPointerUp(d); });
    // A click needs the nearest click handler under the release point to sit on the very object
    // that took the press. A child that takes presses but not clicks therefore does not click its
    // parent.
    GameObject* clickTarget = UiFindHandler<PointerClickHandler>(hit);
    if (!cancelled && press && press == clickTarget && d.eligibleForClick)
        UiSend<PointerClickHandler>(press, [&](auto& h) { h.onPointerClick(d); });
    // Sent on a cancelled release too, so a drag target can end what it started in onBeginDrag.
    if (GameObject* drag = d.pointerDrag.get(); drag && d.dragging)
        UiSend<EndDragHandler>(drag, [&](auto& h) { h.onEndDrag(d); });
    d.pressed = false;
    d.dragging = false;
    d.eligibleForClick = false;
    d.pointerPress.reset();
    d.rawPointerPress.reset();
    d.pointerDrag.reset();
    if (d.kind == PointerKind::Mouse) {
        updateHover(d, hit);
    } else {
        // A lifted finger is gone: it leaves whatever it was over.
        updateHover(d, nullptr);
        // Has to come last, since `d` refers to the entry being erased.
        pointers_.erase(d.pointerId);
    }
}

// Only objects that are in one chain and not in the other are told. Moving from one button to its
// neighbour in the same panel sends an exit to the first and an enter to the second, while the
// panel hears nothing. Exits come before enters, and both run from the innermost object outwards.
void UiSystem::updateHover(PointerEventData& d, GameObject* hit) {
    GameObject* old = d.pointerEnter.get();
    if (old == hit) return;
    const std::vector<GameObject*> before = Chain(old);
    const std::vector<GameObject*> after = Chain(hit);
    // Stored before the handlers run, so they already see the new object in `d`.
    d.pointerEnter.reset(hit);
    for (GameObject* o : before)
        if (!Contains(after, o))
            UiSend<PointerExitHandler>(o, [&](auto& h) { h.onPointerExit(d); });
    for (GameObject* o : after)
        if (!Contains(before, o))
            UiSend<PointerEnterHandler>(o, [&](auto& h) { h.onPointerEnter(d); });
}

// ---- selection --------------------------------------------------------------------------

void UiSystem::setSelectedGameObject(GameObject* object, PointerEventData* cause) {
    // onDeselect and onSelect run inside this function; a change requested from either is refused,
    // which keeps the two calls paired and prevents endless recursion.
    if (selecting_) {
        Log::warning("UI: a selection change while another is under way was ignored");
        return;
    }
    if (object == selected_.get()) return;
    selecting_ = true;
    GameObject* old = selected_.get();
    // Changed before the handlers are called, so during onDeselect selectedGameObject() already
    // returns the new object.
    selected_.reset(object);
    if (old) UiSend<DeselectHandler>(old, [&](auto& h) { h.onDeselect(cause); });
    if (object) UiSend<SelectHandler>(object, [&](auto& h) { h.onSelect(cause); });
    selecting_ = false;
}

// ---- hit testing ------------------------------------------------------------------------

std::vector<GameObject*> UiSystem::raycastAll(const Vec2& screen) {
    std::vector<GameObject*> hits;
    for (Canvas* c : rootCanvases()) RaycastTree(c->transform(), screen, true, hits);
    // The walk collects in drawing order, bottom first, so the list is turned round to put the
    // topmost first.
    std::reverse(hits.begin(), hits.end());
    return hits;
}

GameObject* UiSystem::raycast(const Vec2& screen) {
    std::vector<GameObject*> hits;
    for (Canvas* c : rootCanvases()) RaycastTree(c->transform(), screen, true, hits);
    // The last hit was drawn last and is therefore on top.
    return hits.empty() ? nullptr : hits.back();
}

// ---- canvases, layout, drawing ----------------------------------------------------------

void UiSystem::registerCanvas(Canvas& canvas) {
    if (!engine_) engine_ = &canvas.engine();  // real time for clicks before the first frame
    // Registering twice is harmless, which adoptCanvases relies on: it offers every canvas it
    // finds, including those already listed.
    if (std::find(canvases_.begin(), canvases_.end(), &canvas) == canvases_.end())
        canvases_.push_back(&canvas);
}

void UiSystem::unregisterCanvas(Canvas& canvas) {
    canvases_.erase(std::remove(canvases_.begin(), canvases_.end(), &canvas), canvases_.end());
}

std::vector<Canvas*> UiSystem::rootCanvases() const {
    std::vector<Canvas*> out;
    for (Canvas* c : canvases_)
        if (c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c);
    // The stable sort keeps canvases of equal sorting order in registration order, so which one is
    // on top does not change from call to call.
    std::stable_sort(out.begin(), out.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

void UiSystem::layout() {
    for (Canvas* c : rootCanvases()) c->fitScreen(screen_);
}

const std::vector<Batch2D>& UiSystem::buildBatches() {
    // Laid out again because handlers and other code may have changed the canvases since the
    // events were processed.
    layout();
    return batcher_.build(rootCanvases(), screen_);
}

void UiSystem::adoptCanvases(Engine& engine) {
    engine_ = &engine;
    // Canvases that came to life before this system existed register late, here.
    for (Canvas* c : engine.findObjectsOfType<Canvas>()) registerCanvas(*c);
}

void UiSystem::onUiEvents(Engine& engine) {
    // True on the first call and whenever a different engine calls; otherwise the canvas search is
    // skipped.
    if (engine_ != &engine) adoptCanvases(engine);
    processEvents();
}

void UiSystem::attachRenderer(Renderer& renderer) {
    // Drops any earlier attachment first, so attaching twice does not leave two overlay sources
    // drawing the same UI.
    detachRenderer();
    renderer_ = &renderer;
    overlay_ = renderer.addOverlaySource([this](Renderer& r) {
        const Vec2 drawable(static_cast<float>(r.width()), static_cast<float>(r.height()));
        // A drawable with a side of 0 is passed over here; handing it to setScreenSize would log a
        // warning on each draw. The UI keeps its last size meanwhile.
        if (drawable != screen_ && drawable.x >= 1.0f && drawable.y >= 1.0f)
            setScreenSize(drawable);
        for (const Batch2D& b : buildBatches()) r.submit2D(b);
    });
}

void UiSystem::detachRenderer() {
    // Does nothing to the renderer when none is attached, so attachRenderer can call this
    // unconditionally.
    if (renderer_) renderer_->removeOverlaySource(overlay_);
    renderer_ = nullptr;
    overlay_ = 0;
}

void UiSystem::onRender(Engine& engine) {
    if (engine_ != &engine) adoptCanvases(engine);
    if (renderer_) return;  // the renderer asks for the batches itself
    const std::vector<Batch2D>& batches = buildBatches();
    if (sink_)
        for (const Batch2D& b : batches) sink_(b);
}

void UiSystem::onSceneLoaded(Engine& engine) {
    engine_ = &engine;
    // Fits the registered canvases at once, so their rectangles are up to date before the first
    // input or draw of the new scene.
    layout();
}

}  // namespace sky
