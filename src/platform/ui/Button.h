#pragma once
// A button: a click (press and release over it) calls its listeners while it is
// interactable. Screens replace the whole event to drop what the scene wired:
//   button.onClick = {};  button.onClick.addListener([&] { ... });
#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace sky {

class Button : public Selectable, public PointerClickHandler, public SubmitHandler {
public:
    using ButtonClickedEvent = UiEvent<>;
    ButtonClickedEvent onClick;

    void onPointerClick(PointerEventData& e) override;
    /// Clicks from code (keyboard submit): the same rules as a pointer click.
    void press();
    /// Enter or a pad's A on the focused button: a click.
    void onSubmit() override { press(); }

    template <class V>
    void fields(V& v) {
        Selectable::fields(v);
    }
};

}  // namespace sky
