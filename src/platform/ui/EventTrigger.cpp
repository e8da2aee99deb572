/*
 * Each handler passes its event type to run(), which invokes the matching entries.
 */
#include "platform/ui/EventTrigger.h"

namespace sky {

EventTrigger::TriggerEvent& EventTrigger::add(EventTriggerType type) {
    triggers.push_back(Entry{type, {}});
    return triggers.back().callback;
}

void EventTrigger::run(EventTriggerType type, PointerEventData& e) {
    // Index loop: a callback may append entries.
    for (std::size_t i = 0; i < triggers.size(); ++i)
        if (triggers[i].eventID == type) {
            // Copied because a callback that appends entries can reallocate the list and destroy
            // the event being invoked.
            TriggerEvent callback = triggers[i].callback;
            callback.invoke(e);
        }
}

// Callbacks take a reference, so a null cause is replaced by a default event.
void EventTrigger::onSelect(PointerEventData* cause) {
    PointerEventData none;
    run(EventTriggerType::Select, cause ? *cause : none);
}

void EventTrigger::onDeselect(PointerEventData* cause) {
    PointerEventData none;
    run(EventTriggerType::Deselect, cause ? *cause : none);
}

}  // namespace sky
