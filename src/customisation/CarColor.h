#pragma once
// The paint panel's swatches and the car's paint as the player chose it: fourteen colours,
// the highlight on the chosen one and a picture of the car in it. The choice is kept in the
// stored preferences ("P1", "P2", "P3" the colour's components, "PP" the swatch); every
// level paints the car from there (ColorApply).
//
// The panel's scene gives the click sound, the fourteen swatch buttons (in the order of the
// colour table, each with an Outline on its object) and the preview image. The fourteen car
// pictures are the game's own renders of the car model (CarPaintPictures); a scene that
// leaves `carSprites` empty gets those when the panel first shows.
#include <array>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Ref.h"
#include "platform/ui/Sprite.h"

namespace sky {

class Button;
class ButtonSound;
class Engine;
class UiImage;

/// An 8-bit colour of the swatch table, alpha 255.
constexpr Color swatchColor(int r, int g, int b) {
    return Color(static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
                 static_cast<float>(b) / 255.0f, 1.0f);
}

class CarColor : public Component {
public:
    static constexpr int kSwatchCount = 14;

    static constexpr std::string_view PREFS_RED = "P1";
    static constexpr std::string_view PREFS_GREEN = "P2";
    static constexpr std::string_view PREFS_BLUE = "P3";
    static constexpr std::string_view PREFS_POS = "PP";  ///< the chosen swatch, 0 – 13
    /// The paint of a player who never chose one (swatch 0).
    static constexpr Color defaultColor = swatchColor(80, 250, 67);

    // Scene references.
    Ref<ButtonSound> btnSound;
    std::vector<Ref<Button>> buttons;  ///< the 14 swatches, in colour-table order
    Ref<UiImage> carPreview;
    /// The car picture of each swatch, same order; pictures are given in code (empty: the
    /// rendered ones of CarPaintPictures).
    std::vector<Sprite> carSprites;

    /// The colour table, built when the component starts.
    std::array<Color, kSwatchCount> colorCodes{};
    // The other swatches, set by the constructor.
    Color color2, color3, color4, color5, color6, color7, color8, color9, color10, color11, color12,
        color13, color14;

    CarColor();

    /// The fourteen swatch colours in table order (what colorCodes holds once started).
    static std::array<Color, kSwatchCount> swatches();

    /// The stored paint, or defaultColor when none was ever stored. Whether one was is told
    /// by "P1" alone: absent (read as exactly -1) means never; any other value, 0 included,
    /// is a stored red.
    static Color GetCarColor(const Engine& engine);
    /// Stores `color` as the paint chosen from swatch `pos`: "P1", "P2", "P3", then "PP".
    static void SaveColor(Engine& engine, const Color& color, int pos);
    /// The chosen swatch, 0 when none was chosen.
    static int GetPosition(const Engine& engine);

    /// A swatch's click: the click sound, then (unless it is the chosen one) store it, move
    /// the highlight and the picture, and repaint the cars in the scene.
    void ColorChangeListener(int i);
    /// Stores swatch `pos` of colorCodes.
    void SaveColor(int pos);
    /// Outlines swatch `pos` and no other.
    void OutlineButtons(int pos);
    /// Shows the picture of the stored swatch.
    void UpdateCarPreview();

    void onEnable() override;
    void onStart() override;

    template <class V>
    void fields(V& v) {
        v("btnSound", btnSound);
        v("buttons", buttons);
        v("carPreview", carPreview);
    }

private:
    bool validSwatch(int i, std::string_view what) const;
};

}  // namespace sky
