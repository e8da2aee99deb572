/*
 * Walks UTF-8 byte by byte to check, repair, count and cut text. isValid and repaired step through
 * SequenceAt, which decodes a sequence and gives its length, or 0 for a bad byte. length and
 * offsetOf only tell lead bytes from continuation bytes, so their results hold for well-formed
 * text alone, and prefix cuts where offsetOf points.
 */
#include "platform/ui/Utf8.h"

namespace sky::utf8 {
namespace {

/// Length of the well-formed sequence at `i`, or 0 when the byte there starts none.
std::size_t SequenceAt(std::string_view s, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) return 1;
    std::size_t n;
    char32_t cp;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        n = 2;
        cp = b0 & 0x1Fu;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        n = 3;
        cp = b0 & 0x0Fu;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        n = 4;
        cp = b0 & 0x07u;
    } else {
        return 0;  // continuation byte, C0/C1 overlong lead, or past the Unicode range
    }
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0u) != 0x80u) return 0;
        cp = (cp << 6) | (b & 0x3Fu);
    }
    // Catches what the lead byte alone cannot: E0 80 80 decodes to 0, an overlong form, and ED A0
    // 80 to the surrogate D800.
    if (n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) return 0;
    if (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) return 0;
    return n;
}

}  // namespace

bool isValid(std::string_view text, std::size_t* badOffset) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = SequenceAt(text, i);
        if (n == 0) {
            if (badOffset) *badOffset = i;
            return false;
        }
        i += n;
    }
    return true;
}

std::string repaired(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = SequenceAt(text, i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            // Moves one byte, not the length the lead promised, so E2 41 42 keeps its "AB" after
            // the replacement character.
            ++i;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

std::size_t length(std::string_view text) {
    std::size_t count = 0;
    for (unsigned char c : text)
        if ((c & 0xC0u) != 0x80u) ++count;
    return count;
}

std::size_t offsetOf(std::string_view text, std::size_t index) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0u) == 0x80u) continue;
        // Compared before counting, so index 0 gives the first lead byte.
        if (seen == index) return i;
        ++seen;
    }
    return text.size();
}

std::string_view prefix(std::string_view text, std::size_t count) {
    return text.substr(0, offsetOf(text, count));
}

std::string withoutControls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        // Bytes of multi-byte sequences are all 0x80 or above, so this test never splits one.
        if (b < 0x20 || b == 0x7F) continue;
        out += c;
    }
    return out;
}

}  // namespace sky::utf8
