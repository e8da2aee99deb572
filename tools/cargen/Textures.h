#pragma once
// The car's small pictures, drawn pixel by pixel and encoded as PNG files in memory: the
// grille's mesh (colour and normal map), the number plate and the instrument dial.
#include <cstdint>
#include <vector>

namespace cargen {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  ///< top row first, as files store it
};

std::vector<std::uint8_t> EncodePng(const Picture& picture);

Picture GrilleColour();
Picture GrilleNormals();
Picture NumberPlate();
Picture DialFace();
/// Lamp glass: two reflector cups and a light strip, in grey to tint by the lamp's colour.
Picture LampGlass();

}  // namespace cargen
