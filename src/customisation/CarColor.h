#pragma once
// The car's paint as the player chose it in the menu: the colour's three components and the
// swatch it came from, kept in the stored preferences. Every level paints the car from here.
#include <string_view>

#include "platform/core/MathUtil.h"

namespace sky {

class Engine;

class CarColor {
public:
    static constexpr std::string_view PREFS_RED = "P1";
    static constexpr std::string_view PREFS_GREEN = "P2";
    static constexpr std::string_view PREFS_BLUE = "P3";
    static constexpr std::string_view PREFS_POS = "PP";  ///< the chosen swatch, 0 – 13
    /// The paint of a player who never chose one.
    static constexpr Color defaultColor{80.0f / 255.0f, 250.0f / 255.0f, 67.0f / 255.0f, 1.0f};

    /// The stored paint, or defaultColor when none was ever stored. Whether one was is told
    /// by "P1" alone: absent (read as exactly -1) means never; any other value, 0 included,
    /// is a stored red.
    static Color GetCarColor(const Engine& engine);
    /// Stores `color` as the paint chosen from swatch `pos`: "P1", "P2", "P3", then "PP".
    static void SaveColor(Engine& engine, const Color& color, int pos);
    /// The chosen swatch, 0 when none was chosen.
    static int GetPosition(const Engine& engine);
};

}  // namespace sky
