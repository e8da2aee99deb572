#pragma once
// What the car's text decal holds, read where the 3D text's header may be included (it and
// the UI text's header cannot meet in one file).
#include <optional>
#include <string>
#include <vector>

namespace sky {
class GameObject;
class Font;
namespace test {

/// The text of the car's decal (through its TextApply); none when the car has no decal.
std::optional<std::string> decalText(const GameObject& car);
/// The atlas places of the glyph quads the decal font lays `text` out with.
std::vector<float> glyphUs(const Font& font, const std::string& text);

}  // namespace test
}  // namespace sky
