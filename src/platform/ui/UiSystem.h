#pragma once
// The UI's engine system: it lays the canvases out, routes pointers and typed text to the
// elements, keeps the selected object, and turns every visible graphic into 2D batches.
//
// Pointers. The mouse and every touch are pointers, fed in through injectPointer (the input
// layer does this each frame; tests do it directly). Events queue up and are handled in the
// frame's UI step, in the order they came. A press goes to the topmost element under the
// pointer that takes touches (a raycast target graphic, not under a panel group that stops
// touches); the handlers are looked up from that element upwards. Releases and drags go to
// the element that took the press, wherever the pointer is by then; a click needs the
// release over that same element. Once a drag begins on an element other than the pressed
// one (a scroll view behind a button), the press is let go and no click follows.
//
// Screen points are pixels, origin at the bottom-left corner, y up.
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/GameObject.h"
#include "platform/render/Draw2D.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/UiBatcher.h"

namespace sky {

class Canvas;
class Engine;
class Renderer;

class UiSystem : public EngineSystem {
public:
    /// The mouse's pointer id; touches use their finger ids (0 and up).
    static constexpr int kMousePointerId = -1;

    float dragThreshold = 10.0f;  ///< px the pointer moves before a drag begins
    double multiClickTime = 0.3;  ///< s between clicks that count as one multi-click

    // ---- screen --------------------------------------------------------------------
    void setScreenSize(const Vec2& pixels);
    const Vec2& screenSize() const { return screen_; }

    // ---- input feed ----------------------------------------------------------------
    void injectPointer(int id, const Vec2& position, PointerPhase phase,
                       PointerKind kind = PointerKind::Touch);
    /// Text typed or pasted into the selected field (UTF-8; invalid bytes are the field's
    /// to refuse).
    void injectText(std::string utf8);
    void injectKey(UiKey key);
    /// A text field is being edited (the app shows the on-screen keyboard then).
    bool wantsTextInput() const;

    /// Handles the queued input now; the frame's UI step calls it.
    void processEvents();
    /// The data of a pointer that is down (or the hovering mouse); null otherwise.
    const PointerEventData* pointer(int id) const;

    // ---- selection -----------------------------------------------------------------
    GameObject* selectedGameObject() const { return selected_.get(); }
    /// Deselects the previous object and selects `object` (null clears the selection).
    void setSelectedGameObject(GameObject* object, PointerEventData* cause = nullptr);

    // ---- focus navigation ----------------------------------------------------------
    /// Arrow keys, a d-pad or a stick move the focus between widgets and Enter or a pad's A
    /// presses the focused one. Off by default: a level drives the car with those keys, and
    /// must not steer a pause button that happens to be selected. Screens made for a pad (the
    /// menu) switch it on, usually with a UiNavigation component.
    bool keyboardNavigation = false;
    /// Moves the focus: the selected widget (or a container above it) may use the move
    /// itself; otherwise the focus goes to the nearest interactable widget within 45 degrees
    /// of that direction, and stays where it is when there is none.
    /// With nothing selected the first move picks the top-left widget.
    void navigate(MoveDirection direction);
    /// Enter or a pad's A: the selected widget's submit (a button clicks).
    void submit();
    /// Whether the focus should be drawn: a widget is selected and the last input was not a
    /// pointer (a mouse or a finger knows where it is; a pad or a keyboard needs to be shown).
    bool focusVisible() const;
    /// The interactable widget `from` would pass the focus to (null: none that way).
    GameObject* findSelectable(const GameObject* from, MoveDirection direction) const;

    // ---- hit testing ---------------------------------------------------------------
    /// The topmost element at a screen point that takes touches, or null.
    GameObject* raycast(const Vec2& screen);
    /// Every element at the point that takes touches, topmost first.
    std::vector<GameObject*> raycastAll(const Vec2& screen);

    // ---- layout and drawing --------------------------------------------------------
    /// Fits every canvas to the screen and lays it out.
    void layout();
    /// Lays out and batches every visible graphic; valid until the next call.
    const std::vector<Batch2D>& buildBatches();
    const UiBatcher::Stats& lastStats() const { return batcher_.stats(); }
    /// Where the batches go at render time (the renderer's 2D layer). Without one the UI
    /// still builds them, so headless runs and tests see what would be drawn.
    void setBatchSink(std::function<void(const Batch2D&)> sink) { sink_ = std::move(sink); }
    /// Draws through the renderer's 2D layer from now on: the renderer asks for the batches
    /// while it draws (so they land over the 3D view of the same frame), and the UI's screen
    /// follows the renderer's drawable size. The renderer must outlive the attachment; both
    /// are engine systems, which go together. While attached the batch sink is not used.
    void attachRenderer(Renderer& renderer);
    void detachRenderer();

    // ---- canvases ------------------------------------------------------------------
    void registerCanvas(Canvas& canvas);
    void unregisterCanvas(Canvas& canvas);
    /// Root canvases, lowest sorting order first (the drawing order).
    std::vector<Canvas*> rootCanvases() const;

    // ---- engine hooks --------------------------------------------------------------
    void onUiEvents(Engine& engine) override;
    void onRender(Engine& engine) override;
    void onSceneLoaded(Engine& engine) override;

private:
    struct PointerInput {
        int id;
        Vec2 position;
        PointerPhase phase;
        PointerKind kind;
    };
    struct TextInput {
        std::string utf8;
    };
    struct KeyInput {
        UiKey key;
    };
    using QueuedEvent = std::variant<PointerInput, TextInput, KeyInput>;

    void adoptCanvases(Engine& engine);
    void handlePointer(const PointerInput& in);
    void handleKey(UiKey key);
    void pointerDown(PointerEventData& d);
    void pointerMove(PointerEventData& d);
    void pointerRelease(PointerEventData& d, bool cancelled);
    void updateHover(PointerEventData& d, GameObject* hit);
    KeyboardHandler* keyboardTarget() const;
    double realTime() const;

    Vec2 screen_{1920.0f, 1080.0f};
    std::vector<Canvas*> canvases_;  // registration order
    std::vector<QueuedEvent> queue_;
    std::map<int, PointerEventData> pointers_;
    Ref<GameObject> selected_;
    bool selecting_ = false;
    bool processing_ = false;
    Engine* engine_ = nullptr;
    UiBatcher batcher_;
    std::function<void(const Batch2D&)> sink_;
    Renderer* renderer_ = nullptr;
    Ref<GameObject> lastPress_;
    double lastPressTime_ = -1e9;
    int lastClickCount_ = 0;
    int overlay_ = 0;
    bool pointerLast_ = false;
};

/// Every active and enabled component of type H on `object` (none when it is null).
template <class H>
std::vector<H*> UiHandlersOn(GameObject* object) {
    std::vector<H*> out;
    if (!object || !object->activeInHierarchy()) return out;
    for (const auto& c : object->components())
        if (c->isActiveAndEnabled())
            if (auto* h = dynamic_cast<H*>(c.get())) out.push_back(h);
    return out;
}

/// `object` or its nearest ancestor with an active and enabled H, or null.
template <class H>
GameObject* UiFindHandler(GameObject* object) {
    for (GameObject* o = object; o;
         o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr)
        if (!UiHandlersOn<H>(o).empty()) return o;
    return nullptr;
}

/// Calls `f` on each H of `object`; true when there was one. A handler may deactivate or
/// destroy things: each one is checked again just before its call.
template <class H, class F>
bool UiSend(GameObject* object, F&& f) {
    bool any = false;
    for (H* h : UiHandlersOn<H>(object)) {
        auto* c = dynamic_cast<Component*>(h);
        if (!c || !c->isActiveAndEnabled()) continue;
        any = true;
        f(*h);
    }
    return any;
}

}  // namespace sky
