/*
 * Looks key names up both ways in kKeyCodeNames: by index, with values out of range read as
 * "None", and by case-sensitive linear search.
 */
#include "platform/input/KeyCode.h"

namespace sky {

std::string_view keyName(KeyCode key) {
    if (!isValidKeyCode(key)) return kKeyCodeNames[0];
    return kKeyCodeNames[static_cast<std::size_t>(key)];
}

std::optional<KeyCode> keyCodeFromName(std::string_view name) {
    for (std::size_t i = 0; i < kKeyCodeCount; ++i)
        if (kKeyCodeNames[i] == name) return static_cast<KeyCode>(i);
    return std::nullopt;
}

}  // namespace sky
