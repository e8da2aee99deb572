#pragma once
// Checks and steps through UTF-8 for text editing. Positions handed to callers count code
// points (what a player sees as characters in the scripts the game shows); byte offsets stay
// inside the editor.
#include <cstddef>
#include <string>
#include <string_view>

namespace sky::utf8 {

/// True when `text` is well-formed UTF-8 (no stray continuation bytes, truncated or overlong
/// sequences, surrogates or values past U+10FFFF). `badOffset` receives the first bad byte.
bool isValid(std::string_view text, std::size_t* badOffset = nullptr);
/// Well-formed text with each bad byte replaced by U+FFFD.
std::string repaired(std::string_view text);
/// Number of code points of well-formed text.
std::size_t length(std::string_view text);
/// Byte offset of code point `index` (the end when past it).
std::size_t offsetOf(std::string_view text, std::size_t index);
/// The first `count` code points.
std::string_view prefix(std::string_view text, std::size_t count);
/// Drops C0 controls and DEL (a single-line field cannot show them); keeps tabs out too.
std::string withoutControls(std::string_view text);

}  // namespace sky::utf8
