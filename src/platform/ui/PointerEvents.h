#pragma once
// Pointer events and the interfaces a component implements to receive them. The mouse and
// every touch are pointers; each keeps its own event data from press to release.
//
// A component gets an event when it is active and enabled and sits on the object the event
// goes to; every such component on that object gets it.
#include <string_view>

#include "platform/core/MathUtil.h"
#include "platform/core/Ref.h"

namespace sky {

class GameObject;
class UiSystem;

enum class PointerPhase { Down, Move, Up, Cancel };
enum class PointerKind { Touch, Mouse };

/// What an event handler learns about the pointer. Positions are screen pixels, origin at
/// the bottom-left corner, y up.
struct PointerEventData {
    int pointerId = 0;
    PointerKind kind = PointerKind::Touch;
    Vec2 position{0.0f};
    Vec2 delta{0.0f};  ///< since the previous event of this pointer
    Vec2 pressPosition{0.0f};
    bool pressed = false;  ///< between press and release
    bool dragging = false;
    bool eligibleForClick = false;
    /// A drag begins only after the pointer has moved the system's threshold from where it
    /// was pressed; a handler of the potential drag may clear this to start at once.
    bool useDragThreshold = true;
    int clickCount = 0;
    double clickTime = 0;                   ///< s, real time of the last click
    Ref<GameObject> pointerEnter;           ///< the element under the pointer
    Ref<GameObject> pointerPress;           ///< the element that took the press
    Ref<GameObject> rawPointerPress;        ///< what was hit at the press, handler or not
    Ref<GameObject> pointerDrag;            ///< the element that takes the drag
    Ref<GameObject> pointerCurrentRaycast;  ///< what is hit at the current position
    UiSystem* system = nullptr;
};

struct PointerEnterHandler {
    virtual ~PointerEnterHandler() = default;
    virtual void onPointerEnter(PointerEventData&) = 0;
};
struct PointerExitHandler {
    virtual ~PointerExitHandler() = default;
    virtual void onPointerExit(PointerEventData&) = 0;
};
struct PointerDownHandler {
    virtual ~PointerDownHandler() = default;
    virtual void onPointerDown(PointerEventData&) = 0;
};
struct PointerUpHandler {
    virtual ~PointerUpHandler() = default;
    virtual void onPointerUp(PointerEventData&) = 0;
};
struct PointerClickHandler {
    virtual ~PointerClickHandler() = default;
    virtual void onPointerClick(PointerEventData&) = 0;
};
struct InitializePotentialDragHandler {
    virtual ~InitializePotentialDragHandler() = default;
    virtual void onInitializePotentialDrag(PointerEventData&) = 0;
};
struct BeginDragHandler {
    virtual ~BeginDragHandler() = default;
    virtual void onBeginDrag(PointerEventData&) = 0;
};
struct DragHandler {
    virtual ~DragHandler() = default;
    virtual void onDrag(PointerEventData&) = 0;
};
struct EndDragHandler {
    virtual ~EndDragHandler() = default;
    virtual void onEndDrag(PointerEventData&) = 0;
};
/// Selection events carry the pointer that caused them, or null (selection set in code).
struct SelectHandler {
    virtual ~SelectHandler() = default;
    virtual void onSelect(PointerEventData* cause) = 0;
};
struct DeselectHandler {
    virtual ~DeselectHandler() = default;
    virtual void onDeselect(PointerEventData* cause) = 0;
};

/// Keys the UI itself understands (text editing, and moving the focus between widgets);
/// the input layer maps its key codes and a pad's d-pad, stick and A button to them.
enum class UiKey { Backspace, Delete, Left, Right, Home, End, Enter, Escape, Up, Down };

/// Directions the focus moves in with the arrow keys, a d-pad or a stick.
enum class MoveDirection { Left, Right, Up, Down };

/// A widget (or a container of widgets, such as a scroll view) that uses a focus move for
/// itself: a slider steps its value, a carousel turns a page. Asked before the focus moves,
/// from the selected object upwards; true keeps the focus where it is.
struct MoveHandler {
    virtual ~MoveHandler() = default;
    virtual bool onMove(MoveDirection direction) = 0;
};

/// The selected widget's answer to Enter or a pad's A button (a button clicks).
struct SubmitHandler {
    virtual ~SubmitHandler() = default;
    virtual void onSubmit() = 0;
};

/// Typed text and editing keys go to the selected object.
struct KeyboardHandler {
    virtual ~KeyboardHandler() = default;
    /// Text as typed or pasted, in UTF-8 (it may be invalid: the handler checks).
    virtual void onTextInput(std::string_view utf8) = 0;
    virtual void onKey(UiKey key) = 0;
    /// Editing right now (and so wanting the on-screen keyboard).
    virtual bool acceptsText() const { return true; }
};

}  // namespace sky
