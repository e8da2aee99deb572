#pragma once
// The common ground of the interactive widgets (buttons, sliders, text fields): the
// interactable flag, the visual state (normal, highlighted, pressed, selected, disabled) and
// the colour tint that shows it on the target graphic.
//
// A widget is interactable when its own flag is set, every panel group above allows
// interaction, and it is active and enabled. A widget that is not interactable still takes
// touches (its graphic hides what lies under it) but does nothing with them.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerEvents.h"

namespace sky {

struct ColorBlock {
    Color normalColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color selectedColor{0.96f, 0.96f, 0.96f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1.0f;  ///< scales the chosen colour (1..5 brightens)
    float fadeDuration = 0.1f;     ///< s of real time

    bool operator==(const ColorBlock&) const = default;

    template <class V>
    void fields(V& v) {
        v("normalColor", normalColor);
        v("highlightedColor", highlightedColor);
        v("pressedColor", pressedColor);
        v("selectedColor", selectedColor);
        v("disabledColor", disabledColor);
        v("colorMultiplier", colorMultiplier);
        v("fadeDuration", fadeDuration);
    }
};

class Selectable : public Component,
                   public PointerDownHandler,
                   public PointerUpHandler,
                   public PointerEnterHandler,
                   public PointerExitHandler,
                   public SelectHandler,
                   public DeselectHandler {
public:
    enum class Transition { None = 0, ColorTint = 1 };
    enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    /// The graphic the tint goes to; the graphic on the same object when none is set.
    Ref<Graphic> targetGraphic;
    /// Whether focus moves stop here. Off for a widget pressed through another one (a
    /// carousel's play button, pressed with the carousel focused).
    bool navigable = true;

    bool interactable() const { return interactable_; }
    void setInteractable(bool on);
    /// Own flag, the panel groups above, active and enabled.
    bool isInteractable() const;
    SelectionState currentState() const;
    bool isPressed() const { return isPointerDown_ && isPointerInside_; }
    bool hasSelection() const { return hasSelection_; }
    /// Makes this the UI's selected object.
    void select();

    void onPointerDown(PointerEventData& e) override;
    void onPointerUp(PointerEventData& e) override;
    void onPointerEnter(PointerEventData& e) override;
    void onPointerExit(PointerEventData& e) override;
    void onSelect(PointerEventData* cause) override;
    void onDeselect(PointerEventData* cause) override;

    void onAwake() override;
    void onEnable() override;
    void onDisable() override;
    void onUpdate() override;

    template <class V>
    void fields(V& v) {
        v("interactable", interactable_);
        v("transition", transition);
        v("colors", colors);
        v("targetGraphic", targetGraphic);
        v("navigable", navigable);
    }

protected:
    /// Shows the state on the target graphic; subclasses may add their own look.
    virtual void applyState(SelectionState state, bool instant);
    void refreshState(bool instant);

    bool isPointerInside_ = false;
    bool isPointerDown_ = false;
    bool hasSelection_ = false;

private:
    bool interactable_ = true;
    SelectionState shown_ = SelectionState::Normal;
    bool shownOnce_ = false;
    /// The colours the shown state was tinted with: screens recolour buttons by writing
    /// `colors`, and the new colour must show without a change of state.
    ColorBlock shownColors_;
};

}  // namespace sky
