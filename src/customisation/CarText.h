#pragma once
// The short text the player puts on the car, kept in the stored preferences exactly as it
// was typed (line breaking happens where it is shown).
#include <string>
#include <string_view>

namespace sky {

class Engine;

class CarText {
public:
    static constexpr std::string_view PREFS_TEXT = "PT";

    /// The stored text; empty when none was saved.
    static std::string GetText(const Engine& engine);
    static void SaveText(Engine& engine, std::string_view text);
};

}  // namespace sky
