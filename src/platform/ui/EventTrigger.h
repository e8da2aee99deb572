#pragma once
// Pointer events wired to callbacks from outside the element (the steering wheel's press,
// drag and release). Each entry names an event and carries its own listener list.
//
// An object with a trigger takes every kind of pointer event, so it also keeps drags and
// clicks from reaching a scroll view or button above it.
#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/UiEvent.h"

namespace sky {

enum class EventTriggerType {
    PointerEnter = 0,
    PointerExit = 1,
    PointerDown = 2,
    PointerUp = 3,
    PointerClick = 4,
    Drag = 5,
    BeginDrag = 6,
    EndDrag = 7,
    InitializePotentialDrag = 8,
    Select = 9,
    Deselect = 10,
};

class EventTrigger : public Component,
                     public PointerEnterHandler,
                     public PointerExitHandler,
                     public PointerDownHandler,
                     public PointerUpHandler,
                     public PointerClickHandler,
                     public InitializePotentialDragHandler,
                     public BeginDragHandler,
                     public DragHandler,
                     public EndDragHandler,
                     public SelectHandler,
                     public DeselectHandler {
public:
    using TriggerEvent = UiEvent<PointerEventData&>;
    struct Entry {
        EventTriggerType eventID = EventTriggerType::PointerClick;
        TriggerEvent callback;
    };
    /// Entries run in list order; several may name the same event.
    std::vector<Entry> triggers;

    /// Appends an entry and returns its callback for wiring.
    TriggerEvent& add(EventTriggerType type);

    void onPointerEnter(PointerEventData& e) override { run(EventTriggerType::PointerEnter, e); }
    void onPointerExit(PointerEventData& e) override { run(EventTriggerType::PointerExit, e); }
    void onPointerDown(PointerEventData& e) override { run(EventTriggerType::PointerDown, e); }
    void onPointerUp(PointerEventData& e) override { run(EventTriggerType::PointerUp, e); }
    void onPointerClick(PointerEventData& e) override { run(EventTriggerType::PointerClick, e); }
    void onInitializePotentialDrag(PointerEventData& e) override {
        run(EventTriggerType::InitializePotentialDrag, e);
    }
    void onBeginDrag(PointerEventData& e) override { run(EventTriggerType::BeginDrag, e); }
    void onDrag(PointerEventData& e) override { run(EventTriggerType::Drag, e); }
    void onEndDrag(PointerEventData& e) override { run(EventTriggerType::EndDrag, e); }
    void onSelect(PointerEventData* cause) override;
    void onDeselect(PointerEventData* cause) override;

private:
    void run(EventTriggerType type, PointerEventData& e);
};

}  // namespace sky
