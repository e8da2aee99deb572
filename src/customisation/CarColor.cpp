/*
 * Keeps the player's paint choice in the stored preferences and makes the panel's buttons,
 * outlines and preview follow it. A click goes through ColorChangeListener, which saves first,
 * because the preview reads the chosen swatch back from the store. onStart fills the colour table
 * and connects the buttons, while onEnable supplies the pictures. The static functions work from
 * an engine alone, so the paint can be read or stored without a panel.
 */
#include "customisation/CarColor.h"

#include <string>

#include "customisation/CarPaintPictures.h"
#include "customisation/ColorApply.h"
#include "game/ButtonSound.h"
#include "game/StoredPrefs.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Outline.h"
#include "platform/ui/UiImage.h"

namespace sky {

// Swatch 0 is the constant defaultColor, so the numbered members begin at index 1: color2 is
// swatch 1 and color14 is swatch 13.
CarColor::CarColor()
    : color2(swatchColor(249, 255, 124)),
      color3(swatchColor(219, 134, 123)),
      color4(swatchColor(116, 134, 190)),
      color5(swatchColor(188, 110, 58)),
      color6(swatchColor(89, 132, 110)),
      color7(swatchColor(172, 63, 231)),
      color8(swatchColor(255, 63, 61)),
      color9(swatchColor(117, 255, 254)),
      color10(swatchColor(47, 103, 255)),
      color11(swatchColor(236, 188, 43)),
      color12(swatchColor(146, 236, 161)),
      color13(swatchColor(243, 228, 157)),
      color14(swatchColor(114, 159, 0)) {}

std::array<Color, CarColor::kSwatchCount> CarColor::swatches() {
    // A temporary component made just to read the constructor's colours; it is attached to no
    // object, so nothing needing gameObject() or engine() may be called on it.
    const CarColor table;
    return {defaultColor,  table.color2,  table.color3,  table.color4, table.color5,
            table.color6,  table.color7,  table.color8,  table.color9, table.color10,
            table.color11, table.color12, table.color13, table.color14};
}

Color CarColor::GetCarColor(const Engine& engine) {
    // Swatch components run from 0 to 1, so -1 cannot be mistaken for a saved red.
    if (StoredPrefs::getFloat(engine, PREFS_RED, -1.0f) == -1.0f) return defaultColor;
    // Alpha is not stored and comes back as 1.
    return Color(StoredPrefs::getFloat(engine, PREFS_RED, 1.0f),
                 StoredPrefs::getFloat(engine, PREFS_GREEN, 1.0f),
                 StoredPrefs::getFloat(engine, PREFS_BLUE, 1.0f), 1.0f);
}

void CarColor::SaveColor(Engine& engine, const Color& color, int pos) {
    StoredPrefs::setFloat(engine, PREFS_RED, color.r);
    StoredPrefs::setFloat(engine, PREFS_GREEN, color.g);
    StoredPrefs::setFloat(engine, PREFS_BLUE, color.b);
    StoredPrefs::setInt(engine, PREFS_POS, pos);
}

int CarColor::GetPosition(const Engine& engine) {
    return StoredPrefs::getInt(engine, PREFS_POS, 0);
}

bool CarColor::validSwatch(int i, std::string_view what) const {
    if (i >= 0 && i < kSwatchCount) return true;
    Log::error(gameObject().name() + ": " + std::string(what) + " " + std::to_string(i) +
               " is not one of the " + std::to_string(kSwatchCount) + " swatches (0 to " +
               std::to_string(kSwatchCount - 1) + ")");
    return false;
}

void CarColor::onStart() {
    colorCodes = {defaultColor, color2, color3,  color4,  color5,  color6,  color7,
                  color8,       color9, color10, color11, color12, color13, color14};
    if (buttons.size() != static_cast<std::size_t>(kSwatchCount))
        Log::error(gameObject().name() + ": the paint panel has " + std::to_string(buttons.size()) +
                   " swatch buttons, not " + std::to_string(kSwatchCount) +
                   "; the ones given follow the colour table from its start");
    // Stops at the shorter list: with 16 buttons the last two get neither a colour nor a listener,
    // with 10 the last four colours have no button.
    for (std::size_t i = 0; i < buttons.size() && i < colorCodes.size(); ++i) {
        Button* b = buttons[i].get();
        if (!b) {
            Log::error(gameObject().name() + ": swatch button " + std::to_string(i) +
                       " is missing");
            continue;
        }
        // Only the resting and pressed looks take the swatch's colour: the highlight, the
        // selection and the disabled look stay as the scene made them.
        ColorBlock block = b->colors;
        block.normalColor = colorCodes[i];
        block.pressedColor = colorCodes[i];
        b->colors = block;
        // Captured by value, so each listener keeps its own number after the loop has moved on.
        const int index = static_cast<int>(i);
        b->onClick.addListener([this, index] { ColorChangeListener(index); });
        b->setInteractable(true);
    }
    OutlineButtons(GetPosition(engine()));
}

void CarColor::onEnable() {
    // A list that already has pictures is kept, so ones assigned in code win over the rendered
    // set.
    if (carSprites.empty()) {
        const auto& rendered = CarPaintPictures::pictures(engine());
        carSprites.assign(rendered.begin(), rendered.end());
    }
    UpdateCarPreview();
}

void CarColor::ColorChangeListener(int i) {
    // Played before the checks, so a click on the chosen swatch is still heard. With nothing
    // stored the position reads 0, so clicking swatch 0 stops at the next line and leaves "P1"
    // absent; the paint is defaultColor either way.
    if (ButtonSound* s = btnSound.get()) s->PlaySoundIfEnabled();
    if (i == GetPosition(engine())) return;
    if (!validSwatch(i, "swatch")) return;
    SaveColor(i);
    OutlineButtons(i);
    UpdateCarPreview();
    // The menu's own car shows the choice at once, as a level will.
    ColorApply::ApplyAll(engine());
}

// An all-zero entry is taken as a table not yet filled; swatchColor gives alpha 1, so even a black
// swatch would not match it.
void CarColor::SaveColor(int pos) {
    if (!validSwatch(pos, "swatch")) return;
    // Before the first start the table is still empty; the swatch is the table's either way.
    const Color c = colorCodes[static_cast<std::size_t>(pos)] == Color(0.0f)
                        ? swatches()[static_cast<std::size_t>(pos)]
                        : colorCodes[static_cast<std::size_t>(pos)];
    SaveColor(engine(), c, pos);
}

// A position with no button, such as 13 among 10 buttons, turns every outline off.
void CarColor::OutlineButtons(int pos) {
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        Button* b = buttons[i].get();
        if (!b) continue;
        Outline* outline = b->getComponent<Outline>();
        if (!outline) {
            Log::warning(gameObject().name() + ": swatch button " + std::to_string(i) + " (" +
                         b->gameObject().name() + ") has no Outline to show the highlight");
            continue;
        }
        outline->setEnabled(static_cast<int>(i) == pos);
    }
}

void CarColor::UpdateCarPreview() {
    UiImage* preview = carPreview.get();
    if (!preview) return;
    const int pos = GetPosition(engine());
    // Checked against the pictures rather than kSwatchCount: with 10 pictures, a stored 12 shows
    // picture 0 while the stored choice stays 12.
    if (pos < 0 || pos >= static_cast<int>(carSprites.size())) {
        // A damaged store (or a scene with fewer pictures) must not index past the list:
        // the picture of the default paint stands in.
        Log::warning(gameObject().name() + ": no car picture for the stored swatch " +
                     std::to_string(pos) + "; showing swatch 0");
        if (!carSprites.empty()) preview->sprite = carSprites.front();
        return;
    }
    preview->sprite = carSprites[static_cast<std::size_t>(pos)];
}

}  // namespace sky
